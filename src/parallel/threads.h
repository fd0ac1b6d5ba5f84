// Work shared out over threads that all start at once: the caller's own and a few more.
#pragma once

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

}  // namespace tracksnip
