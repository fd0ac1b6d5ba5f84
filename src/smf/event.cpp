// The events of a track chunk that are not channel messages, and the parser's fatal reports.
#include "smf/event.h"

#include <cstdio>

#include "common/errors.h"

namespace tracksnip {

// Reads the events that start with 0xF0, 0xF7 or 0xFF, leaving their data in msg, and raises the
// parser's errors at a byte offset. The first byte is already consumed, so a caller holding an
// input_cursor must publish before and reload after.
void badbyte(int c, int64_t offset) {
  char text[32];
  std::snprintf(text, sizeof text, "unexpected byte: 0x%02x", c);
  input_error(text, offset);
}

void unexpected_running_status(int64_t offset) { input_error("unexpected running status", offset); }

event_kind read_other_event(int c, smf_input& in, message_buffer& msg, smf_event& ev) {
  switch (c) {
    case 0xFF: {
      ev.type = in.egetc();
      int32_t length = in.readvarinum();
      msg.clear();
      msg.gather(in, length);
      return event_kind::meta;
    }
    case 0xF0: {
      int32_t length = in.readvarinum();
      msg.clear();
      // Stored ahead of the data: F0 02 followed by two bytes leaves three in msg.
      msg.push(0xF0);
      msg.gather(in, length);
      return event_kind::sysex;
    }
    case 0xF7: {
      int32_t length = in.readvarinum();
      msg.clear();
      msg.gather(in, length);
      return event_kind::escape;
    }
    // One back, since c was already read.
    default: badbyte(c, in.position() - 1);
  }
}

}  // namespace tracksnip
