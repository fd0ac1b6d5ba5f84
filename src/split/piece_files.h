// The pieces' files while the tracks are read: each a temporary file beside its name that gets
// the header chunk, then one track chunk after another, and is put in place once every track
// is read. Files stay open up to half the process's limit of open files (at most 256); beyond
// that a file is opened again for each chunk, so that any number of pieces can be written.
// While every file stays open, the chunks are written on a thread of its own as the run hands
// them over, with a few MiB at most waiting, and each MiB of a file is sent on its way to the
// disk as it is written. A split whose tracks are read on threads of their own writes each chunk
// on the thread that made it, with no writer thread.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "io/files.h"
#include "split/piece_chunks.h"
#include "split/piece_names.h"
#include "cut/run.h"
#include "smf/output.h"
#include "smf/trackbuf.h"

namespace tracksnip {

class piece_files final : public piece_chunks {
 public:
  // Opens the files of pieces 1 to count, each with the copy's header chunk. With by_tracks,
  // every file stays open (see stay_open) and threads that each read a track append to
  // different pieces at once, each piece's chunks in order.
  piece_files(run_context& run, const piece_names& names, int64_t count, bool remove_on_signals,
              bool by_tracks = false);
  piece_files(const piece_files&) = delete;
  piece_files& operator=(const piece_files&) = delete;
  ~piece_files();  // waits for the writer thread

  // Whether every file of count pieces stays open while the tracks are read.
  static bool stay_open(int64_t count);

  void append(int64_t k, track_buffer& track) override;
  void append_missing(int64_t k) override;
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
  // After chunk (null: a stand-in) was written to piece k.
  void send_to_disk(int64_t k, const track_buffer* chunk);
  // Waits until the writer thread has written every chunk and has ended; a failure of its
  // writing ends the run here.
  void finish();

  std::vector<std::unique_ptr<output_file>> files;
  int64_t open_files = 0;
  int64_t budget;  // the files that may stay open
  bool by_tracks;  // threads that read the tracks write the chunks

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
  // Each piece's offset up to which it was sent to the disk, and the bytes written since: the
  // writer's, or those of the thread whose turn it is.
  struct sent {
    int64_t to = 0, unsent = 0;
  };
  std::vector<sent> sending;
};

}  // namespace tracksnip
