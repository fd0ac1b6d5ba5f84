// The pieces' files while the tracks are read: each a temporary file beside its name that gets
// the header chunk, then one track chunk after another, and is put in place once every track
// is read. Files stay open up to half the process's limit of open files (at most 256); the
// chunks of the pieces beyond them are collected in memory, up to a bound for all of them, and
// each such piece's file is opened once for each collection it gets, so that any number of
// pieces can be written. While every file stays open, each MiB of a file is sent on its way to
// the disk as it is written, and threads that each read a track may append to different pieces
// at once, each piece's chunks in order.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "cut/run.h"
#include "io/files.h"
#include "smf/output.h"
#include "smf/trackbuf.h"
#include "split/piece_chunks.h"
#include "split/piece_names.h"
#include "split/piece_outputs.h"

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
  // The chunk (or, for null, the stand-in) for piece k: written to its open file, else collected.
  void write_chunk(int64_t k, const track_buffer* chunk);
  // Every piece's collected chunks written to its file, each file opened for them once.
  void write_collected();
  void write_collected(int64_t k);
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
  // The chunks of the pieces whose files are closed, while more pieces than may stay open are
  // written, and their bytes together.
  std::vector<std::vector<uint8_t>> collected;
  int64_t collected_bytes = 0;
};

// A split's pieces as files named by a pattern.
class file_pieces final : public piece_outputs {
 public:
  file_pieces(const piece_names& piece_names, bool remove_on_signals)
      : names(piece_names), removes(remove_on_signals) {}

  std::string name(int64_t k) const override { return names.name(k); }
  void write_whole(int64_t k, const std::function<void(byte_sink&)>& write, piece& made) override;
  bool takes_chunks_at_once(int64_t count) const override { return piece_files::stay_open(count); }
  piece_chunks& begin_all(run_context& run, int64_t count) override;
  void commit(int64_t k, piece&) override { files->commit(k); }

 private:
  const piece_names& names;
  bool removes;  // a signal removes the temporary files
  std::optional<piece_files> files;
};

}  // namespace tracksnip
