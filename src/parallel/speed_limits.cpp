// The limits in force, read once from the environment.
#include "parallel/speed_limits.h"

#include <cerrno>
#include <cstdlib>

namespace tracksnip {

// Keeps one set of limits for the process, built from the environment at first use, then read or
// replaced through the same reference. A value that is not a plain decimal number in range leaves
// both defaults as they are.
static speed_limits from_environment() {
  speed_limits limits;
  const char* text = std::getenv("TRACKSNIP_THREADS_FROM");
  // strtoll would also take leading blanks or a sign.
  if (text == nullptr || *text < '0' || *text > '9') return limits;
  char* end = nullptr;
  errno = 0;
  long long bytes = std::strtoll(text, &end, 10);
  if (errno != 0 || *end != '\0') return limits;
  limits.tracks_from = bytes;
  limits.track_average_from = bytes / 64;
  return limits;
}

static speed_limits& limits_in_force() {
  static speed_limits limits = from_environment();
  return limits;
}

const speed_limits& current_speed_limits() { return limits_in_force(); }

void set_speed_limits(const speed_limits& limits) { limits_in_force() = limits; }

}  // namespace tracksnip
