// pass_track_chunk: copy_file_range where the system has it for these two files, else a block
// copy; and the copy ahead on its thread.
#include "smf/chunkcopy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "common/errors.h"

namespace tracksnip {

static bool regular_file(int fd) {
  struct stat st;
  return fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

chunk_copy_ahead::chunk_copy_ahead(const smf_input& in, FILE* out, int count) {
  int out_fd = out == nullptr ? -1 : fileno(out);
  long at = out == nullptr ? -1 : std::ftell(out);
  if (at < 0 || !regular_file(in.file()) || !regular_file(out_fd)) return;
  in_from = copied_to = in.position();
  out_from = at;
  try {
    worker = std::thread(&chunk_copy_ahead::copy_chunks, this, in.file(), out_fd, in.total_size(), count);
  } catch (const std::system_error&) {
    // No thread: the copy moves every chunk itself.
  }
}

chunk_copy_ahead::~chunk_copy_ahead() {
  stop = true;
  if (worker.joinable()) worker.join();
}

// The chunk headers are read as the copy reads them; a chunk that is not a whole track chunk
// ends the copying, and the copy meets it (and says what is wrong) itself. A copy that fails
// midway leaves copied_to at the chunk's start: the copy writes that chunk over.
void chunk_copy_ahead::copy_chunks(int in_fd, int out_fd, int64_t in_end, int count) {
  constexpr int64_t slice = 8 << 20;  // how much is copied between looks at stop
  int64_t at = in_from;
  for (int i = 0; i < count && !stop; i++) {
    int64_t end = track_chunk_end(in_fd, at, in_end);
    if (end < 0) return;
    off_t from = at, to = out_from + (at - in_from);
    while (from < end) {
      if (stop) return;
      ssize_t got = copy_file_range(in_fd, &from, out_fd, &to, static_cast<size_t>(std::min(end - from, slice)), 0);
      if (got <= 0) return;
    }
    copied_to = at = end;
  }
}

bool chunk_copy_ahead::holds(int64_t from, int64_t n, int64_t at) {
  if (worker.joinable()) worker.join();
  return from >= in_from && from + n <= copied_to && at - out_from == from - in_from;
}

// Moves the input and out past the chunk whose header was just read, when ahead holds it in
// place; false when it does not, and nothing has moved.
static bool pass_copied_chunk(smf_input& in, FILE* out, chunk_copy_ahead& ahead, size_t length) {
  int64_t chunk = in.position() - 8;
  long at = std::ftell(out);
  int64_t n = 8 + static_cast<int64_t>(length);
  if (at < 0 || !ahead.holds(chunk, n, at) || std::fseek(out, at + n, SEEK_SET) != 0) return false;
  in.seek(in.position() + static_cast<int64_t>(length));
  return true;
}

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

bool pass_track_chunk(smf_input& in, byte_sink* out, chunk_copy_ahead* ahead) {
  if (!in.open_chunk("MTrk")) return false;
  int64_t length = in.Mf_toberead;
  if (length > in.left()) premature_eof(in);
  size_t present = static_cast<size_t>(length);
  if (out == nullptr) {
    in.seek(in.position() + static_cast<int64_t>(present));
  } else if (ahead == nullptr || out->file() == nullptr || !pass_copied_chunk(in, out->file(), *ahead, present)) {
    write_chunk_header(*out, "MTrk", static_cast<uint32_t>(present));
    size_t buffered = std::min(present, in.buffered());
    copy_through_window(in, *out, buffered);
    size_t rest = present - buffered;
    copy_through_window(in, *out, rest - copy_in_kernel(in, out->file(), rest));
  }
  in.Mf_toberead = 0;
  return true;
}

}  // namespace tracksnip
