// Opening the input and the output. The output is written to a temporary file beside it and
// renamed over it only after a complete run, so a failed run leaves the output path untouched.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tracksnip {

// What is kept of an input that cannot be read at its own offsets: at most this many bytes in
// a temporary file, and this many in memory where that may be.
inline constexpr int64_t most_copied_input = int64_t{1} << 31;
inline constexpr size_t most_held_input = size_t{16} << 20;

// The input file, open for reading. "-" is standard input. An input that is not a regular file
// (a pipe, a device), or standard input past the start of its file, is kept to be read at its
// own offsets, since the tempo prescan returns to the first track: first only the bytes that
// show whether it can be a MIDI file, then, if it can, the rest, at most most_copied bytes in an
// unnamed temporary file, or with may_hold in memory when it is no longer than most_held_input.
// Fatal when it cannot be opened or is longer.
class input_file {
 public:
  explicit input_file(const std::string& name, bool may_hold = false, int64_t most_copied = most_copied_input);
  input_file(const input_file&) = delete;
  input_file& operator=(const input_file&) = delete;
  ~input_file();
  // The descriptor, -1 for an input held in memory.
  int fd() const { return descriptor; }
  int64_t size() const { return length; }
  // The input's bytes, when it is held in memory.
  const std::vector<unsigned char>& held_bytes() const { return held; }
  bool in_memory() const { return descriptor < 0; }

 private:
  enum class kept { whole, too_large, failed };
  kept keep(int from, bool may_hold, int64_t most_copied);

  int descriptor = -1;
  int64_t length = 0;
  bool owned = false;  // the descriptor is ours to close
  std::vector<unsigned char> held;
};

// Removes the temporary files of every watched output, then ends the process with status at
// once: for a process that takes its signals in its own time (on a thread that waits for them),
// where outputs on other threads are under way. No output is watched after it.
[[noreturn]] void remove_temps_and_exit(int status);

// The output file. "-" is standard output, which gets the file only once it is complete;
// devices, FIFOs and terminals are written directly. The destructor drops an output that was
// not committed.
class output_file {
 public:
  // With remove_on_signals, a run ended by a signal removes the temporary file (for the
  // command line, where the process is the run).
  output_file(const std::string& name, bool remove_on_signals);
  output_file(const output_file&) = delete;
  output_file& operator=(const output_file&) = delete;
  ~output_file();

  FILE* stream() const { return fp; }
  bool is_standard_output() const;
  // An output written in parts: suspend closes the stream and keeps the temporary file, resume
  // opens it again for appending, so that many outputs can be under way with few files open.
  // An output written directly (a device) stays open. A failed write ends the run.
  void suspend();
  void resume();
  // Closes the output and puts it in place; a failed write ends the run.
  void commit();

 private:
  void discard();
  // Whether the stream took every byte; it is closed then.
  bool close_stream();
  // The temporary file is removed by a signal while the output is watched, from before it
  // exists. make_temp gives its descriptor, or -1 with errno set.
  int make_temp(bool watched_by_signals);
  void unwatch();
  static void remove_temps_on_signals();
  static void remove_temps_and_die(int sig);
  friend void remove_temps_and_exit(int status);

  std::string name;  // as given
  std::string path;  // the file finally written (symbolic links followed)
  std::string temp;  // the temporary renamed over path at the end; empty when written directly
  FILE* fp = nullptr;
  bool watched = false;
  output_file* next_watched = nullptr;  // the watched outputs, in a list a signal handler walks
  output_file* previous_watched = nullptr;
};

}  // namespace tracksnip
