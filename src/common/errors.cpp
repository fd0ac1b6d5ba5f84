// Fatal and non-fatal error reports.
#include "common/errors.h"

#include "common/failure.h"

namespace tracksnip {

// Reports that end the run throw a run_failure, so control never returns to their caller; error
// just adds a warning line and returns.
void input_error(const std::string& text, std::optional<int64_t> offset) {
  throw run_failure{.message = text, .about_input = true, .offset = offset};
}

void fatal(const std::string& text) { throw run_failure{.message = text}; }

void out_of_memory() { fatal("malloc error!"); }

void error(messages& texts, const std::string& text) { texts.warn("Error: " + text); }

}  // namespace tracksnip
