// The listing as one JSON object: the same facts as the text listing, with the full maps, times
// in ticks, seconds and bars and beats. Its keys are documented in the manual, tracksnip(1).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/messages.h"
#include "listing/listing.h"

namespace tracksnip {

// Says the JSON listing of file to texts as it is written, a member or an element at a time.
void json_listing(const listing& file, messages& texts);
// Says the JSON object that stands for the listing of an input that could not be listed: its name
// (null for memory) and the error, its message with where it lies, the track (null outside the
// tracks, 0) and the byte (null for none).
void json_listing_error(const std::optional<std::string>& file, const std::string& message, int track,
                        std::optional<int64_t> offset, messages& texts);

}  // namespace tracksnip
