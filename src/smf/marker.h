// A marker event (meta 0x06) as a survey or a listing gathers it: where it stands and its text.
#pragma once

#include <string>

#include "common/tick_count.h"

namespace tracksnip {

struct marker {
  tick_count tick;
  int track;         // from 1
  std::string text;  // the event's bytes
};

}  // namespace tracksnip
