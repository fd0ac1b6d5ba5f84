// The one way a run ends early: a fatal error raised as a value, which the run's entry point
// turns into the result's error and the texts it prints.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tracksnip {

struct run_failure {
  int status = 1;        // the run's exit status: 1, or 2 when the output cannot be opened
  std::string message;   // what went wrong, without "Error: " and line end
  bool labelled = true;  // printed after "Error: ", as all are but the failures to open a file
  // An error about the input's contents, printed with where it lies: the byte (that of the
  // event being read when the raiser did not know it) and the track (from 1, 0 outside them).
  bool about_input = false;
  std::optional<int64_t> offset = std::nullopt;
  int track = 0;
};

}  // namespace tracksnip
