// Fatal and non-fatal error reports.
#include "common/errors.h"

#include "common/run_end.h"

namespace tracksnip {

void mferror(const std::string& text, int64_t offset) {
  throw run_end{1, "Error: " + text + "\n", true, true, offset};
}

void fatal(const std::string& text) { throw run_end{1, "Error: " + text + "\n", true}; }

void out_of_memory() { fatal("malloc error!"); }

void error(messages& texts, const std::string& text) { texts.err_text.append("Error: ").append(text).append("\n"); }

}  // namespace tracksnip
