// The interval to copy, in ticks of the input; -1 leaves a bound unset.
#pragma once

#include <cstdint>

namespace tracksnip {

struct interval {
  int32_t start_tick = -1;
  int32_t end_tick = -1;
};

}  // namespace tracksnip
