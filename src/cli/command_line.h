// The command-line program as a whole: the arguments parsed, the run chosen, its texts printed.
#pragma once

namespace tracksnip {

// The whole command-line program: parses argv, runs, prints the texts, returns the exit status.
int run_command_line(int argc, char** argv);

}  // namespace tracksnip
