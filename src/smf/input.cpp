// Reading primitives of the container.
#include "smf/input.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "smf/errors.h"

// 64 KiB stays in cache. Test builds set a few bytes, so that events cross refills everywhere.
#ifndef TRACKSNIP_INPUT_BUFFER
#define TRACKSNIP_INPUT_BUFFER (1 << 16)
#endif
static constexpr size_t in_buf_size = TRACKSNIP_INPUT_BUFFER;

// read(2) that retries after a signal; fewer bytes than asked only at the end of the input.
static size_t read_fully(unsigned char* dst, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t got = read(in_fd, dst + done, n - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

void attach_input(int fd, int64_t size) {
  in_buf = static_cast<unsigned char*>(std::malloc(in_buf_size));
  if (in_buf == nullptr) mferror("malloc error!");
  in_fd = fd;
  in_size = size;
  in_ptr = in_end = in_buf;
  in_base = 0;
}

void detach_input() {
  std::free(in_buf);
  in_fd = -1;
  in_buf = nullptr;
  in_ptr = in_end = nullptr;
}

bool refill() {
  if (in_fd < 0) return false;
  in_base += in_end - in_buf;
  size_t got = read_fully(in_buf, in_buf_size);
  in_ptr = in_buf;
  in_end = in_buf + got;
  return got > 0;
}

void premature_eof() { mferror("premature EOF"); }

int read16bit() {
  int c1 = egetc();
  int c2 = egetc();
  return to16bit(c1, c2);
}

uint32_t read32bit() {
  int c1 = egetc();
  int c2 = egetc();
  int c3 = egetc();
  int c4 = egetc();
  return to32bit(c1, c2, c3, c4);
}

int readmt(const char* tag) {
  int c = -1;
  for (int i = 0; i < 4; i++) {
    c = in_getc();
    if (c < 0) return -1;
    if (c != static_cast<unsigned char>(tag[i])) mferror(std::string("expecting ") + tag);
  }
  return c;
}

void readheader() {
  if (readmt("MThd") == -1) return;
  Mf_toberead = read32bit();
  format = read16bit();
  ntrks = read16bit();
  division = read16bit();
  ignore_rest_of_track();
}

// Skips by seeking where the input allows; the bytes must still be there.
void ignore_rest_of_track() {
  if (Mf_toberead <= 0) return;
  int64_t target = input_position() + Mf_toberead;
  if (target > in_size) premature_eof();
  if (!input_seek(target)) premature_eof();
  Mf_toberead = 0;
}

// Serves what the buffer holds, then reads large remainders straight into dst.
size_t read_block(unsigned char* dst, size_t n) {
  size_t done = 0;
  while (done < n) {
    if (in_ptr == in_end) {
      if (n - done >= in_buf_size && in_fd >= 0) {
        in_base += in_end - in_buf;
        size_t got = read_fully(dst + done, n - done);
        in_base += static_cast<int64_t>(got);
        in_ptr = in_end = in_buf;
        done += got;
        break;
      }
      if (!refill()) break;
    }
    size_t part = std::min(n - done, static_cast<size_t>(in_end - in_ptr));
    std::memcpy(dst + done, in_ptr, part);
    in_ptr += part;
    done += part;
  }
  Mf_toberead -= static_cast<int64_t>(done);
  return done;
}

bool input_seek(int64_t position) {
  if (position >= in_base && position <= in_base + (in_end - in_buf)) {
    in_ptr = in_buf + (position - in_base);
    return true;
  }
  if (in_fd < 0 || lseek(in_fd, position, SEEK_SET) != position) return false;
  in_base = position;
  in_ptr = in_end = in_buf;
  return true;
}
