// The tracks a header declares and the input lacks, said once for each run of them: one track
// as "track 4 is missing from the input", two or more as "tracks 2 to 65535 are missing from
// the input".
#pragma once

#include "common/messages.h"

namespace tracksnip {

class missing_tracks {
 public:
  // Track i (from 0) is missing: it joins the run it follows, else the run before is said first.
  void note(messages& texts, int i) {
    if (count > 0 && i != first + count) say(texts);
    if (count == 0) first = i;
    count++;
  }
  // Says the run noted, if any, and starts anew.
  void say(messages& texts);

 private:
  int first = 0;  // the run's first track (from 0) and its length
  int count = 0;
};

}  // namespace tracksnip
