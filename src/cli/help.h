// The command line's own texts: the version, the short usage that -h and a line without files
// print, and the whole help of --help.
#pragma once

#include <string>

namespace tracksnip {

extern const char version_text[];
std::string usage_text();
std::string help_text();

}  // namespace tracksnip
