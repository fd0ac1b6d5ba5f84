// The pieces' files while the tracks are read: each a temporary file beside its name that gets
// the header chunk, then one track chunk after another, and is put in place once every track
// is read. Files stay open up to half the process's limit of open files (at most 256); beyond
// that a file is opened again for each chunk, so that any number of pieces can be written.
// While every file stays open, the chunks are written on a thread of its own as the run hands
// them over, with a few MiB at most waiting, and each MiB of a file is sent on its way to the
// disk as it is written.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "cli/files.h"
#include "cli/piece_names.h"
#include "cli/run.h"
#include "smf/output.h"
#include "smf/trackbuf.h"

namespace tracksnip {

class piece_files {
 public:
  // Opens the files of pieces 1 to count, each with the copy's header chunk.
  piece_files(run_context& run, const piece_names& names, int64_t count, bool remove_on_signals);
  piece_files(const piece_files&) = delete;
  piece_files& operator=(const piece_files&) = delete;
  ~piece_files();  // waits for the writer thread

  // Appends track to piece k (from 1) as its next track chunk. track may come back holding
  // another, empty buffer.
  void append(int64_t k, track_buffer& track);
  // Appends the stand-in of a track the input lacks.
  void append_missing(int64_t k);
  // Puts piece k in place, once every chunk handed over is written.
  void commit(int64_t k);

 private:
  // A chunk waiting for the writer thread.
  struct waiting_chunk {
    int64_t piece = 0;
    bool missing = false;  // the stand-in of a missing track, else chunk
    track_buffer chunk;
  };
  // Writes the chunk (or, for null, the stand-in) to piece k's file.
  void write_chunk(int64_t k, const track_buffer* chunk);
  void close_beyond_budget(output_file& file) {
    if (open_files <= budget) return;
    file.suspend();
    open_files--;
  }
  // The writer thread hands over; a chunk written for a missing track when track is null.
  void hand_over(int64_t k, track_buffer* track);
  void write_behind();
  void send_to_disk(int64_t k);
  // Waits until the writer thread has written every chunk and has ended; a failure of its
  // writing ends the run here.
  void finish();

  std::vector<std::unique_ptr<output_file>> files;
  int64_t open_files = 0;
  int64_t budget;  // the files that may stay open

  // The writer thread and what it shares with the run: the chunks waiting, in order, from
  // ring[first] on, and how many bytes they hold.
  std::thread writer;
  std::mutex lock;
  std::condition_variable work, room;
  std::array<waiting_chunk, 8> ring;
  size_t first = 0, waiting = 0;
  size_t waiting_bytes = 0;
  bool closing = false;
  std::exception_ptr failure;
  std::vector<int64_t> sent_to;  // the writer's: each piece's offset up to which it was sent to the disk
};

}  // namespace tracksnip
