// The one way a run ends early: an exception that carries the exit status and the message.
// The run's entry point catches it and turns it into the run's texts and status.
#pragma once

#include <string>

namespace tracksnip {

struct run_end {
  int status;
  std::string message;   // as it is printed (it carries its own line ends)
  bool on_error_stream;  // else on standard output
};

}  // namespace tracksnip
