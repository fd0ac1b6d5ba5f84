// The interval's start in one track, for -chase and -restrike: the set-up phase before it, the
// re-strike of the held notes at it, and the compaction of the set-up once it has passed.
#include "filter/copy_filter.h"
#include "filter/retime.h"

namespace tracksnip {

void copy_filter::open_setup() {
  phase = setup_phase::before_start;
  watch_times();
  start.make();
  start->held.clear();
  start->chased.clear();
}

// Called while the phase is open, with Mf_currtime at an event outside the watched stretch: for
// any event inside it, the phase would stay as it is.
void copy_filter::pass_start() {
  if (phase == setup_phase::before_start && Mf_currtime >= track_bounds.start_tick) {
    reach_start();
    phase = setup_phase::at_start;
  }
  if (phase == setup_phase::at_start && Mf_currtime > track_bounds.start_tick) close_setup();
}

setup_events::id copy_filter::write_chased(unsigned kind, int channel, int c1, int c2) {
  size_t begin = track->length();
  write2(kind, channel, c1, c2);
  return start->setup.keep(*track, begin);
}

// The notes sounding at the first event at or after the start are held across it. With
// -restrike they are struck again at output time 0, after the set-up, each followed by its
// key's chased pressure, which means something only for a sounding note.
void copy_filter::reach_start() {
  note_table& held = start->held;
  held = notechan;
  if (!restrike) return;
  tick_count now = Mf_currtime;
  Mf_currtime = track_bounds.start_tick;
  held.each_sounding([this, &held](size_t i) {
    size_t begin = track->length();
    int channel = static_cast<int>(i / 128), note = static_cast<int>(i % 128);
    write2(0x90, channel, note, held.velocity(i));
    int pressure = chase ? start->chased.take_pressure(start->setup, i) : -1;
    if (pressure >= 0) write2(0xA0, channel, note, pressure);
    start->restruck[i] = start->setup.keep(*track, begin);
    notes_written++;
  });
  Mf_currtime = now;
}

bool copy_filter::end_held_note(int channel, int note) {
  if (note > 127) return false;
  size_t i = static_cast<size_t>(channel * 128 + note);
  if (!start->held.sounding(i)) return false;
  start->held.close(i);
  if (!restrike) return false;
  start->setup.withdraw(start->restruck[i]);
  notes_written--;
  return true;
}

// In a track that ended before the start, held stays empty: its end switched its notes off.
void copy_filter::close_setup() {
  if (chase) start->chased.release_pressures(start->setup, start->held);
  start->setup.compact(*track);
  phase = setup_phase::closed;
  watch_times();
}

}  // namespace tracksnip
