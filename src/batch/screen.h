// A batch's error stream, shared by the runs on its threads: each input's messages written whole,
// every line after the input's path, and on a terminal one progress line kept below them.
#pragma once

#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>

namespace tracksnip {

// The progress line: "120 of 8460 files, 2 failed, 512 files/s, 0:16 left".
std::string progress_text(size_t done, size_t failed, size_t total, double elapsed_seconds);

class batch_screen {
 public:
  // err null: nothing is written; progress: the progress line is shown (for a terminal).
  batch_screen(std::FILE* stream, bool with_progress) : err(stream), progress(with_progress) {}

  // The text of the run of input, each line after "input: ", at once and below any progress.
  void say(const std::string& input, const std::string& text);
  // Writes the progress line in place of the last one.
  void show_progress(const std::string& line);
  // Takes the progress line away.
  void clear();

 private:
  void clear_locked();

  std::mutex lock;
  std::FILE* err;
  bool progress;
  bool shown = false;  // a progress line stands on the terminal
};

}  // namespace tracksnip
