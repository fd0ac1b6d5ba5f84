// The prescan: the first track's tempo events and time signatures, read ahead of the tracks.
#pragma once

#include "smf/event.h"
#include "smf/input.h"
#include "smf/msgbuf.h"
#include "tempo/bar_map.h"
#include "tempo/tempo_map.h"

namespace tracksnip {

// The prescan's consumer of the event reader: each tempo event and time signature to its map.
struct first_track_prescan {
  const message_buffer& msg;
  tempo_map& tempo;
  bar_map& bars;
  tick_count Mf_currtime = 0;

  bool at(tick_count time) {
    Mf_currtime = time;
    return true;
  }
  void chanmessage(int, int, int) {}
  void metaevent(int type) {
    if (type == 0x51) tempo.mf_get_tempo_event(Mf_currtime, tempo_payload(msg));
    if (type == 0x58) bars.add_time_signature(Mf_currtime, msg.byte_at(0), msg.byte_at(1));
  }
  void sysex() {}
};

// Reads the first track chunk with the event reader, in one pass: a tempo segment for each
// tempo event, a meter for each time signature. Returns the input to where it was.
void prescan_first_track(smf_input& in, message_buffer& msg, tempo_map& tempo, bar_map& bars);

}  // namespace tracksnip
