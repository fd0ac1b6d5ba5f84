// Track buffer allocation, growth and the variable-length quantity writer.
#include "smf/trackbuf.h"

#include <algorithm>
#include <cstdlib>

#include "smf/errors.h"
#include "smf/input.h"

// Allocates a block of size bytes; a failed allocation ends the run.
static unsigned char* allocate(unsigned char* old, size_t size) {
  void* p = std::realloc(old, size);
  if (p == nullptr) mferror("malloc error!");
  return static_cast<unsigned char*>(p);
}

// The first capacity is one and a half times the chunk's length, but never more than
// the rest of the input could fill: a forged length costs no memory.
void alloc_trackdata() {
  free_trackdata();
  int64_t length = std::max<int64_t>(Mf_toberead, 0);
  int64_t left = input_left();
  int64_t capacity = std::min(length + length / 2, left + left / 2);
  if (capacity > 0) {
    trackdata = allocate(nullptr, static_cast<size_t>(capacity));
    trackdata_size = static_cast<size_t>(capacity);
  }
}

void grow_trackdata() {
  size_t capacity = std::max<size_t>(trackdata_size * 2, 64);
  trackdata = allocate(trackdata, capacity);
  trackdata_size = capacity;
}

void free_trackdata() {
  std::free(trackdata);
  trackdata = nullptr;
  trackdata_length = trackdata_size = 0;
}

void WriteVarLen(uint32_t value) {
  uint32_t groups = value & 0x7f;
  while ((value >>= 7) != 0) groups = groups << 8 | 0x80 | (value & 0x7f);
  for (;;) {
    eputc(static_cast<int>(groups & 0xff));
    if (!(groups & 0x80)) break;
    groups >>= 8;
  }
}
