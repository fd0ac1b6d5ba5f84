// The texts a run prints, collected in order: those meant for standard output and those for
// the error stream. When the MIDI output itself goes to standard output, the texts meant for
// it go to the error stream instead.
#pragma once

#include <string>

namespace tracksnip {

struct messages {
  std::string out_text;
  std::string err_text;
  bool out_to_err = false;

  void say(const std::string& text) { (out_to_err ? err_text : out_text) += text; }
  void warn(const std::string& text) { err_text += text; }
  // Appends the texts of other, in the order they were given.
  void append(const messages& other) {
    out_text += other.out_text;
    err_text += other.err_text;
  }
};

}  // namespace tracksnip
