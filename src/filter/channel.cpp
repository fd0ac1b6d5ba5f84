// The copy's pass over one track: the event loop and the channel-message handlers it calls per
// event, in one unit so that they inline. Channels are chosen by ctocopy, time by the interval's
// start; program changes and channel pressure are set-up and are copied from before it too.
#include <climits>
#include <string>

#include "filter/copy_filter.h"
#include "filter/retime.h"
#include "smf/event.h"

namespace tracksnip {

void copy_filter::copy_noteoff(int channel, int note, int velocity) {
  close_note(channel, note);
  if (!cut_beginning()) write2(0x80, channel, note, velocity);
}

// A note struck at the end bound would last no time: it is neither written nor tracked.
void copy_filter::copy_noteon(int channel, int note, int velocity) {
  if (velocity > 0 && at_end_bound()) return;
  if (velocity > 0)
    open_note(channel, note);
  else
    close_note(channel, note);
  if (!cut_beginning()) write2(0x90, channel, note, velocity);
}

void copy_filter::copy_pressure(int channel, int note, int pressure) {
  if (!cut_beginning()) write2(0xA0, channel, note, pressure);
}

void copy_filter::copy_parameter(int channel, int controller, int value) {
  if (!cut_beginning()) write2(0xB0, channel, controller, value);
}

void copy_filter::copy_program(int channel, int program) { write1(0xC0, channel, program); }

void copy_filter::copy_chanpressure(int channel, int pressure) { write1(0xD0, channel, pressure); }

void copy_filter::copy_pitchbend(int channel, int c1, int c2) {
  if (!cut_beginning()) write2(0xE0, channel, c1, c2);
}

void copy_filter::chanmessage(int status, int c1, int c2) {
  int channel = status & 0x0F;
  if (!cut_beginning()) nochanmsg = 0;
  if (!(*ctocopy)[static_cast<size_t>(channel)]) return;
  switch (status & 0xF0) {
    case 0x80: copy_noteoff(channel, c1, c2); break;
    case 0x90: copy_noteon(channel, c1, c2); break;
    case 0xA0: copy_pressure(channel, c1, c2); break;
    case 0xB0: copy_parameter(channel, c1, c2); break;
    case 0xC0: copy_program(channel, c1); break;
    case 0xD0: copy_chanpressure(channel, c1); break;
    case 0xE0: copy_pitchbend(channel, c1, c2); break;
  }
}

int32_t copy_filter::readtrack(smf_input& in) {
  if (!open_track(in)) return -1;
  read_events(in, msg, *this);
  end_track();
  return max_currtime;
}

bool copy_filter::open_track(smf_input& in) {
  if (!in.open_chunk("MTrk")) return false;
  Mf_currtime = 0;
  track->alloc_trackdata(in.Mf_toberead, in.left());
  flag_metaeot = false;
  start_clocks();
  return true;
}

void copy_filter::end_track() {
  flag_metaeot = cut_ending();
  if (Mf_currtime > max_currtime) max_currtime = Mf_currtime;
}

// At a track's start (time 0) the output clock stands at the interval's start, or at 0.
void copy_filter::start_clocks() {
  Mf_currcopytime = bounds->start_tick > 0 ? bounds->start_tick : 0;
  last_tick = bounds->end_tick > 0 ? bounds->end_tick : INT32_MAX;
}

void copy_filter::follow(const interval& b) {
  bounds = &b;
  start_clocks();
}

copy_filter copy_filter::fork(const interval& b, track_buffer& out, messages& report) const {
  copy_filter next = *this;
  out.assign(*track);
  next.track = &out;
  next.texts = &report;
  next.follow(b);
  return next;
}

uint32_t checked_delta(int32_t d) {
  if (static_cast<uint32_t>(d) > max_varlen) delta_too_large();
  return static_cast<uint32_t>(d);
}

void delta_too_large() { mferror("delta time too large"); }

void channel_out_of_range() { mferror("error: MIDI channel greater than 16"); }

void copy_filter::illegal_note(int channel, int note) {
  texts->warn("illegal chan/pitch " + std::to_string(channel) + " " + std::to_string(note) + "\n");
}

void copy_filter::init_notechan() { notechan.clear(); }

void copy_filter::turn_off_all_playing_notes() {
  if (flag_metaeot) Mf_currtime = bounds->end_tick;
  notechan.each_sounding([this](size_t i) {
    copy_noteoff(static_cast<int>(i / 128), static_cast<int>(i % 128), 0);
  });
}

}  // namespace tracksnip
