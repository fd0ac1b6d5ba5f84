// Outputs that threads append to at once, each output's items in rank order: the turns of each
// output, and a thread's items that wait for theirs.
#pragma once

#include <atomic>
#include <climits>
#include <cstdint>
#include <deque>
#include <semaphore>
#include <vector>

#include "parallel/speed_limits.h"
#include "smf/trackbuf.h"

namespace tracksnip {

// Each output's turn: how many ranks have appended their item to it, so that the next rank may.
// A thread waits for a turn on a semaphore of its own, which the thread that passes the output on
// to exactly that turn releases, or a failure of a track before its own.
class output_turns {
 public:
  output_turns(int64_t outputs, int threads)
      : appended(static_cast<size_t>(outputs)), waiters(static_cast<size_t>(threads)) {}

  // Whether output k (from 1) waits for rank.
  bool came(int64_t k, int rank) const { return appended[static_cast<size_t>(k - 1)].load() == rank; }
  void pass(int64_t k) {
    int now = appended[static_cast<size_t>(k - 1)].fetch_add(1) + 1;
    for (waiter& w : waiters)
      if (w.output.load() == k && w.rank.load() == now) w.wake.release();
  }
  // Thread t waits for the turn of rank, track's rank, at output k; false when a track before it
  // failed.
  bool wait(int t, int64_t k, int rank, int track) {
    waiter& w = waiters[static_cast<size_t>(t)];
    w.rank.store(rank);
    w.output.store(k);  // from here on, the pass to rank releases the semaphore
    while (!came(k, rank) && !failed_before(track)) w.wake.acquire();
    w.output.store(0);
    return came(k, rank);
  }
  void fail(int track) {
    int first = first_failure.load();
    while (track < first && !first_failure.compare_exchange_weak(first, track)) {
    }
    for (waiter& w : waiters) w.wake.release();
  }
  bool failed_before(int track) const { return first_failure.load() < track; }

 private:
  struct waiter {
    std::atomic<int64_t> output{0};  // the output waited for, or 0
    std::atomic<int> rank{-1};
    std::counting_semaphore<> wake{0};  // a release may come more than once: each wakes a look at the turn
  };
  std::vector<std::atomic<int>> appended;
  std::vector<waiter> waiters;  // one for each thread
  std::atomic<int> first_failure{INT_MAX};
};

// A track that gave up waiting for its turn, since a track before it failed.
struct track_abandoned {};

// The chunks of a thread's tracks for the outputs of Sink (append(k, chunk), append_missing(k)),
// as a Base that takes them. A chunk whose turn has come is appended at once; the waiting ones,
// in track and output order, are appended as their turns come, whenever the thread appends, and
// are waited for while they hold more than the limits allow. A thread that ends (or fails) waits
// for the turns of all of its own, so that the tracks after them go on; giving up only on those
// after a track that failed.
template <class Sink, class Base>
class chunks_in_turn final : public Base {
 public:
  // For thread t.
  chunks_in_turn(Sink& s, output_turns& turns_of_outputs, int t) : sink(s), turns(turns_of_outputs), thread(t) {}

  // Track i, of the given rank among the tracks that are written (-1: not written).
  void begin(int i, int written_rank) {
    track = i;
    rank = written_rank;
  }
  void append(int64_t k, track_buffer& chunk) override {
    append_ready(false);
    if (waiting.empty() && turns.came(k, rank)) {
      sink.append(k, chunk);
      turns.pass(k);
      return;
    }
    waiting_chunk& c = queue(k);
    c.chunk.swap(chunk);
    waiting_bytes += c.chunk.length();
    append_ready(false);
  }
  void append_missing(int64_t k) override {
    queue(k).missing = true;
    append_ready(false);
  }
  // Appends what waits as the turns come; with all, waits for each, else only while what waits
  // is over the limits. Throws track_abandoned when a track before the one waited for failed.
  void append_ready(bool all) {
    const speed_limits& limits = current_speed_limits();
    while (!waiting.empty()) {
      waiting_chunk& c = waiting.front();
      if (!turns.came(c.output, c.rank)) {
        if (!all && waiting_bytes <= limits.waiting_bytes && waiting.size() <= limits.waiting_chunks) return;
        if (!turns.wait(thread, c.output, c.rank, c.track)) throw track_abandoned{};
      }
      if (c.missing)
        sink.append_missing(c.output);
      else
        sink.append(c.output, c.chunk);
      turns.pass(c.output);
      waiting_bytes -= c.chunk.length();
      waiting.pop_front();
    }
  }

 private:
  struct waiting_chunk {
    int64_t output = 0;
    int track = 0, rank = 0;
    bool missing = false;
    track_buffer chunk;
  };

  waiting_chunk& queue(int64_t k) {
    waiting_chunk& c = waiting.emplace_back();
    c.output = k;
    c.track = track;
    c.rank = rank;
    return c;
  }

  Sink& sink;
  output_turns& turns;
  std::deque<waiting_chunk> waiting;
  size_t waiting_bytes = 0;
  int thread;
  int track = 0;
  int rank = -1;
};

}  // namespace tracksnip
