// The tracks of a split read on threads: the plan, each piece's turns, a thread's chunks that
// wait for theirs, and the outcome of every track taken in track order.
#include "split/split_threads.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <deque>
#include <optional>
#include <semaphore>
#include <thread>

#include "parallel/threads.h"


namespace tracksnip {

namespace {

// At most this many threads read the tracks; the bytes of chunks that may wait for their turn on
// each thread (a single larger chunk may wait alone).
constexpr int most_threads = 8;
constexpr size_t waiting_limit = size_t{64} << 10;

// Each piece's turn: how many written tracks have appended their chunk to it, so that the next
// written track may. A thread waits for a turn on a semaphore of its own, which the thread that
// passes the piece on to exactly that turn releases, or a failure of a track before its own.
class piece_turns {
 public:
  piece_turns(int64_t count, int threads) : appended(static_cast<size_t>(count)), waiters(static_cast<size_t>(threads)) {}

  bool came(int64_t k, int rank) const { return appended[static_cast<size_t>(k - 1)].load() == rank; }
  void pass(int64_t k) {
    int now = appended[static_cast<size_t>(k - 1)].fetch_add(1) + 1;
    for (waiter& w : waiters)
      if (w.piece.load() == k && w.rank.load() == now) w.wake.release();
  }
  // Thread t waits for the turn of rank, track's rank, at piece k; false when a track before
  // it failed.
  bool wait(int t, int64_t k, int rank, int track) {
    waiter& w = waiters[static_cast<size_t>(t)];
    w.rank.store(rank);
    w.piece.store(k);  // from here on, the pass to rank releases the semaphore
    while (!came(k, rank) && !failed_before(track)) w.wake.acquire();
    w.piece.store(0);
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
    std::atomic<int64_t> piece{0};  // the piece waited for, or 0
    std::atomic<int> rank{-1};
    std::counting_semaphore<> wake{0};  // a release may come more than once: each wakes a look at the turn
  };
  std::vector<std::atomic<int>> appended;
  std::vector<waiter> waiters;  // one for each thread
  std::atomic<int> first_failure{INT_MAX};
};

// A track that gave up waiting for its turn, since a track before it failed.
struct track_abandoned {};

// The chunks of a thread's tracks that wait for their turn, in track and piece order. A chunk
// whose turn has come is appended at once; the waiting ones are appended as their turns come,
// whenever the thread appends, and are waited for while they hold more than the limit. A thread
// that ends (or fails) waits for the turns of all of its own, so that the tracks after them go
// on; giving up only on those after a track that failed.
class chunks_in_turn final : public piece_chunks {
 public:
  // For thread t.
  chunks_in_turn(piece_files& f, piece_turns& turns_of_pieces, int t) : files(f), turns(turns_of_pieces), thread(t) {}

