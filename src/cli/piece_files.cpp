// Opening and putting in place the pieces' files.
#include "cli/piece_files.h"

namespace tracksnip {

piece_files::piece_files(run_context& run, const piece_names& names, int64_t count, bool remove_on_signals) {
  files.reserve(static_cast<size_t>(count));
  for (int64_t k = 1; k <= count; k++) {
    files.push_back(std::make_unique<output_file>(names.name(k), remove_on_signals));
    byte_sink sink(files.back()->stream());
    write_copy_header(run, sink);
    files.back()->suspend();
  }
}

void piece_files::commit(int64_t k) {
  std::unique_ptr<output_file>& file = files[static_cast<size_t>(k - 1)];
  file->commit();
  file.reset();  // its names are no longer needed
}

}  // namespace tracksnip
