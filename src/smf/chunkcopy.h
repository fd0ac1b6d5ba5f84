// Track chunks moved from the input to the output unparsed, without passing through memory
// where the system can copy between the two files itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <thread>

#include "smf/input.h"
#include "smf/output.h"

namespace tracksnip {

// The track chunks of a copy that writes every one of them as it stands, copied in the kernel
// on a thread of its own while the run reads the first track for its tempo map. The copy then
// finds each chunk already in place and only moves past it. The thread writes only until the
// copy first asks.
class chunk_copy_ahead {
 public:
  // Starts copying, chunk after chunk, up to count track chunks from in's position to out's
  // file from out's position on, for a copy that writes them one after the other as the input
  // has them; nothing when either is no regular file or no thread starts.
  chunk_copy_ahead(const smf_input& in, FILE* out, int count);
  chunk_copy_ahead(const chunk_copy_ahead&) = delete;
  chunk_copy_ahead& operator=(const chunk_copy_ahead&) = delete;
  ~chunk_copy_ahead();  // stops the copy and waits for the thread

  // Whether the chunk at the input's offset from, n bytes long, lies copied at the output's
  // offset at. The first call waits for the thread.
  bool holds(int64_t from, int64_t n, int64_t at);

 private:
  void copy_chunks(int in_fd, int out_fd, int64_t in_end, int count);
  std::thread worker;
  std::atomic<bool> stop{false};
  int64_t in_from = 0;    // where the copying began, in the input
  int64_t out_from = 0;   // and in the output
  int64_t copied_to = 0;  // the input's offset up to which whole chunks are copied
};

// Copies the next track chunk to out (or skips it when out is null) as it stands; a chunk that
// ahead holds in place is only passed. A chunk the input cuts short is fatal. False when the
// input ends before the chunk's tag.
bool pass_track_chunk(smf_input& in, byte_sink* out, chunk_copy_ahead* ahead = nullptr);

}  // namespace tracksnip
