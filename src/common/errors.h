// The error reports of the reader and writer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/messages.h"

namespace tracksnip {

// "Error: <text>" on the error stream, and the run ends with status 1. The error is about the
// input's contents, at offset; without one, at the event being read.
[[noreturn]] void input_error(const std::string& text, std::optional<int64_t> offset = std::nullopt);
// The same for an error that is not about the input's contents (memory, a request).
[[noreturn]] void fatal(const std::string& text);
[[noreturn]] void out_of_memory();
// The same line; the run goes on.
void error(messages& texts, const std::string& text);

}  // namespace tracksnip
