// run_command_line: parse, run the mode the options choose through the library, print the texts.
#include "cli/command_line.h"

#include <unistd.h>

#include <cstdio>

#include "api/entry_points.h"
#include "batch/batch.h"
#include "batch/report.h"
#include "cli/options.h"

namespace tracksnip {

// Many inputs: the batch into the output folder, with its progress on a terminal and its summary
// line at the end, or the catalog on standard output.
static int run_many(const parse_result& p) {
  batch_settings settings;
  settings.jobs = p.jobs;
  settings.files_from = p.files_from;
  settings.report = p.report;
  settings.err = stderr;
  settings.process_is_batch = p.batch;
  settings.progress = p.batch && isatty(STDERR_FILENO) == 1;
  batch_result b =
      p.batch ? run_batch(p.opts, p.inputs, p.outdir, settings) : run_catalog(p.opts, p.inputs, stdout, settings);
  std::fflush(stdout);
  std::string end = b.error ? b.error->text + "\n" : p.batch ? summary_line(b) : "";
  std::fwrite(end.data(), 1, end.size(), stderr);
  std::fflush(stderr);
  return b.status;
}

int run_command_line(int argc, char** argv) {
  parse_result p = parse_command_line(argc, argv);
  if (p.proceed && (p.batch || p.catalog)) return run_many(p);
  result r;
  if (p.proceed && p.roll) {
    r = roll_files(p.opts, p.input, *p.roll, p.roll_width, true);
  } else if (p.proceed && p.list) {
    r = list_files(p.opts, p.input, p.json,
                   [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); });
  } else if (p.proceed && p.opts.every) {
    r = split_files(p.opts, p.input, p.output, true);
  } else if (p.proceed) {
    r = cut_between_files(p.opts, p.input, p.output, true);
  } else {
    r.status = p.status;
    r.out_text = std::move(p.out_text);
    r.err_text = std::move(p.err_text);
  }
  std::fwrite(r.out_text.data(), 1, r.out_text.size(), stdout);
  std::fflush(stdout);
  std::fwrite(r.err_text.data(), 1, r.err_text.size(), stderr);
  std::fflush(stderr);
  return r.status;
}

}  // namespace tracksnip
