// What the fuzzing targets share: the options of a command line, the checks every output must
// pass, the input grown past the size from which tracks are read on threads, the markers an
// input holds, and the run's readings sent to threads whatever their size.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "parallel/speed_limits.h"
#include "tracksnip/tracksnip.h"

namespace fuzzing {

// Stops the fuzzer, the input saved, when condition does not hold.
void check(bool condition);

// The options of a command line made of these arguments before an input and an output, or none
// for one the command line refuses.
std::optional<tracksnip::options> parse_if_valid(const std::vector<std::string>& arguments);
// The same for a command line known to be valid.
tracksnip::options parse(const std::vector<std::string>& arguments);

// A header chunk followed by exactly the track chunks it counts, and nothing more.
bool well_formed_container(std::span<const uint8_t> file);

// The input with the events of its longest chunk repeated until the file passes 1 MiB, where a
// run reads a file's tracks on threads (when they are 16 KiB long on average); an input whose
// chunks cannot be walked from its header is grown from those that can.
std::vector<uint8_t> grown_past_a_mebibyte(std::span<const uint8_t> input);

// The texts of the first markers (meta 0x06 of a one-byte length) found in the input's bytes,
// at most two, in the order found.
std::vector<std::string> marker_texts(std::span<const uint8_t> input);

// A folder of the process's own for the runs between files, removed when the process ends:
// the input written to one file, the output read from another.
class scratch_folder {
 public:
  scratch_folder();
  ~scratch_folder();
  scratch_folder(const scratch_folder&) = delete;
  scratch_folder& operator=(const scratch_folder&) = delete;

  // The input file, holding bytes; the output's name, no file there.
  const std::string& input(std::span<const uint8_t> bytes);
  const std::string& output() const { return output_; }
  // The output's bytes, or none when no output file is there.
  std::optional<std::vector<uint8_t>> output_bytes() const;

 private:
  std::string folder_, input_, output_;
};

// For its lifetime, every reading of tracks goes to threads, however small the file.
class threads_for_any_size {
 public:
  threads_for_any_size();
  ~threads_for_any_size();
  threads_for_any_size(const threads_for_any_size&) = delete;
  threads_for_any_size& operator=(const threads_for_any_size&) = delete;

 private:
  tracksnip::speed_limits before_;
};

}  // namespace fuzzing
