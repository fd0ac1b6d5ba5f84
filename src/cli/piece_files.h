// The pieces' files while the tracks are read: each a temporary file beside its name that gets
// the header chunk, then one track chunk after another, and is put in place once every track
// is read. Files stay open up to half the process's limit of open files (at most 256); beyond
// that a file is opened again for each chunk, so that any number of pieces can be written.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "cli/files.h"
#include "cli/piece_names.h"
#include "cli/run.h"
#include "smf/output.h"

namespace tracksnip {

class piece_files {
 public:
  // Opens the files of pieces 1 to count, each with the copy's header chunk.
  piece_files(run_context& run, const piece_names& names, int64_t count, bool remove_on_signals);

  // Appends to piece k (from 1) what write(byte_sink&) writes.
  template <class Write>
  void append(int64_t k, Write write) {
    output_file& file = *files[static_cast<size_t>(k - 1)];
    if (file.stream() == nullptr) {
      file.resume();
      open_files++;
    }
    byte_sink sink(file.stream());
    write(sink);
    close_beyond_budget(file);
  }
  // Puts piece k in place.
  void commit(int64_t k);

 private:
  void close_beyond_budget(output_file& file) {
    if (open_files <= budget) return;
    file.suspend();
    open_files--;
  }

  std::vector<std::unique_ptr<output_file>> files;
  int64_t open_files = 0;
  int64_t budget;  // the files that may stay open
};

}  // namespace tracksnip
