// The one way a run ends early: an exception that carries the exit status and the message.
// The run's entry point catches it, prints the message on its stream and returns the status.
#pragma once

#include <string>

struct run_end {
  int status;
  std::string message;   // printed as it stands (it carries its own line ends)
  bool on_error_stream;  // else on standard output
};
