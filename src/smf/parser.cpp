// readtrack: one track chunk through the handlers.
#include "smf/parser.h"

#include "common/handlers.h"
#include "common/state.h"
#include "common/wrap.h"
#include "smf/event.h"
#include "smf/input.h"
#include "smf/trackbuf.h"

// Walks one track chunk: each delta time advances the shared clock before the end check and the
// handlers run, and the highest time reached carries over between calls.
int readtrack() {
  if (readmt("MTrk") == -1) return -1;
  Mf_toberead = read32bit();
  Mf_currtime = 0;
  Mf_currcopytime = 0;
  alloc_trackdata();
  // With start_tick 480 the copy time begins at 480; a start of zero or less leaves it at 0.
  if (Mf_currtime < start_tick) Mf_currcopytime = start_tick;

  int running_status = 0;
  smf_event ev;
  input_cursor in;
  int32_t now = 0;  // Mf_currtime, kept in a register: the handlers only read it
  while (in.toberead() > 0) {
    Mf_currtime = now = wrap_add(now, readvarinum(in));
    // Tested between delta time and event, so the event that ends the cut is never read or
    // handled, though its time still counts towards max_currtime.
    if (cut_ending()) {
      flag_metaeot = 1;
      break;
    }
    switch (read_event(in, running_status, ev)) {
      case event_kind::channel: chanmessage(ev.status, ev.c1, ev.c2); break;
      case event_kind::meta: metaevent(ev.type); break;
      case event_kind::sysex: sysex(); break;
      case event_kind::escape: break;
    }
  }
  in.publish();
  if (Mf_currtime > max_currtime) max_currtime = Mf_currtime;
  return max_currtime;
}
