// The listing for people, fit for an 80-column terminal: the file's facts, a row per track, an
// activity strip per track, and the warnings.
#pragma once

#include <string>

#include "listing/listing.h"

namespace tracksnip {

std::string text_listing(const listing& file);

}  // namespace tracksnip
