// Reading a MIDI file for its listing: the header, the first track's maps, then each track
// once with the event reader.
#pragma once

#include "listing/listing.h"
#include "smf/input.h"
#include "smf/msgbuf.h"

namespace tracksnip {

// Reads the whole input. An input that is not a MIDI file ends the run as it ends a cut. A track
// that cannot be read to its end is listed as far as it was read, with the reason in its error
// and in the warnings, and the reading goes on at the next chunk where the input allows.
listing read_listing(smf_input& in, message_buffer& msg);

}  // namespace tracksnip
