// The message buffer: the data of one meta, system-exclusive or escape event.
#pragma once

#include <cstddef>
#include <cstdint>

#include "smf/input.h"

namespace tracksnip {

class message_buffer {
 public:
  message_buffer() = default;
  message_buffer(const message_buffer&) = delete;
  message_buffer& operator=(const message_buffer&) = delete;
  ~message_buffer();

  void clear() { Msgindex = 0; }
  void push(int byte) {
    if (Msgindex >= Msgsize) biggermsg();
    Msgbuff[Msgindex++] = static_cast<unsigned char>(byte);
  }
  const unsigned char* data() const { return Msgbuff; }
  size_t size() const { return Msgindex; }
  // Byte i of the event's data, or 0 where the event is shorter.
  int byte_at(size_t i) const { return i < Msgindex ? Msgbuff[i] : 0; }
  size_t capacity() const { return Msgsize; }

  // Reads the length data bytes of the event into the buffer; none for a negative length.
  // An event that runs past its chunk's end is read to its own end.
  void gather(smf_input& in, int32_t length);

 private:
  void biggermsg();
  unsigned char* Msgbuff = nullptr;
  size_t Msgsize = 0;
  size_t Msgindex = 0;
};

}  // namespace tracksnip
