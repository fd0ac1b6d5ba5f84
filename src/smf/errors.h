// The error reports of the reader and writer.
#pragma once

#include <string>

// Prints "Error: <text>" on the error stream and ends the run with status 1.
[[noreturn]] void mferror(const std::string& text);
// Prints the same line and lets the run go on.
void error(const std::string& text);
// The warning for a track chunk that the end of the input cuts short; the copy goes on.
void warn_short_chunk();
