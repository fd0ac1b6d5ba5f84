// The texts a batch writes: the line of -report for each input and the summary at the end.
#pragma once

#include <string>

#include "tracksnip/tracksnip.h"

namespace tracksnip {

// One JSON Lines object, with its line end: {"input", "output", "status" ("written" or
// "failed"), "seconds" (null when failed), "warnings": [...], "error": null or {"message",
// "track" (null outside the tracks), "offset" (null when not about a byte)}}.
std::string report_line(const file_result& f);
// "8460 files: 8441 written, 19 failed", then ", 3 warned" when some written ones warned; with
// its line end.
std::string summary_line(const batch_result& batch);

}  // namespace tracksnip
