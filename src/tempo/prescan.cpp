// get_tempo_info_from_track_1: the same event reader as the copy, with one action: tempo.
#include "tempo/prescan.h"

#include "common/state.h"
#include "common/wrap.h"
#include "smf/errors.h"
#include "smf/event.h"
#include "smf/input.h"
#include "smf/msgbuf.h"
#include "tempo/tempo_map.h"

void get_tempo_info_from_track_1() {
  int64_t start = input_position();
  if (readmt("MTrk") == -1) return;
  Mf_toberead = read32bit();
  Mf_currtime = 0;
  int running_status = 0;
  smf_event ev;
  input_cursor in;
  while (in.toberead() > 0) {
    Mf_currtime = wrap_add(Mf_currtime, readvarinum(in));
    if (read_event(in, running_status, ev) == event_kind::meta && ev.type == 0x51)
      mf_get_tempo_event(msgbyte(0) * 65536 + msgbyte(1) * 256 + msgbyte(2));
  }
  in.publish();
  if (!input_seek(start)) mferror("cannot return to the first track");
}
