// Track buffer allocation and growth.
#include "smf/trackbuf.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/errors.h"

namespace tracksnip {

track_buffer::~track_buffer() { std::free(trackdata); }

// Allocates a block of size bytes; a failed allocation ends the run.
static unsigned char* allocate(unsigned char* old, size_t size) {
  void* p = std::realloc(old, size);
  if (p == nullptr) out_of_memory();
  return static_cast<unsigned char*>(p);
}

// The previous block is kept when it is large enough, which spares the pages a fresh block
// would fault in.
void track_buffer::alloc_trackdata(int64_t length, int64_t input_left) {
  length = std::max<int64_t>(length, 0);
  size_t capacity = static_cast<size_t>(std::min(length + length / 2, input_left + input_left / 2));
  write_end = trackdata;
  if (capacity <= static_cast<size_t>(capacity_end - trackdata)) return;
  std::free(trackdata);
  trackdata = write_end = capacity_end = nullptr;
  trackdata = write_end = allocate(nullptr, capacity);
  capacity_end = trackdata + capacity;
}

void track_buffer::grow(size_t n) {
  size_t used = length();
  size_t capacity = std::max({static_cast<size_t>(capacity_end - trackdata) * 2, used + n, size_t{64}});
  trackdata = allocate(trackdata, capacity);
  write_end = trackdata + used;
  capacity_end = trackdata + capacity;
}

void track_buffer::append_bytes(const unsigned char* data, size_t n) {
  if (n == 0) return;
  unsigned char* p = reserve(n);
  std::memcpy(p, data, n);
  commit(p + n);
}

}  // namespace tracksnip
