// The pieces' bytes in memory.
#include "split/memory_pieces.h"

#include <utility>

namespace tracksnip {

void memory_pieces::write_whole(int64_t, const std::function<void(byte_sink&)>& write, piece& made) {
  byte_sink sink(made.bytes);
  write(sink);
}

piece_chunks& memory_pieces::begin_all(run_context& run, int64_t count) {
  pieces.assign(static_cast<size_t>(count), {});
  for (std::vector<uint8_t>& bytes : pieces) {
    byte_sink sink(bytes);
    write_copy_header(run, sink);
  }
  return *this;
}

void memory_pieces::commit(int64_t k, piece& made) { made.bytes = std::move(pieces[static_cast<size_t>(k - 1)]); }

void memory_pieces::append(int64_t k, track_buffer& track) {
  byte_sink sink(pieces[static_cast<size_t>(k - 1)]);
  mf_write_track_chunk(sink, track);
}

void memory_pieces::append_missing(int64_t k) {
  byte_sink sink(pieces[static_cast<size_t>(k - 1)]);
  write_empty_track_chunk(sink);
}

}  // namespace tracksnip
