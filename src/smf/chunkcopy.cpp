// pass_track_chunk: copy_file_range where the system has it for these two files, else a block
// copy.
#include "smf/chunkcopy.h"

#include <unistd.h>

#include <algorithm>

#include "common/errors.h"

namespace tracksnip {

// Copies n bytes of the input from the current position in the kernel; returns how many it did.
static size_t copy_in_kernel(smf_input& in, FILE* out, size_t n) {
  if (in.file() < 0 || out == nullptr || std::fflush(out) != 0) return 0;
  long at = std::ftell(out);
  if (at < 0) return 0;
  off_t from = static_cast<off_t>(in.position());
  size_t done = 0;
  while (done < n) {
    ssize_t got = copy_file_range(in.file(), &from, fileno(out), nullptr, n - done, 0);
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  if (done > 0) {
    std::fseek(out, at + static_cast<long>(done), SEEK_SET);  // the stream follows what the kernel wrote
    in.seek(in.position() + static_cast<int64_t>(done));
  }
  return done;
}

// n bytes through the input's window.
static void copy_through_window(smf_input& in, byte_sink& out, size_t n) {
  while (n > 0) {
    const unsigned char* p;
    size_t part = std::min(n, in.available(p));
    if (part == 0) premature_eof(in);
    out.put(p, part);
    in.take(part);
    n -= part;
  }
}

bool pass_track_chunk(smf_input& in, byte_sink* out) {
  if (!in.open_chunk("MTrk")) return false;
  int64_t length = in.chunk_left();
  if (length > in.left()) premature_eof(in);
  size_t present = static_cast<size_t>(length);
  if (out == nullptr) {
    in.seek(in.position() + static_cast<int64_t>(present));
  } else {
    write_chunk_header(*out, "MTrk", static_cast<uint32_t>(present));
    size_t buffered = std::min(present, in.buffered());
    copy_through_window(in, *out, buffered);
    size_t rest = present - buffered;
    copy_through_window(in, *out, rest - copy_in_kernel(in, out->file(), rest));
  }
  in.leave_chunk();
  return true;
}

}  // namespace tracksnip
