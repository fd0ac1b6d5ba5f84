// The texts a run prints, collected in order: those meant for standard output and those for
// the error stream, and the warnings among the latter. When the MIDI output itself goes to
// standard output, the texts meant for it go to the error stream instead.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tracksnip {

struct messages {
  std::string out_text;
  std::string err_text;
  std::vector<std::string> warnings;  // each line warn gave, as printed without its line end
  bool out_to_err = false;
  // Where the texts meant for standard output go as they are said, in place of out_text: a
  // listing printed as it is written, which then is never held whole.
  std::function<void(std::string_view)> out_stream;

  void say(std::string_view text) {
    if (out_to_err)
      err_text += text;
    else if (out_stream)
      out_stream(text);
    else
      out_text += text;
  }
  // A warning, one line: the run goes on.
  void warn(const std::string& line) {
    warnings.push_back(line);
    err_text.append(line).append("\n");
  }
  // Appends the texts of other, in the order they were given.
  void append(const messages& other) {
    out_text += other.out_text;
    err_text += other.err_text;
    warnings.insert(warnings.end(), other.warnings.begin(), other.warnings.end());
  }
};

}  // namespace tracksnip
