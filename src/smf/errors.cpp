// Fatal and non-fatal error reports.
#include "smf/errors.h"

#include <cstdio>

#include "common/run_end.h"

void mferror(const std::string& text) { throw run_end{1, "Error: " + text + "\n", true}; }

void error(const std::string& text) { std::fprintf(stderr, "Error: %s\n", text.c_str()); }

void warn_short_chunk() { error("fread error in append_rest_of_track()"); }
