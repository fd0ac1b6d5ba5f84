// prescan_first_track: the first track read through the prescan consumer, and the input returned.
#include "tempo/prescan.h"

#include "common/errors.h"
#include "smf/event.h"

namespace tracksnip {

void prescan_first_track(smf_input& in, message_buffer& msg, tempo_map& tempo, bar_map& bars) {
  int64_t start = in.position();
  if (!in.open_chunk("MTrk")) return;
  first_track_prescan prescan{msg, tempo, bars};
  read_events(in, msg, prescan);
  if (!in.seek(start)) input_error("cannot return to the first track", start);
}

}  // namespace tracksnip
