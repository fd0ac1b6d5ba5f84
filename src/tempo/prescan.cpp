// The prescans: the event reader with one consumer action, tempo, and with none, for the times.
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

// Reads every event and keeps none.
struct time_prescan {
  bool at(int32_t) { return true; }
  void chanmessage(int, int, int) {}
  void metaevent(int) {}
  void sysex() {}
};

void return_to(smf_input& in, int64_t start) {
  if (!in.seek(start)) mferror("cannot return to the first track");
}

}  // namespace

void get_tempo_info_from_track_1(smf_input& in, message_buffer& msg, tempo_map& map) {
  int64_t start = in.position();
  if (!in.open_chunk("MTrk")) return;
  tempo_prescan prescan{msg, map};
  read_events(in, msg, prescan);
  return_to(in, start);
}

int32_t get_file_length(smf_input& in, message_buffer& msg, int ntrks, int& track) {
  int64_t start = in.position();
  int32_t latest = 0;
  time_prescan prescan;
  for (track = 1; track <= ntrks && in.open_chunk("MTrk"); track++) {
    int32_t end = read_events(in, msg, prescan);
    if (end > latest) latest = end;
  }
  return_to(in, start);
  return latest;
}

}  // namespace tracksnip
