// Track chunks moved from the input to the output unparsed, without passing through memory
// where the system can copy between the two files itself.
#pragma once

#include "common/messages.h"
#include "smf/input.h"
#include "smf/output.h"

namespace tracksnip {

// Copies the next track chunk to out (or skips it when out is null): its tag, a length that
// counts the data bytes actually there, and those bytes. A chunk the input cuts short gets the
// short-read warning. False when the input ends before the chunk's tag.
bool pass_track_chunk(smf_input& in, byte_sink* out, messages& texts);

}  // namespace tracksnip
