// Message buffer growth and the gathering of an event's data bytes.
#include "smf/msgbuf.h"

#include <algorithm>
#include <cstdlib>

#include "common/errors.h"

namespace tracksnip {

message_buffer::~message_buffer() { std::free(Msgbuff); }

// Doubles the capacity (128 at first), keeping the contents: gathering n bytes costs O(n).
void message_buffer::biggermsg() {
  size_t capacity = Msgsize == 0 ? 128 : Msgsize * 2;
  void* p = std::realloc(Msgbuff, capacity);
  if (p == nullptr) out_of_memory();
  Msgbuff = static_cast<unsigned char*>(p);
  Msgsize = capacity;
}

// The buffer grows only as bytes actually arrive, so a forged length costs no more
// memory than the input holds.
void message_buffer::gather(smf_input& in, int32_t length) {
  size_t left = length > 0 ? static_cast<size_t>(length) : 0;
  while (left > 0) {
    if (Msgindex >= Msgsize) biggermsg();
    size_t part = std::min(left, Msgsize - Msgindex);
    size_t got = in.read_block(Msgbuff + Msgindex, part);
    Msgindex += got;
    if (got < part) premature_eof(in);
    left -= part;
  }
}

}  // namespace tracksnip
