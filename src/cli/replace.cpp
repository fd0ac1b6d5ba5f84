// replace_byte_in_file: a patch of one byte, every track written whatever the selection.
#include "cli/replace.h"

#include <string>

#include "cli/copy.h"
#include "common/state.h"
#include "smf/errors.h"
#include "smf/output.h"

// The offset is not checked here, so the caller must first compare it with trackdata_length; a val
// of 257 is stored as 1.
void replace_byte_in_trackdata(int loc, int val) {
  trackdata[loc] = static_cast<unsigned char>(val);
}

void replace_byte_in_file(int trk, int loc, int val, FILE* out, int n) {
  for (int i = 0; i < n; i++) {
    // This call loads the track into trackdata, so the patch has to fall between it and the write
    // below.
    bool present = copytrack_verbatim();
    if (i == trk) {
      if (!present || loc < 0 || static_cast<size_t>(loc) >= trackdata_length)
        mferror("replace offset " + std::to_string(loc) + " is outside track " + std::to_string(trk));
      replace_byte_in_trackdata(loc, val);
    }
    if (present)
      mf_write_track_chunk(out);
    else
      write_missing_track(i, true, out);
  }
}
