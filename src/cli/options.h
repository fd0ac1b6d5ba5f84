// The command line: option lookup, the options' values, the version and usage texts.
#pragma once

struct replace_request {
  bool wanted = false;
  int trk = 0, loc = 0, val = 0;
};

struct command_line {
  int list_count = 0;  // integers read from the -trks list
  replace_request replace;
  const char* input = nullptr;
  const char* output = nullptr;
};

// Position in argv of the argument after the last one equal to name, or -1.
int getarg(const char* name, int argc, char** argv);

// Reads every option into the run state. Ends the run for -ver, the usage and a bad -replace.
command_line read_options(int argc, char** argv);
