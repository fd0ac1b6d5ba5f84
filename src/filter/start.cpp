// The interval's start in one track, for -chase: the set-up phase before it, the notes held
// across it, and the compaction of the set-up once it has passed.
#include "filter/copy_filter.h"
#include "filter/retime.h"

namespace tracksnip {

void copy_filter::open_setup() {
  phase = setup_phase::before_start;
  held.clear();
  chased.clear();
}

// Called for each event while the phase is open, with Mf_currtime at the event.
void copy_filter::pass_start() {
  if (phase == setup_phase::before_start && Mf_currtime >= bounds.start_tick) {
    reach_start();
    phase = setup_phase::at_start;
  }
  if (phase == setup_phase::at_start && Mf_currtime > bounds.start_tick) close_setup();
}

setup_events::id copy_filter::write_chased(unsigned kind, int channel, int c1, int c2) {
  size_t begin = track.length();
  write2(kind, channel, c1, c2);
  return setup.keep(track, begin);
}

// The notes sounding at the first event at or after the start are held across it.
void copy_filter::reach_start() { held = notechan; }

void copy_filter::end_held_note(int channel, int note) {
  if (note < 128) held.close(static_cast<size_t>(channel * 128 + note));
}

// In a track that ended before the start, held stays empty: its end switched its notes off.
void copy_filter::close_setup() {
  if (chase) chased.release_pressures(setup, held);
  setup.compact(track);
  phase = setup_phase::closed;
}

}  // namespace tracksnip
