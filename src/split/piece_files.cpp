// Opening, writing and putting in place the pieces' files.
#include "split/piece_files.h"

#include <sys/resource.h>

#include <algorithm>

namespace tracksnip {

static int64_t open_file_budget() {
  rlimit limit;
  int64_t allowed = getrlimit(RLIMIT_NOFILE, &limit) == 0 ? static_cast<int64_t>(limit.rlim_cur) : 16;
  return std::clamp<int64_t>(allowed / 2, 1, 256);
}

// The bytes of a piece sent to the disk at once.
static constexpr int64_t send_from = int64_t{1} << 20;

bool piece_files::stay_open(int64_t count) { return count <= open_file_budget(); }

piece_files::piece_files(run_context& run, const piece_names& names, int64_t count, bool remove_on_signals)
    : budget(open_file_budget()) {
  files.reserve(static_cast<size_t>(count));
  for (int64_t k = 1; k <= count; k++) {
    files.push_back(std::make_unique<output_file>(names.name(k), remove_on_signals));
    open_files++;
    byte_sink sink(files.back()->stream());
    write_copy_header(run, sink);
    close_beyond_budget(*files.back());
  }
  if (count <= budget) sending.assign(static_cast<size_t>(count), {});
}

void piece_files::append(int64_t k, track_buffer& track) {
  write_chunk(k, &track);
  if (!sending.empty()) send_to_disk(k, &track);
}

void piece_files::append_missing(int64_t k) {
  write_chunk(k, nullptr);
  if (!sending.empty()) send_to_disk(k, nullptr);
}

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

void piece_files::commit(int64_t k) {
  std::unique_ptr<output_file>& file = files[static_cast<size_t>(k - 1)];
  if (file->stream() != nullptr) open_files--;
  file->commit();
  file.reset();  // its names are no longer needed
}

}  // namespace tracksnip
