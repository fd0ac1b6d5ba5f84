// The event grammar of a track chunk: the one table of message lengths, the reader of one
// event, and the event reader of a whole chunk, generic over its consumer.
#pragma once

#include <array>
#include <cstdint>

#include "common/tick_count.h"
#include "smf/input.h"
#include "smf/msgbuf.h"

namespace tracksnip {

// Data bytes of a channel message, by its status byte: one for program change and channel
// pressure, two for the others; 0 for a byte that is no channel message's status (a data byte,
// or a status from 0xF0 on).
inline constexpr std::array<uint8_t, 256> chantype = [] {
  std::array<uint8_t, 256> bytes{};
  for (int status = 0x80; status < 0xF0; status++) bytes[static_cast<size_t>(status)] = (status & 0xE0) == 0xC0 ? 1 : 2;
  return bytes;
}();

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
inline event_kind read_event(input_cursor& in, message_buffer& msg, int& running_status, smf_event& ev) {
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
  ev.c2 = chantype[static_cast<size_t>(running_status)] == 2 ? in.next() : 0;
  return event_kind::channel;
}

// The tempo of a tempo event (meta 0x51): its first three data bytes, big-endian.
inline int32_t tempo_payload(const message_buffer& msg) {
  return msg.byte_at(0) * 65536 + msg.byte_at(1) * 256 + msg.byte_at(2);
}

// A channel message whose delta time has at most four bytes, read with a single bounds check:
// the 8 bytes from p on are in the window, and the message needs at most 7 of them.
// False when it is anything else, which the general path reads; nothing is read then.
struct quick_event {
  int32_t delta;
  const unsigned char* message;  // the message, after the delta time
  const unsigned char* next;     // the next event
  unsigned status, c1, c2;
};
[[gnu::always_inline]] inline bool quick_channel_event(const unsigned char* p, unsigned running_status,
                                                       quick_event& e) {
  uint32_t delta = p[0];
  const unsigned char* m = p + 1;    // the message
  size_t c = m[0];                   // its first byte (word-sized, as are the indexes below)
  if (delta >= 0x80) [[unlikely]] {  // most delta times have one byte
    int k = 1, b;
    delta &= 0x7f;
    do {
      b = p[k++];
      delta = delta << 7 | (b & 0x7f);
    } while ((b & 0x80) && k < 4);
    if (b & 0x80) return false;
    m = p + k;
    c = m[0];
  }
  // The status byte, or a data byte that goes on with the running status; without branches,
  // since files mix both kinds. A status from 0xF0 on, or none, is for the general path.
  size_t has_status = c >> 7;
  size_t status = has_status ? c : running_status;
  unsigned data_bytes = chantype[status];
  if (data_bytes == 0) return false;
  const unsigned char* data = m + has_status;
  e.delta = static_cast<int32_t>(delta);
  e.message = m;
  e.next = data + data_bytes;
  e.status = static_cast<unsigned>(status);
  e.c1 = data[0];
  e.c2 = data[1];  // for a message of one data byte, the byte after it
  return true;
}

// Where the event being handled begins: in the input's window on the quick path, else at offset.
struct event_place {
  const unsigned char* quick = nullptr;
  int64_t offset = 0;
};

// The event reader's loop, which notes in place where each event begins, for read_events.
template <class Consumer>
[[gnu::noinline]] tick_count read_event_loop(smf_input& input, message_buffer& msg, Consumer& consumer,
                                             event_place& place) {
  int running_status = 0;
  input_cursor in(input);
  tick_count now = 0;
  for (;;) {
    const unsigned char* p = in.peek();
    const unsigned char* const quick_end = in.quick_end();
    unsigned status = static_cast<unsigned>(running_status);
    bool stopped = false;
    while (p < quick_end) {
      quick_event q;
      if (!quick_channel_event(p, status, q)) break;
      now += q.delta;
      place.quick = q.message;
      if (!consumer.at(now)) {
        p = q.message;  // the event itself stays unread
        stopped = true;
        break;
      }
      p = q.next;
      status = q.status;
      consumer.chanmessage(static_cast<int>(q.status), static_cast<int>(q.c1), static_cast<int>(q.c2));
    }
    place.quick = nullptr;
    in.move_to(p);
    running_status = static_cast<int>(status);
    if (stopped || in.toberead() <= 0) break;
    // A delta time counts forward: one written with more than four bytes keeps its low 32 bits
    // as an unsigned count, so that the clock never runs back.
    now += static_cast<uint32_t>(in.readvarinum());
    place.offset = in.offset();
    if (!consumer.at(now)) break;
    smf_event ev;
    event_kind kind = read_event(in, msg, running_status, ev);
    if (kind == event_kind::meta) consumer.metaevent(ev.type);
    if (kind == event_kind::sysex) consumer.sysex();
    if (kind == event_kind::channel) consumer.chanmessage(ev.status, ev.c1, ev.c2);
  }
  in.publish();
  return now;
}

// An error about the input raised while an event was handled that names no byte of its own
// gets the event's; true when it got it, since a handler raised it (the reader names its own).
inline bool name_event(run_failure& failure, const smf_input& input, const event_place& place) {
  if (!failure.about_input || failure.offset) return false;
  failure.offset = place.quick ? input.offset_in_window(place.quick) : place.offset;
  return true;
}

// Reads the events of the chunk that in has opened (chunk_left() holds its length) and hands
// each to the consumer, which provides:
//   bool at(tick_count time)                     the next event's absolute time; false stops
//                                                the reading before the event's first byte
//   void chanmessage(int status, int c1, int c2)  c2 only for kinds with two data bytes
//   void metaevent(int type)                     its data are in msg
//   void sysex()                                 msg holds 0xF0 and the data
// Escape events (0xF7) are read and dropped. Returns the time of the last event reached.
// An error about the input that names no byte of its own, raised while an event is read or
// handled (from its at on), lies at that event: where its message begins, at its status byte or,
// under running status, at its first data byte.
// Channel messages, nearly every event, are read in a quick stretch with one bounds check each:
// a local pointer, kept in a register, against the end of the stretch where the window and the
// chunk hold such an event. Any other event, or one at the stretch's end, takes the general path.
// The loop notes where each event begins in the caller's frame, out of the loop's registers.
template <class Consumer>
tick_count read_events(smf_input& input, message_buffer& msg, Consumer& consumer) {
  event_place place;
  try {
    return read_event_loop(input, msg, consumer, place);
  } catch (run_failure& failure) {
    name_event(failure, input, place);
    throw;
  }
}

}  // namespace tracksnip
