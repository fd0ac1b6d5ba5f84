// The command line: option lookup, the options' values, the version and usage texts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tracksnip/tracksnip.h"

namespace tracksnip {

// The outcome of reading a command line. When proceed is false the command line has already
// decided the run (version, usage, a bad option): print out_text on standard output and
// err_text on the error stream, and end with status.
struct parse_result {
  bool proceed = false;
  int status = 0;
  std::string out_text, err_text;
  options opts;
  bool list = false, json = false;  // -list, -json: list the input (as JSON) instead of cutting it
  std::string input, output;        // the last two arguments; "-" is standard input or output
                                    // (with -list or -roll: the last argument is the input, and no output)
  std::optional<std::string> roll;  // -roll: the file the piano roll is written to ("-": standard output)
  int roll_width = 1600;            // -rollwidth, in pixels
  // Many inputs: with -outdir, a batch of cuts into that folder; with -list -json, a catalog.
  // Every argument after the options is an input (a file or a folder), and -files-from names more.
  bool batch = false, catalog = false;
  std::vector<std::string> inputs;
  std::string outdir, files_from, report;  // -outdir, -files-from, -report
  int jobs = 0;                            // -j; 0: the cores the process may use
};
parse_result parse_command_line(int argc, char** argv);

// The names of every option the command line takes.
std::vector<std::string> option_names();
// Position in argv of the argument after the last one equal to name, or -1.
int getarg(const char* name, int argc, char** argv);

}  // namespace tracksnip
