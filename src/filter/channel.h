// The channel-message handlers: channels are chosen by channel_mask, time by the interval's start;
// program changes and channel pressure are set-up and are copied from before it too, and with
// -chase so are the controllers, bends and key pressures that still hold at the start. Always
// inlined, so that each event loop that calls them per event (the copy's, the split's) has
// them in its own code.
#pragma once

#include "filter/copy_filter.h"
#include "filter/retime.h"

namespace tracksnip {

inline void copy_filter::copy_noteoff(int channel, int note, int velocity) {
  bool unstruck = phase == setup_phase::at_start && end_held_note(channel, note);
  close_note(channel, note);
  if (!cut_beginning() && !unstruck) write2(0x80, channel, note, velocity);
}

// A note struck at the end bound would last no time: it is neither written nor tracked.
inline void copy_filter::copy_noteon(int channel, int note, int velocity) {
  if (velocity > 0 && at_end_bound()) return;
  bool unstruck = phase == setup_phase::at_start && end_held_note(channel, note) && velocity == 0;
  if (velocity > 0) {
    open_note(channel, note, velocity);
    if (chasing()) start->chased.note_struck(start->setup, channel, note);
  } else {
    close_note(channel, note);
  }
  if (!cut_beginning() && !unstruck) {
    write2(0x90, channel, note, velocity);
    notes_written += velocity > 0;
  }
}

inline void copy_filter::copy_pressure(int channel, int note, int pressure) {
  if (!cut_beginning())
    write2(0xA0, channel, note, pressure);
  else if (chasing())
    start->chased.key_pressure(start->setup, channel, note, pressure, write_chased(0xA0, channel, note, pressure));
}

// The note table keeps the value of each controller written; a chased reset-all-controllers
// (121) withdraws the pedals' changes before it.
inline void copy_filter::copy_parameter(int channel, int controller, int value) {
  if (!cut_beginning()) {
    write2(0xB0, channel, controller, value);
    notechan.set_control(channel, controller, value);
  } else if (chasing()) {
    start->chased.controller(start->setup, channel, controller, write_chased(0xB0, channel, controller, value));
    if (controller == 121)
      notechan.lift_pedals(channel);
    else
      notechan.set_control(channel, controller, value);
  }
}

inline void copy_filter::copy_program(int channel, int program) {
  write1(0xC0, channel, program);
  if (chasing()) start->chased.program(channel);
}

inline void copy_filter::copy_chanpressure(int channel, int pressure) { write1(0xD0, channel, pressure); }

inline void copy_filter::copy_pitchbend(int channel, int c1, int c2) {
  if (!cut_beginning())
    write2(0xE0, channel, c1, c2);
  else if (chasing())
    start->chased.pitch_bend(start->setup, channel, write_chased(0xE0, channel, c1, c2));
}

// Before the start, a copied channel's program changes and channel pressure are written, its
// notes are marked, and the rest is dropped. (chanmessage has picked the copied channels.)
inline void copy_filter::keep_before(unsigned status, unsigned c1, unsigned c2) {
  if (status - 0xC0 < 0x20) [[unlikely]]
    write1(status & 0xF0, static_cast<int>(status & 0x0F), static_cast<int>(c1));
  else
    mark_note(status, c1, c2);
}

// Inside the interval every message of a copied channel is written, and its notes are marked.
// (chanmessage has picked the copied channels.)
inline void copy_filter::copy_inside(unsigned status, unsigned c1, unsigned c2) {
  tick_count now = Mf_currtime;
  mark_note(status, c1, c2);
  write_inside(now, status, c1, c2);
}

// Inside the interval a channel left out only counts as a channel message, and costs one taken
// branch.
inline void copy_filter::inside_message(unsigned status, unsigned c1, unsigned c2) {
  no_channel_message = false;
  if (channel_bits >> (status & 0x0F) & 1) [[likely]]
    copy_inside(status, c1, c2);
}

inline void copy_filter::inside_unmarked(unsigned status, unsigned c1, unsigned c2) {
  no_channel_message = false;
  if (channel_bits >> (status & 0x0F) & 1) [[likely]]
    write_inside(Mf_currtime, status, c1, c2);
}

// Before the start only the copied channels are kept (before_bits is their set then).
inline void copy_filter::before_message(unsigned status, unsigned c1, unsigned c2) {
  if (before_bits >> (status & 0x0F) & 1) keep_before(status, c1, c2);
}

// The quick cases first: inside the interval, then before the start; the general handlers for
// the rest.
inline void copy_filter::chanmessage(int status, int c1, int c2) {
  if (quick == handlers::inside) [[likely]]
    return inside_message(static_cast<unsigned>(status), static_cast<unsigned>(c1), static_cast<unsigned>(c2));
  if (before_bits >> (status & 0x0F) & 1)
    return keep_before(static_cast<unsigned>(status), static_cast<unsigned>(c1), static_cast<unsigned>(c2));
  if (quick == handlers::before) return;
  int channel = status & 0x0F;
  if (!cut_beginning()) no_channel_message = false;
  if (!(channel_bits >> channel & 1)) return;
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

}  // namespace tracksnip
