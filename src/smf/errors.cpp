// Fatal and non-fatal error reports.
#include "smf/errors.h"

#include "common/run_end.h"

namespace tracksnip {

// Both kinds of report build the same "Error: " line; mferror throws it in a run_end, error
// appends it to err_text and returns.
void mferror(const std::string& text) { throw run_end{1, "Error: " + text + "\n", true}; }

void error(messages& texts, const std::string& text) { texts.err_text.append("Error: ").append(text).append("\n"); }

void warn_short_chunk(messages& texts) { error(texts, "fread error in append_rest_of_track()"); }

}  // namespace tracksnip
