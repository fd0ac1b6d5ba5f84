// A split's pieces held in memory, each as the bytes its file would hold.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "split/piece_chunks.h"
#include "split/piece_names.h"
#include "split/piece_outputs.h"

namespace tracksnip {

class memory_pieces final : public piece_outputs, public piece_chunks {
 public:
  // Named by names, or without them by their numbers.
  explicit memory_pieces(const piece_names* piece_names) : names(piece_names) {}

  std::string name(int64_t k) const override { return names != nullptr ? names->name(k) : std::to_string(k); }
  void write_whole(int64_t k, const std::function<void(byte_sink&)>& write, piece& made) override;
  bool takes_chunks_at_once(int64_t) const override { return true; }
  piece_chunks& begin_all(run_context& run, int64_t count) override;
  void commit(int64_t k, piece& made) override;

  void append(int64_t k, track_buffer& track) override;
  void append_missing(int64_t k) override;

 private:
  const piece_names* names;
  std::vector<std::vector<uint8_t>> pieces;  // those begun at once, until each is taken
};

}  // namespace tracksnip
