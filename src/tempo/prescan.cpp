// get_tempo_info_from_track_1: the event reader with one consumer action, tempo.
#include "tempo/prescan.h"

#include "smf/errors.h"
#include "smf/event.h"

namespace tracksnip {

namespace {

// Reads the whole chunk (no end cut) and passes each tempo event to the map.
struct tempo_prescan {
  const message_buffer& msg;
  tempo_map& map;
  int32_t Mf_currtime = 0;

  bool at(int32_t time) {
    Mf_currtime = time;
    return true;
  }
  void chanmessage(int, int, int) {}
  void metaevent(int type) {
    if (type == 0x51) map.mf_get_tempo_event(Mf_currtime, tempo_payload(msg));
  }
  void sysex() {}
};

}  // namespace

void get_tempo_info_from_track_1(smf_input& in, message_buffer& msg, tempo_map& map) {
  int64_t start = in.position();
  if (!in.open_chunk("MTrk")) return;
  tempo_prescan prescan{msg, map};
  read_events(in, msg, prescan);
  if (!in.seek(start)) mferror("cannot return to the first track");
}

}  // namespace tracksnip
