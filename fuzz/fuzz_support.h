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
// The options of two sets of arguments together, both set when the command line takes them so,
// or else of the first alone (which must be valid), as when they give one end two bounds.
tracksnip::options parse_pair(const std::vector<std::string>& first, const std::vector<std::string>& second,
                              bool& both);

// A header chunk followed by exactly the track chunks it counts, and nothing more.
bool well_formed_container(std::span<const uint8_t> file);

// The input with the events of its longest chunk repeated until the file passes 1 MiB, where a
// run reads a file's tracks on threads (when they are 16 KiB long on average); an input whose
// chunks cannot be walked from its header is grown from those that can.
std::vector<uint8_t> grown_past_a_mebibyte(std::span<const uint8_t> input);

// The options with the input's own markers in the marker bounds that name "@1", the first
// marker text found in the input's bytes (meta 0x06 of a one-byte length), or "@2", the second
// (the first when it has one), each followed by the rest of the value ("@1#2": the second
// marker of that text); none when no bound names one, and the names kept when the input holds
// no marker.
std::optional<tracksnip::options> with_input_markers(const tracksnip::options& opts, std::span<const uint8_t> input);

// A folder of the process's own for the runs between files, removed when the process ends.
class scratch_folder {
 public:
  scratch_folder();
  ~scratch_folder();
  scratch_folder(const scratch_folder&) = delete;
  scratch_folder& operator=(const scratch_folder&) = delete;

  // The folder emptied but for the input file, in.mid, which holds bytes: its path.
  std::string input(std::span<const uint8_t> bytes);
  // The path of a file in the folder.
  std::string path(const std::string& name) const { return folder_ + "/" + name; }

 private:
  std::string folder_;
};

// The bytes of the file at path, or none when no file is there.
std::optional<std::vector<uint8_t>> file_bytes(const std::string& path);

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

// Where a run reads its input: in memory only; also from a file, whose tracks are read on
// threads whatever its size; or also from a file after the input is grown past 1 MiB, where a
// file's tracks are read on threads (a run then takes some 100 ms under the sanitizers, a
// hundred times more than most).
enum class reading { in_memory, on_threads, grown };

// Calls run(input, how) as choice says: its top two bits set, on threads, and 0xFF for an input
// whose length is a multiple of 16, grown (libFuzzer keeps grown inputs for their counts; most
// of their mutations change the length, and are fast again); else in memory only.
template <class Run>
void run_as_chosen(uint8_t choice, std::span<const uint8_t> input, Run run) {
  if (choice == 0xFF && input.size() % 16 == 0) {
    run(std::span<const uint8_t>(grown_past_a_mebibyte(input)), reading::grown);
  } else if ((choice & 0xC0) == 0xC0) {
    threads_for_any_size threads;
    run(input, reading::on_threads);
  } else {
    run(input, reading::in_memory);
  }
}

}  // namespace fuzzing
