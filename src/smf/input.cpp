// Reading primitives of the container.
#include "smf/input.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/errors.h"

namespace tracksnip {

// 64 KiB stays in cache. Test builds set a few bytes, so that events cross refills everywhere.
#ifndef TRACKSNIP_INPUT_BUFFER
#define TRACKSNIP_INPUT_BUFFER (1 << 16)
#endif
static constexpr size_t window_size = TRACKSNIP_INPUT_BUFFER;

// pread(2) from offset on, retried after a signal; fewer bytes than asked only at the end of the
// input. The input keeps its own offset and never moves the descriptor's, so that several inputs
// can read one descriptor at once.
static size_t read_fully(int fd, unsigned char* dst, size_t n, int64_t offset) {
  size_t done = 0;
  while (done < n) {
    ssize_t got = pread(fd, dst + done, n - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

smf_input::~smf_input() { std::free(buf); }

void smf_input::attach_file(int file_fd, int64_t file_size) {
  buf = static_cast<unsigned char*>(std::malloc(window_size));
  if (buf == nullptr) out_of_memory();
  fd = file_fd;
  size = file_size;
  start = ptr = end = buf;
  base = 0;
}

void smf_input::attach_memory(const unsigned char* data, size_t data_size) {
  memory = data;
  size = static_cast<int64_t>(data_size);
  start = ptr = end = data;
  base = 0;
}

void smf_input::narrow(int64_t begin, int64_t new_end) {
  size = new_end;
  if (base + (end - start) > size) end = start + std::max<int64_t>(size - base, 0);
  seek(begin);
}

// The window never reaches past the input's end, which for a file may lie before its last byte.
bool smf_input::refill() {
  base += end - start;
  size_t room = static_cast<size_t>(std::clamp<int64_t>(size - base, 0, static_cast<int64_t>(window_size)));
  if (memory != nullptr) {
    start = ptr = memory + base;
    end = start + room;
  } else {
    if (fd < 0) return false;
    start = ptr = buf;
    end = buf + read_fully(fd, buf, room, base);
  }
  return end > start;
}

void premature_eof(const smf_input& in) { input_error("premature EOF", in.total_size()); }

int smf_input::read16bit() {
  int c1 = egetc();
  int c2 = egetc();
  return to16bit(c1, c2);
}

uint32_t smf_input::read32bit() {
  int c1 = egetc();
  int c2 = egetc();
  int c3 = egetc();
  int c4 = egetc();
  return to32bit(c1, c2, c3, c4);
}

int smf_input::read_chunk_tag(const char* tag) {
  int c = -1;
  for (int i = 0; i < 4; i++) {
    c = getc();
    if (c < 0) return -1;
    if (c != static_cast<unsigned char>(tag[i])) input_error(std::string("expecting ") + tag, position() - 1);
  }
  return c;
}

bool smf_input::open_chunk(const char* tag) {
  if (read_chunk_tag(tag) == -1) return false;
  Mf_toberead = read32bit();
  return true;
}

// Skips by seeking; the bytes must still be there.
void smf_input::ignore_rest_of_track() {
  if (Mf_toberead <= 0) return;
  int64_t target = position() + Mf_toberead;
  if (target > size || !seek(target)) premature_eof(*this);
  Mf_toberead = 0;
}

// Serves what the window holds; a large remainder of a file is read straight into dst.
size_t smf_input::read_block(unsigned char* dst, size_t n) {
  size_t done = 0;
  while (done < n) {
    if (ptr == end) {
      if (memory == nullptr && fd >= 0 && n - done >= window_size) {
        base += end - start;
        size_t room = static_cast<size_t>(std::clamp<int64_t>(size - base, 0, static_cast<int64_t>(n - done)));
        size_t got = read_fully(fd, dst + done, room, base);
        base += static_cast<int64_t>(got);
        start = ptr = end = buf;
        done += got;
        break;
      }
      if (!refill()) break;
    }
    size_t part = std::min(n - done, static_cast<size_t>(end - ptr));
    std::memcpy(dst + done, ptr, part);
    ptr += part;
    done += part;
  }
  Mf_toberead -= static_cast<int64_t>(done);
  return done;
}

bool smf_input::seek(int64_t offset) {
  if (offset >= base && offset <= base + (end - start)) {
    ptr = start + (offset - base);
    return true;
  }
  if (memory != nullptr) {
    if (offset < 0 || offset > size) return false;
    base = offset;
    start = ptr = end = memory + offset;  // the next refill opens the window here
    return true;
  }
  if (fd < 0 || offset < 0) return false;
  base = offset;
  start = ptr = end = buf;
  return true;
}

}  // namespace tracksnip
