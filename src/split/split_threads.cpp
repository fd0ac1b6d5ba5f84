// The tracks of a split read on threads: each track's rank among the written ones, its pieces'
// chunks handed over in turn, and its warnings taken in track order.
#include "split/split_threads.h"

#include <vector>

#include "parallel/speed_limits.h"
#include "parallel/turns.h"

namespace tracksnip {

namespace {

using turn_chunks = chunks_in_turn<piece_chunks, piece_chunks>;

// What the threads share: the run, read only, each piece's turns and each track's warnings.
struct track_split {
  const run_context& run;
  const piece_plan& plan;
  piece_chunks& files;
  std::vector<int> ranks;  // each track's rank among the written ones, or -1
  output_turns turns;
  std::vector<messages> texts;

  track_split(const run_context& r, const piece_plan& p, int threads, piece_chunks& f)
      : run(r), plan(p), files(f), turns(p.count, threads), texts(static_cast<size_t>(r.header.ntrks)) {
    int written = 0;
    for (int i = 0; i < run.header.ntrks; i++)
      ranks.push_back((i == 0 && run.keeps_tempo_track()) || run.track_selected(i) ? written++ : -1);
  }
};

// One thread's splitter and its chunks waiting for their turns.
class track_splitter {
 public:
  track_splitter(track_split& s, int thread, smf_input& input, message_buffer& msg)
      : shared(s), in(input), chunks(s.files, s.turns, thread), split(s.run, s.plan, input, msg) {}

  int64_t read(int i) {
    chunks.begin(i, shared.ranks[static_cast<size_t>(i)]);
    split.split_track(i, shared.texts[static_cast<size_t>(i)], chunks);
    return in.position();
  }
  // The tracks after it wait no longer; one reading meets the error.
  void failed(int i) { shared.turns.fail(i); }
  void finish() {
    try {
      chunks.append_ready(true);
    } catch (const track_abandoned&) {
      // they follow a track that failed
    }
  }

 private:
  track_split& shared;
  smf_input& in;
  turn_chunks chunks;
  splitter split;
};

}  // namespace

placed_tracks plan_track_threads(const run_context& run, bool at_once) {
  int ntrks = run.header.ntrks;
  if (!at_once) return {};
  placed_tracks placed = place_tracks(run.in, ntrks, current_speed_limits().most_threads);
  if (placed.count() < ntrks) placed.threads = 0;
  return placed;
}

bool split_tracks_on_threads(run_context& run, const piece_plan& plan, const placed_tracks& placed,
                             piece_chunks& files) {
  track_split split(run, plan, placed.threads, files);
  std::vector<int64_t> ends = read_placed_tracks(run.in, placed, [&](int thread, smf_input& in, message_buffer& msg) {
    return track_splitter(split, thread, in, msg);
  });
  if (readings_that_count(placed, ends) < run.header.ntrks) return false;
  for (const messages& texts : split.texts) run.texts.append(texts);
  return true;
}

}  // namespace tracksnip
