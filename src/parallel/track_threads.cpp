// The placing of the tracks by their chunk headers, and the rule for when their readings count.
#include "parallel/track_threads.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "parallel/speed_limits.h"

namespace tracksnip {

// Decides whether tracks are worth threads, places them by hopping from chunk header to chunk
// header, and groups them into runs. After the threads have read them, readings_that_count follows
// the ends from the first track on and tells how many readings stand.
int64_t track_chunk_end(int fd, int64_t at, int64_t input_end) {
  unsigned char head[8];
  if (input_end - at < 8) return -1;
  size_t done = 0;
  while (done < sizeof head) {
    ssize_t got = pread(fd, head + done, sizeof head - done, static_cast<off_t>(at + static_cast<int64_t>(done)));
    if (got < 0 && errno == EINTR) continue;
    // An end of file here means the file is shorter than input_end says.
    if (got <= 0) return -1;
    done += static_cast<size_t>(got);
  }
  if (std::memcmp(head, "MTrk", 4) != 0) return -1;
  int64_t end = at + 8 + to32bit(head[4], head[5], head[6], head[7]);
  return end <= input_end ? end : -1;
}

static bool worth_threads(const smf_input& in, int ntrks) {
  const speed_limits& limits = current_speed_limits();
  int64_t left = in.total_size() - in.position();
  return in.file() >= 0 && ntrks >= 2 && left >= limits.tracks_from && left / ntrks >= limits.track_average_from &&
         usable_cores() >= 2;
}

placed_tracks place_tracks(const smf_input& in, int ntrks, int most) {
  placed_tracks placed;
  if (!worth_threads(in, ntrks)) return placed;
  placed.places.push_back(in.position());
  for (int i = 0; i < ntrks; i++) {
    int64_t next = track_chunk_end(in.file(), placed.places.back(), in.total_size());
    if (next < 0) break;
    placed.places.push_back(next);
  }
  int count = placed.count();
  int threads = std::min(usable_cores(), std::max(most, 1));
  int64_t share = std::max<int64_t>((placed.places.back() - placed.places.front()) / (4 * threads), 1);
  for (int i = 0; i < count; i++)
    if (placed.runs.empty() ||
        placed.places[static_cast<size_t>(i)] - placed.places[static_cast<size_t>(placed.runs.back())] >= share)
      placed.runs.push_back(i);
  placed.runs.push_back(count);
  if (count >= 2 && placed.runs.size() > 2)
    placed.threads = std::min(threads, static_cast<int>(placed.runs.size()) - 1);
  return placed;
}

int readings_that_count(const placed_tracks& placed, const std::vector<int64_t>& ends) {
  int64_t at = placed.places.empty() ? 0 : placed.places.front();
  int i = 0;
  // With places 100, 200, 300 and ends 200, 310, 400, two readings count: the second ended at 310,
  // so the third began at the wrong place.
  for (; i < placed.count() && placed.places[static_cast<size_t>(i)] == at && ends[static_cast<size_t>(i)] >= 0; i++)
    at = ends[static_cast<size_t>(i)];
  return i;
}

}  // namespace tracksnip
