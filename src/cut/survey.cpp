// survey_tracks: every track through a consumer that keeps only times and markers; where the
// tracks are worth threads, their whole chunks on threads at once (parallel/track_threads.h).
#include "cut/survey.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "common/errors.h"
#include "parallel/speed_limits.h"
#include "parallel/track_threads.h"
#include "smf/event.h"

namespace tracksnip {

namespace {

struct marker_reader {
  const message_buffer& msg;
  file_survey& found;
  int track;
  tick_count now = 0;

  bool at(tick_count time) {
    now = time;
    return true;
  }
  void chanmessage(int, int, int) {}
  void metaevent(int type) {
    if (type == 0x06)
      found.markers.push_back({now, track, std::string(reinterpret_cast<const char*>(msg.data()), msg.size())});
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

// One thread's survey of the tracks it is handed, each into a survey of its own.
struct track_reader {
  std::vector<file_survey>& parts;
  smf_input& in;
  message_buffer& msg;

  int64_t read(int i) {
    if (!survey_stretch(in, msg, i, i + 1, parts[static_cast<size_t>(i)])) return -1;
    return in.position();
  }
  void failed(int) {}
  void finish() {}
};

}  // namespace

file_survey survey_tracks(smf_input& in, message_buffer& msg, int ntrks) {
  file_survey found;
  int64_t start = in.position();
  placed_tracks placed = place_tracks(in, ntrks, current_speed_limits().most_threads);
  int counted = 0;
  if (placed.threads > 0) {
    std::vector<file_survey> parts(static_cast<size_t>(placed.count()));
    std::vector<int64_t> ends = read_placed_tracks(in, placed, [&](int, smf_input& own, message_buffer& own_msg) {
      return track_reader{parts, own, own_msg};
    });
    counted = readings_that_count(placed, ends);
    for (int i = 0; i < counted; i++) {
      file_survey& part = parts[static_cast<size_t>(i)];
      found.length = std::max(found.length, part.length);
      found.markers.insert(found.markers.end(), std::make_move_iterator(part.markers.begin()),
                           std::make_move_iterator(part.markers.end()));
    }
    if (counted > 0) {
      int64_t after = ends[static_cast<size_t>(counted) - 1];
      if (!in.seek(after)) input_error("cannot go on after the tracks read on threads", after);
    }
  }
  survey_stretch(in, msg, counted, ntrks, found);  // one reading from there on
  std::stable_sort(found.markers.begin(), found.markers.end(),
                   [](const marker& a, const marker& b) { return a.tick < b.tick; });
  if (!in.seek(start)) input_error("cannot return to the first track", start);
  return found;
}

}  // namespace tracksnip
