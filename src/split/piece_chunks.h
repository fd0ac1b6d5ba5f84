// Where a split sends the chunks of a track's pieces, piece after piece.
#pragma once

#include <cstdint>

#include "smf/trackbuf.h"

namespace tracksnip {

class piece_chunks {
 public:
  // Appends track to piece k (from 1) as its next track chunk. track may come back holding
  // another, empty buffer.
  virtual void append(int64_t k, track_buffer& track) = 0;
  // Appends the stand-in of a track the input lacks.
  virtual void append_missing(int64_t k) = 0;

 protected:
  ~piece_chunks() = default;
};

}  // namespace tracksnip
