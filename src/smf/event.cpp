// One event of a track chunk, as read.
#include "smf/event.h"

#include <cstdio>

#include "smf/errors.h"
#include "smf/input.h"
#include "smf/msgbuf.h"

const int chantype[16] = {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 1, 1, 2, 0};

void badbyte(int c) {
  char text[32];
  std::snprintf(text, sizeof text, "unexpected byte: 0x%02x", c);
  mferror(text);
}

void unexpected_running_status() { mferror("unexpected running status"); }

event_kind read_other_event(int c, smf_event& ev) {
  switch (c) {
    case 0xFF: {
      ev.type = egetc();
      int32_t length = readvarinum();
      msginit();
      gather(length);
      return event_kind::meta;
    }
    case 0xF0: {
      int32_t length = readvarinum();
      msginit();
      msgadd(0xF0);
      gather(length);
      return event_kind::sysex;
    }
    case 0xF7: {
      int32_t length = readvarinum();
      msginit();
      gather(length);
      return event_kind::escape;
    }
    default:
      badbyte(c);
  }
}
