// survey_tracks: every track through a consumer that keeps only times and markers.
#include "tempo/survey.h"

#include <algorithm>

#include "smf/errors.h"
#include "smf/event.h"

namespace tracksnip {

namespace {

// Reads the tracks in turn, keeping the latest time any of them reaches and the text of each
// marker event (meta 0x06). The consumer's time must be set before a meta event arrives, since a
// marker takes the time last set. The input then goes back to where it was.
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

}  // namespace

file_survey survey_tracks(smf_input& in, message_buffer& msg, int ntrks, int& current_track) {
  file_survey found;
  int64_t start = in.position();
  for (int i = 0; i < ntrks; i++) {
    // Set before the chunk is opened, so the caller's variable already names this track if reading
    // it fails.
    current_track = i + 1;
    if (!in.open_chunk("MTrk")) break;
    marker_reader reader{msg, found, i + 1};
    found.length = std::max(found.length, read_events(in, msg, reader));
    in.ignore_rest_of_track();
  }
  // Stable, so markers at one tick stay in track order.
  std::stable_sort(found.markers.begin(), found.markers.end(),
                   [](const marker& a, const marker& b) { return a.tick < b.tick; });
  if (!in.seek(start)) mferror("cannot return to the first track");
  return found;
}

}  // namespace tracksnip
