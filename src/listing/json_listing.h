// The listing as one JSON object: the same facts as the text listing, with the full maps, times
// in ticks, seconds and bars and beats. Its keys are documented in the manual, tracksnip(1).
#pragma once

#include <string>

#include "listing/listing.h"

namespace tracksnip {

std::string json_listing(const listing& file);

}  // namespace tracksnip
