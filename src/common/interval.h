// The interval to copy, in ticks of the input; -1 leaves a bound unset.
#pragma once

#include "common/tick_count.h"

namespace tracksnip {

struct interval {
  tick_count start_tick = -1;
  tick_count end_tick = -1;
};

}  // namespace tracksnip
