// The prescan: the first track's tempo events and time signatures, read ahead of the tracks.
#pragma once

#include "smf/input.h"
#include "smf/msgbuf.h"
#include "tempo/bar_map.h"
#include "tempo/tempo_map.h"

namespace tracksnip {

// Reads the first track chunk with the event reader, in one pass: a tempo segment for each
// tempo event, a meter for each time signature. Returns the input to where it was.
void prescan_first_track(smf_input& in, message_buffer& msg, tempo_map& tempo, bar_map& bars);

}  // namespace tracksnip
