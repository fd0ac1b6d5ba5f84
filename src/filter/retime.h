// Re-timing onto the output clock and the general event writers: copied events before the
// interval stand at output time 0, events inside it at their input time minus start_tick.
// Defined here so that the per-event handlers inline them.
#pragma once

#include "common/errors.h"
#include "filter/copy_filter.h"
#include "smf/event.h"

namespace tracksnip {

// The delta from the last written event to an event at time now: 0 for one before it; a longer
// gap than a delta can carry is bridged first.
inline uint32_t copy_filter::delta_to(tick_count now) {
  tick_count d = now - Mf_currcopytime;
  if (d < 0) return 0;
  if (d > tick_count{max_varlen}) [[unlikely]]
    return bridge_gap(d);
  return static_cast<uint32_t>(d);
}

// The delta from the last written event (0 for events before the interval); the output clock
// then follows events inside the interval.
inline uint32_t copy_filter::delta_step() {
  uint32_t delta = delta_to(Mf_currtime);
  if (Mf_currtime >= track_bounds.start_tick) Mf_currcopytime = Mf_currtime;
  return delta;
}

inline void copy_filter::mf_write_midi_event(unsigned kind, int channel, const unsigned char* data, int size) {
  uint32_t delta = delta_step();
  if (channel > 15) [[unlikely]]
    channel_out_of_range();
  track_buffer& out = *track;  // held, since the bytes written could be anything to the compiler
  unsigned char* p = out.reserve(4 + 1 + 2);
  if (delta < 0x80) [[likely]]
    *p++ = static_cast<unsigned char>(delta);
  else
    p = put_varlen(p, delta);
  p[0] = static_cast<unsigned char>(kind | static_cast<unsigned>(channel));
  p[1] = data[0];
  if (size == 2) p[2] = data[1];
  out.commit(p + 1 + size);
}

inline void copy_filter::write2(unsigned kind, int channel, int c1, int c2) {
  const unsigned char data[2] = {static_cast<unsigned char>(c1), static_cast<unsigned char>(c2)};
  mf_write_midi_event(kind, channel, data, 2);
}

inline void copy_filter::write1(unsigned kind, int channel, int c1) {
  const unsigned char data[1] = {static_cast<unsigned char>(c1)};
  mf_write_midi_event(kind, channel, data, 1);
}

inline void copy_filter::mf_write_meta_event(int type, const unsigned char* data, size_t size) {
  uint32_t delta = delta_step();
  if (size > max_varlen) input_error("meta event too long");
  unsigned char* p = put_varlen(track->reserve(4 + 2 + 4), delta);
  *p++ = 0xFF;
  *p++ = static_cast<unsigned char>(type);
  track->commit(put_varlen(p, static_cast<uint32_t>(size)));
  track->append_bytes(data, size);
}

// The message's bytes after the delta time: three stores, of which a one-byte message commits
// two. The time is the event's, read before the note table's store, which could be anything to
// the compiler.
inline void copy_filter::write_inside(tick_count now, unsigned status, unsigned c1, unsigned c2) {
  uint32_t delta = delta_to(now);
  Mf_currcopytime = now;
  track_buffer& out = *track;
  unsigned char* p = out.reserve(4 + 3);
  if (delta < 0x80) [[likely]]
    *p++ = static_cast<unsigned char>(delta);
  else
    p = put_varlen(p, delta);
  p[0] = static_cast<unsigned char>(status);
  p[1] = static_cast<unsigned char>(c1);
  p[2] = static_cast<unsigned char>(c2);
  out.commit(p + 1 + chantype[status]);
  notes_written += status >> 4 == 0x9 && c2 != 0;
}

// As open_note and close_note do at a time from 0 on: a note-on with a velocity opens the note,
// a note-on without one or a note-off silences it; a controller change keeps its value.
inline void copy_filter::mark_note(unsigned status, unsigned c1, unsigned c2) {
  uint32_t mark = note_table::mark_of(status);
  size_t entry = (mark & 0xFFFF) + c1;
  if (c1 > 127) [[unlikely]] {  // no note's or controller's entry: a note's is reported
    if (status < 0xA0) illegal_note(static_cast<int>(status & 0x0F), static_cast<int>(c1));
    entry = note_table::spare;
  }
  notechan.set(entry, static_cast<uint8_t>(c2 & (mark >> 16)));
}

// A note number above 127 has no entry: it is reported and the table is left alone.
inline int copy_filter::note_entry(int channel, int note) {
  if (channel < 0 || channel > 15 || note < 0 || note > 127) [[unlikely]] {
    illegal_note(channel, note);
    return -1;
  }
  return channel * 128 + note;
}

inline void copy_filter::open_note(int channel, int note, int velocity) {
  int entry = note_entry(channel, note);
  if (entry >= 0) notechan.open(static_cast<size_t>(entry), Mf_currtime, velocity);
}

inline void copy_filter::close_note(int channel, int note) {
  int entry = note_entry(channel, note);
  if (entry >= 0) notechan.close(static_cast<size_t>(entry));
}

}  // namespace tracksnip
