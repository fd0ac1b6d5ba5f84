// Opening, writing and putting in place the pieces' files.
#include "split/piece_files.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace tracksnip {

static int64_t open_file_budget() {
  rlimit limit;
  int64_t allowed = getrlimit(RLIMIT_NOFILE, &limit) == 0 ? static_cast<int64_t>(limit.rlim_cur) : 16;
  return std::clamp<int64_t>(allowed / 2, 1, 256);
}

// The bytes of a piece sent to the disk at once.
static constexpr int64_t send_from = int64_t{1} << 20;
// The bytes of the closed pieces' chunks held before they are written: each closed file is then
// opened once for every 8 MiB of chunks, however many tracks they come from.
static constexpr int64_t collect_at_most = int64_t{8} << 20;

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
  if (count <= budget)
    sending.assign(static_cast<size_t>(count), {});
  else
    collected.resize(static_cast<size_t>(count));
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
  std::vector<uint8_t>* kept = file.stream() == nullptr ? &collected[static_cast<size_t>(k - 1)] : nullptr;
  size_t before = kept != nullptr ? kept->size() : 0;
  {
    byte_sink sink = kept != nullptr ? byte_sink(*kept) : byte_sink(file.stream());
    if (chunk != nullptr)
      mf_write_track_chunk(sink, *chunk);
    else
      write_empty_track_chunk(sink);
  }
  if (kept == nullptr) return;
  collected_bytes += static_cast<int64_t>(kept->size() - before);
  if (collected_bytes > collect_at_most) write_collected();
}

void piece_files::write_collected() {
  for (int64_t k = 1; k <= static_cast<int64_t>(collected.size()); k++) write_collected(k);
  collected_bytes = 0;
}

void piece_files::write_collected(int64_t k) {
  std::vector<uint8_t>& kept = collected[static_cast<size_t>(k - 1)];
  if (kept.empty()) return;
  output_file& file = *files[static_cast<size_t>(k - 1)];
  file.resume();
  std::fwrite(kept.data(), 1, kept.size(), file.stream());
  file.suspend();  // which ends the run for a failed write
  collected_bytes -= static_cast<int64_t>(kept.size());
  std::vector<uint8_t>().swap(kept);  // its memory goes back until the next chunk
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
  if (!collected.empty()) write_collected(k);
  std::unique_ptr<output_file>& file = files[static_cast<size_t>(k - 1)];
  if (file->stream() != nullptr) open_files--;
  file->commit();
  file.reset();  // its names are no longer needed
}

void file_pieces::write_whole(int64_t k, const std::function<void(byte_sink&)>& write, piece&) {
  output_file output(names.name(k), removes);
  {
    byte_sink sink(output.stream());
    write(sink);
  }
  output.commit();
}

piece_chunks& file_pieces::begin_all(run_context& run, int64_t count) {
  files.reset();  // those begun before are removed first
  files.emplace(run, names, count, removes);
  return *files;
}

}  // namespace tracksnip
