// survey_tracks: every track through a consumer that keeps only times and markers. A large file
// is surveyed in stretches of consecutive tracks at once, each on a thread of its own from where
// the chunk headers put its first chunk; a stretch counts only when the reading before it ended
// exactly there, as it does unless an event runs past the end of its chunk.
#include "cut/survey.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "smf/event.h"

namespace tracksnip {

namespace {

struct marker_reader {
  const message_buffer& msg;
  file_survey& found;
  int track;
  int32_t now = 0;

  bool at(int32_t time) {
    now = time;
    return true;
  }
  void chanmessage(int, int, int) {}
  void metaevent(int type) {
    if (type == 0x06)
      found.markers.push_back({now, track, std::string(reinterpret_cast<const char*>(msg.msg()), msg.msgleng())});
  }
  void sysex() {}
};

// Reads tracks first to last - 1 (from 0) from the input's position into found; false when the
// input ends before a chunk's tag, where the survey ends.
bool survey_stretch(smf_input& in, message_buffer& msg, int first, int last, file_survey& found) {
  for (int i = first; i < last; i++) {
    bool opened = reading_track(in, i + 1, [&] {
      if (!in.open_chunk("MTrk")) return false;
      marker_reader reader{msg, found, i + 1};
      found.length = std::max(found.length, read_events(in, msg, reader));
      in.ignore_rest_of_track();
      return true;
    });
    if (!opened) return false;
  }
  return true;
}

// A stretch this long is worth a thread; at most this many threads share a survey. Tracks
// shorter on average than worth_walking are not worth reading each chunk header for.
constexpr int64_t stretch_from = int64_t{1} << 20;
constexpr unsigned most_stretches = 8;
constexpr int64_t worth_walking = int64_t{64} << 10;

// One stretch of tracks, surveyed on its thread with an input of its own.
struct stretch {
  int first = 0, last = 0;  // tracks first to last - 1 (from 0)
  int64_t from = 0;         // where the first one's tag stands
  file_survey found;
  bool ran = false;         // its thread started
  bool whole = false;       // every track was read, and the input then stood at reached
  int64_t reached = 0;
  std::exception_ptr failure;  // the error that ended the reading
  std::thread worker;

  void survey(int fd, int64_t size, const std::atomic<bool>& stop) {
    smf_input in;
    message_buffer msg;
    try {
      in.attach_file(fd, size);
      if (!in.seek(from)) return;
      for (int i = first; i < last; i++) {
        if (stop) return;
        if (!survey_stretch(in, msg, i, i + 1, found)) {
          reached = -1;  // the input ended: so does the survey
          return;
        }
      }
      whole = true;
      reached = in.position();
    } catch (...) {
      failure = std::current_exception();
    }
  }
};

// The stretches after the first, which the run's own input reads; stopped and waited for when
// the survey ends, however it ends.
class stretches {
 public:
  stretches(const smf_input& in, int ntrks) {
    int64_t left = in.total_size() - in.position();
    if (in.file() < 0 || left < 2 * stretch_from || left / std::max(ntrks, 1) < worth_walking ||
        std::thread::hardware_concurrency() < 2)
      return;  // read as one stretch, as memory always is
    std::vector<int64_t> offsets = track_chunk_offsets(in, ntrks);
    int64_t bytes = offsets.back() - offsets.front();
    int64_t count = std::min({static_cast<int64_t>(std::thread::hardware_concurrency()),
                              static_cast<int64_t>(most_stretches), bytes / stretch_from});
    int first = 0;
    for (int64_t g = 1; g < count; g++) {
      int64_t target = offsets.front() + bytes * g / count;
      auto at = std::lower_bound(offsets.begin() + first + 1, offsets.end(), target);
      if (at >= offsets.end() - 1) break;  // the last offset stands after the last whole chunk
      first = static_cast<int>(at - offsets.begin());
      if (!parts.empty()) parts.back().last = first;
      parts.emplace_back();
      parts.back().first = first;
      parts.back().last = ntrks;
      parts.back().from = *at;
    }
    for (stretch& s : parts) {
      try {
        s.worker = std::thread(&stretch::survey, &s, in.file(), in.total_size(), std::cref(stop));
        s.ran = true;
      } catch (const std::system_error&) {
        break;  // no thread: the run's input reads on from the stretch before
      }
    }
  }
  stretches(const stretches&) = delete;
  stretches& operator=(const stretches&) = delete;
  ~stretches() {
    stop = true;
    for (stretch& s : parts)
      if (s.worker.joinable()) s.worker.join();
  }

  // The first track of the stretches, or ntrks when there are none.
  int first_track(int ntrks) const { return parts.empty() ? ntrks : parts.front().first; }
  size_t size() const { return parts.size(); }
  // Stretch j, once its thread has ended.
  stretch& finished(size_t j) {
    stretch& s = parts[j];
    if (s.worker.joinable()) s.worker.join();
    return s;
  }

 private:
  std::vector<stretch> parts;
  std::atomic<bool> stop{false};
};

// Takes in what a stretch found after the reading before it; false when the survey ends with it.
bool take_stretch(stretch& s, file_survey& found) {
  if (s.failure) std::rethrow_exception(s.failure);
  found.length = std::max(found.length, s.found.length);
  found.markers.insert(found.markers.end(), std::make_move_iterator(s.found.markers.begin()),
                       std::make_move_iterator(s.found.markers.end()));
  return s.whole;
}

}  // namespace

file_survey survey_tracks(smf_input& in, message_buffer& msg, int ntrks) {
  file_survey found;
  int64_t start = in.position();
  {
    stretches ahead(in, ntrks);
    bool more = survey_stretch(in, msg, 0, ahead.first_track(ntrks), found);
    int64_t at = in.position();  // where the reading so far ended
    for (size_t j = 0; more && j < ahead.size(); j++) {
      stretch& s = ahead.finished(j);
      if (!s.ran || s.from != at) {  // read on from there, as one reading would
        if (!in.seek(at)) mferror("cannot return to the first track", at);
        survey_stretch(in, msg, s.first, ntrks, found);
        break;
      }
      more = take_stretch(s, found);
      at = s.reached;
    }
  }
  std::stable_sort(found.markers.begin(), found.markers.end(),
                   [](const marker& a, const marker& b) { return a.tick < b.tick; });
  if (!in.seek(start)) mferror("cannot return to the first track", start);
  return found;
}

}  // namespace tracksnip
