// prescan_first_track: the event reader with two consumer actions, tempo and time signature.
#include "tempo/prescan.h"

#include "smf/errors.h"
#include "smf/event.h"

namespace tracksnip {

namespace {

// Reads the whole chunk (no end cut) and passes each tempo event and time signature to its map.
struct first_track_prescan {
  const message_buffer& msg;
  tempo_map& tempo;
  bar_map& bars;
  int32_t Mf_currtime = 0;

  bool at(int32_t time) {
    Mf_currtime = time;
    return true;
  }
  void chanmessage(int, int, int) {}
  void metaevent(int type) {
    if (type == 0x51) tempo.mf_get_tempo_event(Mf_currtime, tempo_payload(msg));
    if (type == 0x58) bars.add_time_signature(Mf_currtime, msg.msgbyte(0), msg.msgbyte(1));
  }
  void sysex() {}
};

}  // namespace

void prescan_first_track(smf_input& in, message_buffer& msg, tempo_map& tempo, bar_map& bars) {
  int64_t start = in.position();
  if (!in.open_chunk("MTrk")) return;
  first_track_prescan prescan{msg, tempo, bars};
  read_events(in, msg, prescan);
  if (!in.seek(start)) mferror("cannot return to the first track");
}

}  // namespace tracksnip
