// The pieces' files while the tracks are read: each a temporary file beside its name that gets
// the header chunk, then one track chunk after another, and is put in place once every track
// is read. Files stay open up to half the process's limit of open files (at most 256); beyond
// that a file is opened again for each chunk, so that any number of pieces can be written.
// While every file stays open, each MiB of a file is sent on its way to the disk as it is written,
// and threads that each read a track may append to different pieces at once, each piece's chunks
// in order.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "cut/run.h"
#include "io/files.h"
#include "smf/output.h"
#include "smf/trackbuf.h"
#include "split/piece_chunks.h"
#include "split/piece_names.h"

namespace tracksnip {

class piece_files final : public piece_chunks {
 public:
  // Opens the files of pieces 1 to count, each with the copy's header chunk.
  piece_files(run_context& run, const piece_names& names, int64_t count, bool remove_on_signals);
  piece_files(const piece_files&) = delete;
  piece_files& operator=(const piece_files&) = delete;

  // Whether every file of count pieces stays open while the tracks are read.
  static bool stay_open(int64_t count);

  void append(int64_t k, track_buffer& track) override;
  void append_missing(int64_t k) override;
  // Puts piece k in place.
  void commit(int64_t k);

 private:
  // Writes the chunk (or, for null, the stand-in) to piece k's file.
  void write_chunk(int64_t k, const track_buffer* chunk);
  void close_beyond_budget(output_file& file) {
    if (open_files <= budget) return;
    file.suspend();
    open_files--;
  }
  // After chunk (null: a stand-in) was written to piece k.
  void send_to_disk(int64_t k, const track_buffer* chunk);

  std::vector<std::unique_ptr<output_file>> files;
  int64_t open_files = 0;
  int64_t budget;  // the files that may stay open
  // Each piece's offset up to which it was sent to the disk, and the bytes written since, while
  // every file stays open: those of the thread whose turn it is.
  struct sent {
    int64_t to = 0, unsent = 0;
  };
  std::vector<sent> sending;
};

}  // namespace tracksnip
