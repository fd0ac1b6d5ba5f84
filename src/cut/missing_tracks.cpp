// The line for a run of missing tracks.
#include "cut/missing_tracks.h"

#include <string>

#include "common/errors.h"

namespace tracksnip {

void missing_tracks::say(messages& texts) {
  if (count == 0) return;
  std::string from = std::to_string(first + 1);
  if (count == 1)
    error(texts, "track " + from + " is missing from the input");
  else
    error(texts, "tracks " + from + " to " + std::to_string(first + count) + " are missing from the input");
  count = 0;
}

}  // namespace tracksnip
