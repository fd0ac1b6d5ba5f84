// Track buffer allocation, growth and the variable-length quantity writer.
#include "smf/trackbuf.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "smf/errors.h"
#include "smf/input.h"

// Allocates a block of size bytes; a failed allocation ends the run.
static unsigned char* allocate(unsigned char* old, size_t size) {
  void* p = std::realloc(old, size);
  if (p == nullptr) mferror("malloc error!");
  return static_cast<unsigned char*>(p);
}

// An empty buffer for the next chunk: one and a half times the chunk's length, but never more
// than the rest of the input could fill, so a forged length costs no memory. The previous
// block is kept when it is large enough, which spares the pages a fresh block would fault in.
void alloc_trackdata() {
  int64_t length = std::max<int64_t>(Mf_toberead, 0);
  int64_t left = input_left();
  size_t capacity = static_cast<size_t>(std::min(length + length / 2, left + left / 2));
  trackdata_length = 0;
  if (capacity <= trackdata_size) return;
  free_trackdata();
  trackdata = allocate(nullptr, capacity);
  trackdata_size = capacity;
}

void grow_trackdata(size_t n) {
  size_t capacity = std::max({trackdata_size * 2, trackdata_length + n, size_t{64}});
  trackdata = allocate(trackdata, capacity);
  trackdata_size = capacity;
}

void free_trackdata() {
  std::free(trackdata);
  trackdata = nullptr;
  trackdata_length = trackdata_size = 0;
}

void append_bytes(const unsigned char* data, size_t n) {
  if (n == 0) return;
  unsigned char* p = reserve_trackdata(n);
  std::memcpy(p, data, n);
  commit_trackdata(p + n);
}
