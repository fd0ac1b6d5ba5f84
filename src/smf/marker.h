// A marker event (meta 0x06) as a survey or a listing gathers it: where it stands and its text.
#pragma once

#include <cstdint>
#include <string>

namespace tracksnip {

struct marker {
  int32_t tick;
  int track;         // from 1
  std::string text;  // the event's bytes
};

}  // namespace tracksnip
