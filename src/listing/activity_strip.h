// The activity strips of the text listing: a strip per track, a character per bar (or per
// several bars, or seconds where there are no bars), denser where the track plays more.
#pragma once

#include <string>

#include "listing/listing.h"

namespace tracksnip {

// The section of the strips, with its heading and a ruler of bar numbers (or times); empty
// when no track has a note or the division gives no time scale.
std::string activity_section(const listing& file);

}  // namespace tracksnip
