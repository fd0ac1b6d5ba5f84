// Opening the input and the output. The output is written to a temporary file beside it and
// renamed over it only after a complete run, so a failed run leaves the output path untouched.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace tracksnip {

// The input file, open for reading. "-" is standard input. An input that cannot be sought
// (a pipe), or standard input past the start of its file, is first copied to a temporary file,
// since the tempo prescan returns to the first track. Fatal when it cannot be opened.
class input_file {
 public:
  explicit input_file(const std::string& name);
  input_file(const input_file&) = delete;
  input_file& operator=(const input_file&) = delete;
  ~input_file();
  int fd() const { return descriptor; }
  int64_t size() const { return length; }

 private:
  int descriptor = -1;
  int64_t length = 0;
  bool owned = false;  // the descriptor is ours to close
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
  // The temporary file, made and watched at once: a signal removes it while the output is
  // watched. Returns its descriptor, or -1 (errno set) when it cannot be made.
  int make_watched_temp();
  void unwatch();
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
