// The one way a run ends early: an exception that carries the exit status and the message.
// The run's entry point catches it and turns it into the run's texts and status.
#pragma once

#include <cstdint>
#include <string>

namespace tracksnip {

struct run_end {
  int status;
  std::string message;   // as it is printed (it carries its own line ends)
  bool on_error_stream;  // else on standard output
  // An error about the input's contents: the run adds where in the input it lies, at offset
  // (or, when that is -1, where the reader stands).
  bool about_input = false;
  int64_t offset = -1;
};

}  // namespace tracksnip
