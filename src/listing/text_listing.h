// The listing for people, fit for an 80-column terminal: the file's facts, a row per track, an
// activity strip per track, and the warnings.
#pragma once

#include "common/messages.h"
#include "listing/listing.h"

namespace tracksnip {

// Says the listing of file to texts as it is written, a line or a section at a time.
void text_listing(const listing& file, messages& texts);

}  // namespace tracksnip
