// The name that stands for standard input or output wherever a file is named, and how messages
// name it.
#pragma once

#include <string>
#include <string_view>

namespace tracksnip {

inline constexpr std::string_view standard_stream = "-";

inline bool is_standard_stream(std::string_view name) { return name == standard_stream; }

// An input as messages and listings name it.
inline std::string input_display_name(const std::string& name) {
  return is_standard_stream(name) ? "standard input" : name;
}

}  // namespace tracksnip
