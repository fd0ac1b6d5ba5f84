// The message buffer: the data of one meta, system-exclusive or escape event.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/state.h"

inline void msginit() { Msgindex = 0; }
void biggermsg();
inline void msgadd(int byte) {
  if (Msgindex >= Msgsize) biggermsg();
  Msgbuff[Msgindex++] = static_cast<unsigned char>(byte);
}
inline unsigned char* msg() { return Msgbuff; }
inline size_t msgleng() { return Msgindex; }
// Byte i of the event's data, or 0 where the event is shorter.
inline int msgbyte(size_t i) { return i < Msgindex ? Msgbuff[i] : 0; }

// Reads the length data bytes of the event into the buffer; none for a negative length.
// An event that runs past its chunk's end is read to its own end.
void gather(int32_t length);
