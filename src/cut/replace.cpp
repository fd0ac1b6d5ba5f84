// replace_byte_in_file: a patch of one byte, every track written whatever the selection.
#include "cut/replace.h"

#include <string>

#include "cut/copy.h"
#include "common/errors.h"

namespace tracksnip {

static void replace_byte_in_trackdata(track_buffer& track, int loc, int val) {
  track.data()[loc] = static_cast<unsigned char>(val);
}

void replace_byte_in_file(run_context& run, int trk, int loc, int val, byte_sink& out, int n) {
  for (int i = 0; i < n; i++) {
    bool present = reading_track(run.in, i + 1, [&] { return copytrack_verbatim(run); });
    if (i == trk) {
      if (!present || loc < 0 || static_cast<size_t>(loc) >= run.track.length())
        fatal("replace offset " + std::to_string(loc) + " is outside track " + std::to_string(trk));
      replace_byte_in_trackdata(run.track, loc, val);
    }
    if (present)
      mf_write_track_chunk(out, run.track);
    else
      write_missing_track(run, i, true, out);
  }
}

}  // namespace tracksnip
