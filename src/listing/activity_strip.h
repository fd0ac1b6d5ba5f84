// The activity strips of the text listing: a strip per track, a character per bar (or per
// several bars, or seconds where there are no bars), denser where the track plays more.
#pragma once

#include "common/messages.h"
#include "listing/listing.h"

namespace tracksnip {

// Says the section of the strips, with its heading and a ruler of bar numbers (or times), a
// line at a time; nothing when no track has a note or the division gives no time scale.
void activity_section(const listing& file, messages& texts);

}  // namespace tracksnip
