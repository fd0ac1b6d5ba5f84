// Where a split's pieces go: files named from a pattern, or bytes held in memory. A piece is
// either written whole, as the cut with its bounds writes it, or begun with all the others and
// given its track chunks as the tracks are read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "cut/run.h"
#include "smf/output.h"
#include "split/piece_chunks.h"
#include "tracksnip/tracksnip.h"

namespace tracksnip {

class piece_outputs {
 public:
  // The name of piece k (from 1).
  virtual std::string name(int64_t k) const = 0;
  // Piece k written whole by write, then put in place; made gets its bytes where they are kept.
  virtual void write_whole(int64_t k, const std::function<void(byte_sink&)>& write, piece& made) = 0;
  // Whether the chunks of count pieces begun at once may be appended by threads, to different
  // pieces at the same time.
  virtual bool takes_chunks_at_once(int64_t count) const = 0;
  // Pieces 1 to count begun, each with the copy's header chunk, in place of any begun before.
  virtual piece_chunks& begin_all(run_context& run, int64_t count) = 0;
  // Piece k, begun with the others and given all its chunks, put in place.
  virtual void commit(int64_t k, piece& made) = 0;

 protected:
  ~piece_outputs() = default;
};

}  // namespace tracksnip
