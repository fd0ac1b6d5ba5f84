// Test helpers: MIDI bytes built by hand, the input served from memory, whole runs in-process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using bytes = std::vector<unsigned char>;

bytes operator+(bytes a, const bytes& b);
bytes vlq(uint32_t n);
bytes chunk(const char* tag, const bytes& data);
bytes chunk(const char* tag, const bytes& data, uint32_t declared_length);
bytes header(int format, int ntrks, int division);
bytes smf(int format, int division, const std::vector<bytes>& tracks);
bytes from_hex(const std::string& hex);  // "00 90 3C 40"
std::string to_hex(const bytes& b);

// Serves data as the whole input, for the reader, the parser and the prescan.
struct memory_input {
  explicit memory_input(const bytes& data);
  ~memory_input();
  bytes data;
};

// The track buffer's contents.
bytes trackdata_bytes();

// A whole run in-process on a temporary input file; outcome with the written output.
struct run_result {
  int status;
  std::string out;  // standard output
  std::string err;  // error stream
  bool wrote;       // the output file exists
  bytes output;
};
run_result run_tracksnip(const std::vector<std::string>& options, const bytes& input);

// Runs f, which must end the run, and returns the message it ended with ("" if it did not).
template <class F>
std::string fatal_message(F f);

#include "common/run_end.h"
template <class F>
std::string fatal_message(F f) {
  try {
    f();
  } catch (const run_end& e) {
    return e.message;
  }
  return "";
}
