// Work shared out over threads that all start at once: the caller's own and a few more; and the
// cores the process may run them on.
#pragma once

#include <sched.h>

#include <system_error>
#include <thread>
#include <vector>

namespace tracksnip {

// Runs work(t) for t from 0 to count - 1 at once, work(0) on the calling thread; fewer of them
// when a thread cannot start (work takes what is left). Returns when every one has returned.
template <class Work>
void run_on_threads(int count, Work work) {
  std::vector<std::thread> helpers;
  struct joined {
    std::vector<std::thread>& threads;
    ~joined() {
      for (std::thread& t : threads) t.join();
    }
  } wait_for_helpers{helpers};
  for (int t = 1; t < count; t++) {
    try {
      helpers.emplace_back(work, t);
    } catch (const std::system_error&) {
      break;
    }
  }
  work(0);
}

// The cores this process may run on (its affinity mask), at least 1.
inline int usable_cores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  int count = CPU_COUNT(&set);
  return count > 0 ? count : 1;
}

}  // namespace tracksnip
