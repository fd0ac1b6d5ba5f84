// The copy's pass over one track, with the channel-message handlers inlined into its event loop;
// the start and end of a track, the fork, the note-offs that close it.
#include "filter/channel.h"

#include <algorithm>
#include <string>

#include "smf/event.h"

namespace tracksnip {

tick_count copy_filter::readtrack(smf_input& in) {
  if (!open_track(in)) return -1;
  read_events(in, *msg, *this);
  end_track();
  return max_currtime;
}

bool copy_filter::open_track(smf_input& in) {
  if (!in.open_chunk("MTrk")) return false;
  Mf_currtime = 0;
  track->alloc_trackdata(in.chunk_left(), in.left());
  flag_metaeot = false;
  input_ended = false;
  notes_written = 0;
  start_clocks();
  if ((chase || restrike) && Mf_currtime < track_bounds.start_tick) open_setup();
  return true;
}

void copy_filter::end_track() {
  if (phase != setup_phase::closed) close_setup();
  flag_metaeot = cut_ending();
  if (Mf_currtime > max_currtime) max_currtime = Mf_currtime;
}

// At a track's start (time 0) the output clock stands at the interval's start, or at 0.
void copy_filter::start_clocks() {
  track_bounds = *bounds;
  channel_bits = copied_channel_bits(*channel_mask);
  Mf_currcopytime = track_bounds.start_tick > 0 ? track_bounds.start_tick : 0;
  last_tick = track_bounds.end_tick > 0 ? track_bounds.end_tick : beyond_every_tick;
  ahead_of_start = Mf_currtime < track_bounds.start_tick;
  watch_times();
}

// With the set-up phase open, the stretch is where the phase stays as it is: before the start,
// or at it. With the phase closed, the quick handlers serve the times from 0 to the start, and
// those from the start to the end bound.
void copy_filter::watch_times() {
  tick_count now = Mf_currtime, first = track_bounds.start_tick, end_bound = track_bounds.end_tick;
  tick_count low = -beyond_every_tick, high = last_tick;
  quick = handlers::general;
  before_bits = 0;
  if (now > high) {
    watch_count = 0;
    return;
  }
  if (phase == setup_phase::before_start) {
    high = std::min(high, first - 1);
  } else if (phase == setup_phase::at_start) {
    high = std::min(high, first);
  } else if (end_bound > 0 && now == end_bound) {
    low = now;
  } else {
    if (end_bound > 0) high = end_bound - 1;
    if (now < 0) {  // a clock that went back before 0, where no note opens
      high = std::min<tick_count>(high, -1);
    } else if (now < first) {
      quick = handlers::before;
      low = 0;
      high = std::min(high, first - 1);
    } else {
      quick = handlers::inside;
      low = std::max<tick_count>(first, 0);
    }
  }
  watch_low = low;
  watch_count = stretch_count(low, high);
  before_bits = quick == handlers::before ? channel_bits : 0;
}

// The first event at or after the start lies outside the stretch: without -chase, the pedals
// marked before it were not written.
bool copy_filter::pass_watched_time() {
  if (ahead_of_start && Mf_currtime >= track_bounds.start_tick) {
    ahead_of_start = false;
    if (!chase) notechan.lift_pedals();
  }
  if (phase != setup_phase::closed) pass_start();
  watch_times();
  return Mf_currtime <= last_tick;
}

// The set-up phase opens as a track's start opens it for b, which no event read so far reaches.
void copy_filter::follow(const interval& b) {
  bounds = &b;
  start_clocks();
  if ((chase || restrike) && phase == setup_phase::closed && Mf_currtime < track_bounds.start_tick) open_setup();
}

void copy_filter::fork_into(std::optional<copy_filter>& slot, const interval& b, track_buffer& out,
                            messages& report) const {
  copy_filter& next = slot.emplace(*this);
  out.assign(*track);
  next.track = &out;
  next.texts = &report;
  next.follow(b);
}

void channel_out_of_range() { input_error("error: MIDI channel greater than 16"); }

void copy_filter::illegal_note(int channel, int note) {
  texts->warn("illegal chan/pitch " + std::to_string(channel) + " " + std::to_string(note));
}

void copy_filter::init_notechan() { notechan.clear(); }

void copy_filter::lift_pedals() {
  if (track_bounds.end_tick <= 0 || (ahead_of_start && !chase)) return;
  Mf_currtime = track_bounds.end_tick;
  for (int number : note_table::pedals)
    for (int c = 0; c < 16; c++)
      if (note_table::pedal_down(notechan.control(c, number))) write2(0xB0, c, number, 0);
}

void copy_filter::turn_off_all_playing_notes() {
  if (flag_metaeot) Mf_currtime = track_bounds.end_tick;
  notechan.each_sounding([this](size_t i) { copy_noteoff(static_cast<int>(i / 128), static_cast<int>(i % 128), 0); });
}

}  // namespace tracksnip
