// Opening, writing and putting in place the pieces' files, and the thread that writes them.
#include "split/piece_files.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace tracksnip {

static int64_t open_file_budget() {
  rlimit limit;
  int64_t allowed = getrlimit(RLIMIT_NOFILE, &limit) == 0 ? static_cast<int64_t>(limit.rlim_cur) : 16;
  return std::clamp<int64_t>(allowed / 2, 1, 256);
}

// The bytes that may wait for the writer thread (one chunk may hold more), the largest buffer a
// written chunk's place keeps for the next one, and the bytes of a piece sent to the disk at once.
static constexpr size_t waiting_limit = size_t{4} << 20;
static constexpr size_t kept_buffer = size_t{1} << 20;
static constexpr int64_t send_from = int64_t{1} << 20;

bool piece_files::stay_open(int64_t count) { return count <= open_file_budget(); }

piece_files::piece_files(run_context& run, const piece_names& names, int64_t count, bool remove_on_signals,
                         bool tracks_write)
    : budget(open_file_budget()), by_tracks(tracks_write) {
  files.reserve(static_cast<size_t>(count));
  for (int64_t k = 1; k <= count; k++) {
    files.push_back(std::make_unique<output_file>(names.name(k), remove_on_signals));
    open_files++;
    byte_sink sink(files.back()->stream());
    write_copy_header(run, sink);
    close_beyond_budget(*files.back());
  }
  // A file opened again for a chunk could fail to open, which must end the run at once; so
  // only files that all stay open are written behind, and only where a second core can write.
  if (count > budget || (!by_tracks && std::thread::hardware_concurrency() < 2)) return;
  sending.assign(static_cast<size_t>(count), {});
  if (by_tracks) return;  // the tracks' threads write
  try {
    writer = std::thread(&piece_files::write_behind, this);
  } catch (const std::system_error&) {
    // No thread: each chunk is written as it is handed over.
  }
}

piece_files::~piece_files() {
  if (!writer.joinable()) return;
  {
    std::lock_guard<std::mutex> hold(lock);
    closing = true;
  }
  work.notify_one();
  writer.join();
}

void piece_files::append(int64_t k, track_buffer& track) { hand_over(k, &track); }

void piece_files::append_missing(int64_t k) { hand_over(k, nullptr); }

void piece_files::write_chunk(int64_t k, const track_buffer* chunk) {
  output_file& file = *files[static_cast<size_t>(k - 1)];
  if (file.stream() == nullptr) {
    file.resume();
    open_files++;
  }
  {
    byte_sink sink(file.stream());
    if (chunk != nullptr)
      mf_write_track_chunk(sink, *chunk);
    else
      write_empty_track_chunk(sink);
  }
  close_beyond_budget(file);
}

void piece_files::hand_over(int64_t k, track_buffer* track) {
  if (!writer.joinable()) {
    write_chunk(k, track);
    if (!sending.empty()) send_to_disk(k, track);
    return;
  }
  size_t n = track != nullptr ? track->length() : 0;
  std::unique_lock<std::mutex> hold(lock);
  room.wait(hold, [&] { return waiting == 0 || (waiting < ring.size() && waiting_bytes + n <= waiting_limit); });
  waiting_chunk& slot = ring[(first + waiting) % ring.size()];
  slot.piece = k;
  slot.missing = track == nullptr;
  if (track != nullptr) slot.chunk.swap(*track);  // track gets the buffer of a chunk written before
  waiting++;
  waiting_bytes += n;
  hold.unlock();
  work.notify_one();
}

// A piece's pages are sent on their way to the disk once a MiB of them waits. Sent chunk by
// chunk, small chunks would cost a request each, and a piece would lie in one stretch of the
// disk per track.
void piece_files::send_to_disk(int64_t k, const track_buffer* chunk) {
  sent& piece = sending[static_cast<size_t>(k - 1)];
  piece.unsent += chunk != nullptr ? static_cast<int64_t>(chunk->length()) + 8 : 12;
  if (piece.unsent < send_from) return;
  long to = start_writeout(files[static_cast<size_t>(k - 1)]->stream(), static_cast<long>(piece.to));
  if (to < 0) return;
  piece.to = to;
  piece.unsent = 0;
}

// The writer thread: the chunks in the order they came. After a failure nothing more is written.
void piece_files::write_behind() {
  std::unique_lock<std::mutex> hold(lock);
  for (;;) {
    work.wait(hold, [&] { return waiting > 0 || closing; });
    if (waiting == 0) return;
    waiting_chunk& slot = ring[first];
    hold.unlock();
    if (!failure) {
      try {
        write_chunk(slot.piece, slot.missing ? nullptr : &slot.chunk);
        send_to_disk(slot.piece, slot.missing ? nullptr : &slot.chunk);
      } catch (...) {
        failure = std::current_exception();
      }
    }
    size_t n = slot.missing ? 0 : slot.chunk.length();
    slot.chunk.clear();
    if (slot.chunk.room() > kept_buffer) track_buffer{}.swap(slot.chunk);
    hold.lock();
    first = (first + 1) % ring.size();
    waiting--;
    waiting_bytes -= n;
    room.notify_one();
  }
}

void piece_files::finish() {
  if (!writer.joinable()) return;
  {
    std::unique_lock<std::mutex> hold(lock);
    room.wait(hold, [&] { return waiting == 0; });
    closing = true;
  }
  work.notify_one();
  writer.join();
  if (failure) std::rethrow_exception(failure);
}

void piece_files::commit(int64_t k) {
  finish();
  std::unique_ptr<output_file>& file = files[static_cast<size_t>(k - 1)];
  if (file->stream() != nullptr) open_files--;
  file->commit();
  file.reset();  // its names are no longer needed
}

}  // namespace tracksnip
