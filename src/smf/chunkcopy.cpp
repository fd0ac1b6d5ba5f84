// pass_track_chunk: copy_file_range where the system has it for these two files, else a block copy.
#include "smf/chunkcopy.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "common/state.h"
#include "smf/errors.h"
#include "smf/input.h"
#include "smf/output.h"

// Copies n bytes of the input from the current position in the kernel; returns how many it did.
static size_t copy_in_kernel(FILE* out, size_t n) {
  if (in_fd < 0 || std::fflush(out) != 0) return 0;
  off_t from = static_cast<off_t>(input_position());
  size_t done = 0;
  while (done < n) {
    ssize_t got = copy_file_range(in_fd, &from, fileno(out), nullptr, n - done, 0);
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  if (done > 0) {
    std::fseek(out, 0, SEEK_END);  // the stream follows what the kernel appended
    input_seek(input_position() + static_cast<int64_t>(done));
  }
  return done;
}

// The rest, through the input buffer.
static void copy_through_buffer(FILE* out, size_t n) {
  while (n > 0) {
    if (in_ptr == in_end && !refill()) premature_eof();
    size_t part = std::min(n, static_cast<size_t>(in_end - in_ptr));
    fwrite_unlocked(in_ptr, 1, part, out);
    in_ptr += part;
    n -= part;
  }
}

bool pass_track_chunk(FILE* out) {
  if (readmt("MTrk") == -1) return false;
  int64_t length = read32bit();
  size_t present = static_cast<size_t>(std::min(length, input_left()));
  if (out == nullptr) {
    input_seek(input_position() + static_cast<int64_t>(present));
  } else {
    write_track_header(static_cast<uint32_t>(present));
    size_t buffered = std::min(present, static_cast<size_t>(in_end - in_ptr));
    copy_through_buffer(out, buffered);
    size_t rest = present - buffered;
    copy_through_buffer(out, rest - copy_in_kernel(out, rest));
  }
  if (static_cast<int64_t>(present) < length) warn_short_chunk();
  Mf_toberead = 0;
  return true;
}
