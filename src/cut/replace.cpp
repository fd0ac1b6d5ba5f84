// replace_byte_in_file: a patch of one byte, every track written whatever the selection.
#include "cut/replace.h"

#include <string>

#include "common/errors.h"
#include "cut/copy.h"

namespace tracksnip {

static void replace_byte_in_trackdata(track_buffer& track, int loc, int val) {
  track.data()[loc] = static_cast<unsigned char>(val);
}

// The patch must name a byte value and a track the copy writes, before anything is read.
static void check_request(const options::replace_request& r, int n) {
  if (r.val < 0 || r.val > 255) fatal("-replace needs a byte value from 0 to 255, not " + std::to_string(r.val));
  if (r.trk < 0 || r.trk >= n)
    fatal("track " + std::to_string(r.trk) + " is not in the file (it has " + std::to_string(n) + " tracks)");
  if (r.loc < 0) fatal("-replace needs a location of 0 or more, not " + std::to_string(r.loc));
}

void replace_byte_in_file(run_context& run, int trk, int loc, int val, byte_sink& out, int n) {
  check_request({trk, loc, val}, n);
  for (int i = 0; i < n; i++) {
    bool present = reading_track(run.in, i + 1, [&] { return copytrack_verbatim(run); });
    if (i == trk) {
      size_t length = present ? run.track.length() : 0;
      if (static_cast<size_t>(loc) >= length) {
        run.missing.say(run.texts);  // the missing tracks before it come first
        fatal("track " + std::to_string(trk) + " has " + std::to_string(length) + " bytes; location " +
              std::to_string(loc) + " is past its end");
      }
      replace_byte_in_trackdata(run.track, loc, val);
    }
    if (present)
      mf_write_track_chunk(out, run.track);
    else
      write_missing_track(run, i, true, out);
  }
  run.missing.say(run.texts);
}

}  // namespace tracksnip
