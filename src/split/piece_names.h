// The file names of a split's pieces: the output name given, with its one %d or %0Nd (N from 1
// to 9) replaced by the piece number, padded with zeros to N digits, and each %% by a %.
#pragma once

#include <cstdint>
#include <string>

namespace tracksnip {

class piece_names {
 public:
  // Fatal for "-" and for a name without exactly one placeholder or with any other %.
  explicit piece_names(const std::string& pattern);
  // The name of piece number (from 1).
  std::string name(int64_t number) const;

 private:
  std::string before, after;  // the name around the placeholder
  size_t width = 0;           // the digits the number is padded to
};

}  // namespace tracksnip
