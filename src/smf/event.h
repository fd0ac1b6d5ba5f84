// The event grammar of a track chunk: the one table of message lengths, the reader of one
// event, and the event reader of a whole chunk, generic over its consumer.
#pragma once

#include <cstdint>

#include "common/wrap.h"
#include "smf/input.h"
#include "smf/msgbuf.h"

namespace tracksnip {

// Data bytes of a channel message, by the high four bits of its status; 0: not a channel message.
inline constexpr int chantype[16] = {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 1, 1, 2, 0};

enum class event_kind { channel, meta, sysex, escape };

struct smf_event {
  int status;  // channel messages: the status byte (running status applied)
  int c1, c2;  // channel messages: the data bytes (c2 is 0 for one-byte kinds)
  int type;    // meta events: the type byte
};

// The byte at offset begins no event.
[[noreturn]] void badbyte(int c, int64_t offset);
[[noreturn]] void unexpected_running_status(int64_t offset);
// The rest of an event that begins with 0xF0, 0xF7 or 0xFF (or a byte no event begins with);
// its data land in the message buffer.
event_kind read_other_event(int c, smf_input& in, message_buffer& msg, smf_event& ev);

// Reads one event after its delta time. running_status is the track's: a channel message's
// status byte sets it, and meta, system-exclusive and escape events leave it as it was, so that
// a data byte after one of them goes on with the channel messages before it, as players read
// such files. Channel messages, nearly every event of a track, are read inline from the cursor.
inline event_kind read_event(input_cursor& in, message_buffer& msg, int& running_status,
                             smf_event& ev) {
  int c = in.next();
  if (c >= 0xF0) {
    in.publish();
    event_kind kind = read_other_event(c, in.input(), msg, ev);
    in.reload();
    return kind;
  }
  if (c >= 0x80) {
    running_status = c;
  } else if (running_status == 0) [[unlikely]] {
    in.publish();
    unexpected_running_status(in.input().position() - 1);
  }
  ev.status = running_status;
  ev.c1 = c < 0x80 ? c : in.next();
  ev.c2 = chantype[running_status >> 4] == 2 ? in.next() : 0;
  return event_kind::channel;
}

// The tempo of a tempo event (meta 0x51): its first three data bytes, big-endian.
inline int32_t tempo_payload(const message_buffer& msg) {
  return msg.msgbyte(0) * 65536 + msg.msgbyte(1) * 256 + msg.msgbyte(2);
}

// Reads the events of the chunk that in has opened (Mf_toberead holds its length) and hands
// each to the consumer, which provides:
//   bool at(int32_t time)                        the next event's absolute time; false stops
//                                                the reading before the event's first byte
//   void chanmessage(int status, int c1, int c2)
//   void metaevent(int type)                     its data are in msg
//   void sysex()                                 msg holds 0xF0 and the data
// Escape events (0xF7) are read and dropped. Returns the time of the last event reached.
template <class Consumer>
int32_t read_events(smf_input& input, message_buffer& msg, Consumer& consumer) {
  int running_status = 0;
  smf_event ev;
  input_cursor in(input);
  int32_t now = 0;
  while (in.toberead() > 0) {
    now = wrap_add(now, in.readvarinum());
    if (!consumer.at(now)) break;
    switch (read_event(in, msg, running_status, ev)) {
      case event_kind::channel: consumer.chanmessage(ev.status, ev.c1, ev.c2); break;
      case event_kind::meta: consumer.metaevent(ev.type); break;
      case event_kind::sysex: consumer.sysex(); break;
      case event_kind::escape: break;
    }
  }
  in.publish();
  return now;
}

}  // namespace tracksnip