  // Track i, the written track of the given rank (from 0), or -1 when it is not written.
  void begin(int i, int written_rank) {
    track = i;
    rank = written_rank;
  }
  void append(int64_t k, track_buffer& chunk) override {
    append_ready(false);
    if (waiting.empty() && turns.came(k, rank)) {
      files.append(k, chunk);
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
  // is over the limit. Throws track_abandoned when a track before the one waited for failed.
  void append_ready(bool all) {
    while (!waiting.empty()) {
      waiting_chunk& c = waiting.front();
      if (!turns.came(c.piece, c.rank)) {
        if (!all && waiting_bytes <= waiting_limit && waiting.size() <= most_waiting) return;
        if (!turns.wait(thread, c.piece, c.rank, c.track)) throw track_abandoned{};
      }
      if (c.missing)
        files.append_missing(c.piece);
      else
        files.append(c.piece, c.chunk);
      turns.pass(c.piece);
      waiting_bytes -= c.chunk.length();
      waiting.pop_front();
    }
  }

 private:
  struct waiting_chunk {
    int64_t piece = 0;
    int track = 0, rank = 0;
    bool missing = false;
    track_buffer chunk;
  };
  static constexpr size_t most_waiting = 4096;  // chunks, for tracks of a few bytes each

  waiting_chunk& queue(int64_t k) {
    waiting_chunk& c = waiting.emplace_back();
    c.piece = k;
    c.track = track;
    c.rank = rank;
    return c;
  }

  piece_files& files;
  piece_turns& turns;
  std::deque<waiting_chunk> waiting;
  size_t waiting_bytes = 0;
  int thread;
  int track = 0;
  int rank = -1;
};

// What reading a track came to.
struct track_outcome {
  messages texts;  // its warnings
  bool read = false;  // read to its end, with the input then at end
  int64_t end = 0;
};

// What the threads share: the run, read only, the next track to take, each piece's turns and
// each track's outcome.
struct track_split {
  const run_context& run;
  const piece_plan& plan;
  const track_threads& placed;
  piece_files& files;
  std::vector<int> ranks;  // each track's rank among the written ones, or -1
  piece_turns turns;
  std::atomic<size_t> next_run{0};
  std::vector<track_outcome> outcomes;

  track_split(const run_context& r, const piece_plan& p, const track_threads& t, piece_files& f)
      : run(r), plan(p), placed(t), files(f), turns(p.count, t.threads), outcomes(static_cast<size_t>(r.header.ntrks)) {
    int written = 0;
    for (int i = 0; i < run.header.ntrks; i++)
      ranks.push_back((i == 0 && run.keeps_tempo_track()) || run.track_selected(i) ? written++ : -1);
  }

  // One thread's work: the next run of tracks not taken, until there is none or a track before
  // it failed; then the chunks of its tracks that still wait for their turns.
  void read_tracks(int thread) {
    chunks_in_turn chunks(files, turns, thread);
    take_tracks(chunks);
    try {
      chunks.append_ready(true);
    } catch (const track_abandoned&) {
      // they follow a track that failed
    }
  }
  void take_tracks(chunks_in_turn& chunks) {
    smf_input in;
    message_buffer msg;
    std::optional<splitter> split;
    for (size_t r = next_run++; r + 1 < placed.runs.size(); r = next_run++) {
      for (int i = placed.runs[r]; i < placed.runs[r + 1]; i++) {
        if (turns.failed_before(i)) return;
        track_outcome& outcome = outcomes[static_cast<size_t>(i)];
        try {
          if (!split) {
            in.attach_file(run.in.file(), run.in.total_size());
            split.emplace(run, plan, in, msg);
          }
          in.seek(placed.starts[static_cast<size_t>(i)]);
          chunks.begin(i, ranks[static_cast<size_t>(i)]);
          split->split_track(i, outcome.texts, chunks);
          outcome.end = in.position();
          outcome.read = true;
        } catch (const track_abandoned&) {
          return;
        } catch (...) {
          turns.fail(i);  // the tracks after it wait no longer; one reading meets the error
          return;         // the splitter stopped in the middle of the track
        }
      }
    }
  }
};

}  // namespace

track_threads plan_track_threads(const run_context& run, const piece_plan& plan) {
  track_threads placed;
  int ntrks = run.header.ntrks;
  if (!tracks_worth_threads(run.in, ntrks) || !piece_files::stay_open(plan.count)) return placed;
  placed.starts = track_chunk_offsets(run.in, ntrks);
  if (static_cast<int>(placed.starts.size()) <= ntrks) return placed;
  // Runs of about a quarter of a thread's share of the bytes, or single tracks larger than that,
  // so that tracks of a few bytes are not handed from thread to thread one by one.
  int most = static_cast<int>(std::min(std::thread::hardware_concurrency(), unsigned{most_threads}));
  int64_t share = std::max<int64_t>((placed.starts.back() - placed.starts.front()) / (4 * most), 1);
  for (int i = 0; i < ntrks; i++)
    if (placed.runs.empty() || placed.starts[static_cast<size_t>(i)] - placed.starts[static_cast<size_t>(placed.runs.back())] >= share)
      placed.runs.push_back(i);
  placed.runs.push_back(ntrks);
  if (placed.runs.size() > 2) placed.threads = std::min(most, static_cast<int>(placed.runs.size()) - 1);
  return placed;
}

bool split_tracks_on_threads(run_context& run, const piece_plan& plan, const track_threads& placed,
                             piece_files& files) {
  track_split split(run, plan, placed, files);
  run_on_threads(placed.threads, [&](int thread) { split.read_tracks(thread); });
  // The outcomes in track order: each track must have begun where the one before it ended, and
  // have been read to its end. An error is left to one reading to meet, since where a channel
  // handler's error stands depends on where the input's windows began.
  int64_t at = placed.starts.front();
  for (int i = 0; i < run.header.ntrks; i++) {
    const track_outcome& outcome = split.outcomes[static_cast<size_t>(i)];
    if (placed.starts[static_cast<size_t>(i)] != at || !outcome.read) return false;
    at = outcome.end;
  }
  for (const track_outcome& outcome : split.outcomes) run.texts.append(outcome.texts);
  return true;
}

}  // namespace tracksnip
