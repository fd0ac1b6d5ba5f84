// The tempo prescan: the first track's tempo events, read ahead of the copy.
#pragma once

#include "smf/input.h"
#include "smf/msgbuf.h"
#include "tempo/tempo_map.h"

namespace tracksnip {

// Reads the first track chunk with the event reader, adds a tempo segment for each tempo
// event, and returns the input to where it was.
void get_tempo_info_from_track_1(smf_input& in, message_buffer& msg, tempo_map& map);

}  // namespace tracksnip
