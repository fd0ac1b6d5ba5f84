// The error reports of the reader and writer.
#pragma once

#include <string>

#include "common/messages.h"

namespace tracksnip {

// "Error: <text>" on the error stream, and the run ends with status 1.
[[noreturn]] void mferror(const std::string& text);
// The same line; the run goes on.
void error(messages& texts, const std::string& text);
// The warning for a track chunk that the end of the input cuts short; the copy goes on.
void warn_short_chunk(messages& texts);

}  // namespace tracksnip
