// Track chunks moved from the input to the output unparsed, without passing through memory
// where the system can copy between the two files itself.
#pragma once

#include <cstdint>
#include <cstdio>

#include "smf/input.h"
#include "smf/output.h"

namespace tracksnip {

// Copies the next track chunk to out (or skips it when out is null) as it stands. A chunk the
// input cuts short is fatal. False when the input ends before the chunk's tag.
bool pass_track_chunk(smf_input& in, byte_sink* out);

}  // namespace tracksnip
