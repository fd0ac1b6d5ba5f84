// The event grammar of a track chunk: one reader for the bytes of one event after its delta
// time, shared by the copy's parser and the tempo prescan.
#pragma once

// Data bytes of a channel message, by the high four bits of its status; 0: not a channel message.
extern const int chantype[16];

enum class event_kind { channel, meta, sysex, escape };

struct smf_event {
  int status;  // channel messages: the status byte (running status applied)
  int c1, c2;  // channel messages: the data bytes (c2 is 0 for one-byte kinds)
  int type;    // meta events: the type byte
};

// Reads one event; running_status is the track's, updated by every status byte.
// Meta, system-exclusive and escape data land in the message buffer.
event_kind read_event(int& running_status, smf_event& ev);

[[noreturn]] void badbyte(int c);
