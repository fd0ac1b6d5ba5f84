// Opening and putting in place the pieces' files.
#include "cli/piece_files.h"

#include <sys/resource.h>

#include <algorithm>

namespace tracksnip {

// Half the soft limit on open files, held between 1 and 256: a limit of 100 gives 50, 1024 gives
// 256, and a failed getrlimit counts as 16 and gives 8.
static int64_t open_file_budget() {
  rlimit limit;
  int64_t allowed = getrlimit(RLIMIT_NOFILE, &limit) == 0 ? static_cast<int64_t>(limit.rlim_cur) : 16;
  return std::clamp<int64_t>(allowed / 2, 1, 256);
}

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
}

void piece_files::commit(int64_t k) {
  std::unique_ptr<output_file>& file = files[static_cast<size_t>(k - 1)];
  // A suspended file has no stream and already left the count in close_beyond_budget, so only one
  // still open is subtracted.
  if (file->stream() != nullptr) open_files--;
  file->commit();
  file.reset();  // its names are no longer needed
}

}  // namespace tracksnip
