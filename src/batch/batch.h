// Many inputs in one run: each cut into an output folder (the library's cut_files), or each
// listed as a line of JSON (the catalog), on threads at once, with what the command line adds:
// the signals it takes, a progress line, each input's messages and the report.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tracksnip/tracksnip.h"

namespace tracksnip {

struct batch_settings {
  int jobs = 0;            // inputs run at once; 0: the cores the process may use
  std::string files_from;  // a file naming more inputs, one a line ("-": standard input); empty: none
  std::string report;      // the file that -report writes; empty: none
  // The process is the batch: SIGINT, SIGTERM and SIGHUP stop it, the temporary files of the
  // runs under way removed, with status 128 plus the signal's number.
  bool process_is_batch = false;
  std::FILE* err = nullptr;  // where each input's messages go, after its path; null: nowhere
  bool progress = false;     // a progress line on err, which is a terminal
};

batch_result run_batch(const options& opts, const std::vector<std::string>& inputs, const std::string& outdir,
                       const batch_settings& settings);

// The JSON listing of each input (with a cut's options, of what its cut would write) on one line
// of out, in input order; for an input that cannot be listed, the object of its error, as the
// listing of that input alone gives them. Its status is 1 when
// any input failed or is damaged; each file's result says only written (listed) and its error.
batch_result run_catalog(const options& opts, const std::vector<std::string>& inputs, std::FILE* out,
                         const batch_settings& settings);

}  // namespace tracksnip
