// run_command_line: parse, run the mode the options choose through the library, print the texts.
#include "cli/command_line.h"

#include <cstdio>

#include "api/entry_points.h"
#include "cli/options.h"

namespace tracksnip {

int run_command_line(int argc, char** argv) {
  parse_result p = parse_command_line(argc, argv);
  result r;
  if (p.proceed && p.list) {
    r = list_files(p.opts, p.input, p.json,
                   [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); });
  } else if (p.proceed && p.opts.every) {
    r = split_files(p.opts, p.input, p.output, true);
  } else if (p.proceed) {
    r = cut_files(p.opts, p.input, p.output, true);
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
