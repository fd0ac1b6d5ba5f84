// The event grammar of a track chunk: one reader for the bytes of one event after its delta
// time, shared by the copy's parser and the tempo prescan.
#pragma once

#include "smf/input.h"

// Data bytes of a channel message, by the high four bits of its status; 0: not a channel message.
extern const int chantype[16];

enum class event_kind { channel, meta, sysex, escape };

struct smf_event {
  int status;  // channel messages: the status byte (running status applied)
  int c1, c2;  // channel messages: the data bytes (c2 is 0 for one-byte kinds)
  int type;    // meta events: the type byte
};

[[noreturn]] void badbyte(int c);
[[noreturn]] void unexpected_running_status();
// The rest of an event that begins with 0xF0, 0xF7 or 0xFF (or a byte no event begins with).
event_kind read_other_event(int c, smf_event& ev);

// Reads one event; running_status is the track's, updated by every status byte.
// Meta, system-exclusive and escape data land in the message buffer. Channel messages, nearly
// every event of a track, are read inline from the cursor.
inline event_kind read_event(input_cursor& in, int& running_status, smf_event& ev) {
  int c = in.next();
  if (c < 0x80) {
    if (running_status == 0) unexpected_running_status();
  } else {
    running_status = c;
  }
  int n = chantype[running_status >> 4];
  if (n == 0) {
    in.publish();
    event_kind kind = read_other_event(c, ev);
    in.reload();
    return kind;
  }
  ev.status = running_status;
  ev.c1 = c < 0x80 ? c : in.next();
  ev.c2 = n == 2 ? in.next() : 0;
  return event_kind::channel;
}
