// Work shared out over threads that all start at once: the caller's own and a few more, which
// take no signals; and the cores the process may run them on.
#pragma once

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <system_error>
#include <thread>
#include <vector>

namespace tracksnip {

// While it lives, the calling thread takes no signal, and a thread it starts inherits that:
// the helpers never take one, so that a signal meant for the process reaches the thread that
// started them, which changes the outputs' list of temporary files only with its signals held.
class signals_held_for_helpers {
 public:
  signals_held_for_helpers() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
  }
  signals_held_for_helpers(const signals_held_for_helpers&) = delete;
  signals_held_for_helpers& operator=(const signals_held_for_helpers&) = delete;
  ~signals_held_for_helpers() { pthread_sigmask(SIG_SETMASK, &before, nullptr); }

 private:
  sigset_t before;
};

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
  {
    signals_held_for_helpers held;
    for (int t = 1; t < count; t++) {
      try {
        helpers.emplace_back(work, t);
      } catch (const std::system_error&) {
        break;
      }
    }
  }
  work(0);
}

// The cores this process may run on (on Linux its affinity mask, elsewhere the machine's), at
// least 1.
inline int usable_cores() {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  int count = CPU_COUNT(&set);
#else
  int count = static_cast<int>(std::thread::hardware_concurrency());
#endif
  return count > 0 ? count : 1;
}

}  // namespace tracksnip
