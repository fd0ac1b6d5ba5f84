// The options of a cut as they are given, one by one under the command line's names, each value
// read as the command line reads it, then checked together: one bound for each end, -hop only
// with -every. The command line and the Python module both read their options through here.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tracksnip/tracksnip.h"

namespace tracksnip {

class option_reader {
 public:
  // Sets in o what the option name (one that takes a value) says with the text value; refuses
  // a value that is not the option's kind, or a name of no such option, with a bad_value.
  void read_value(options& o, const std::string& name, const std::string& value);
  // Checks the options read so far together and sets o's bounds from them; refuses a mistake
  // with a bad_value.
  void finish(options& o) const;

 private:
  // Each bound option's last value.
  struct given_bounds {
    std::optional<int32_t> from, to;
    std::optional<bound::seconds> fromsec, tosec;
    std::optional<float> frombeat, tobeat;
    std::optional<bound::bar> frombar, tobar;
    std::optional<std::string> frommarker, tomarker;
  };
  given_bounds bounds;
  std::vector<std::string> given;  // the names read, in the order given

  // One end's bound, from whichever option gave it.
  std::optional<bound> resolve(bool start) const;
  // Each end takes one bound; names are those of one end's options.
  void check_one_bound(const char* const (&names)[5]) const;
};

}  // namespace tracksnip
