// -trim's look-ahead: a consumer of the event reader that finds, over the tracks it is given,
// where the sound of the selected channels begins and ends inside an interval: the first note
// struck at or after the start (and before the end, where no note starts), and the last time a
// sounding note stops. A note still sounding where the copy cuts a track stops at the end
// bound, and one still sounding at a track's end stops at its last event, as the copy switches
// it off there.
#pragma once

#include <array>
#include <cstdint>

#include "common/interval.h"
#include "filter/note_table.h"
#include "smf/input.h"
#include "smf/msgbuf.h"

namespace tracksnip {

class note_span {
 public:
  note_span(const interval& bounds, const std::array<bool, 16>& channels);

  // Reads the track chunk that in has opened, up to the first event past the end bound.
  void read_track(smf_input& in, message_buffer& msg);
  // The interval from the first note struck to the last stop; without a note struck inside it,
  // the interval as given, and without a stop after that note, the end as given.
  interval trimmed() const { return trimmed(given, result()); }

  // For a split, which reads each track once for all its pieces. A track starts with no note
  // sounding; it ends at reached, the time of the first event past the end bound or of the
  // track's last event.
  void start_track() { sounding.clear(); }
  void end_track(tick_count reached);
  // The span goes on for another interval, which no event read so far reaches.
  void follow(const interval& bounds);
  // What the tracks read so far found: taken from one span, given to another that goes on
  // with the same piece in the next track.
  struct found {
    tick_count first = -1, last_stop = -1;
  };
  found result() const { return {first, last_stop}; }
  // The interval given as trimmed() narrows it with what the span found.
  static interval trimmed(const interval& given, found span);
  // A note is sounding.
  bool sounds() const { return !sounding.empty(); }
  void resume(found earlier) {
    first = earlier.first;
    last_stop = earlier.last_stop;
  }

  // The event reader's consumer interface.
  bool at(tick_count time) {
    now = time;
    return !past_end(time);
  }
  void chanmessage(int status, int c1, int c2);
  void metaevent(int) {}
  void sysex() {}

 private:
  bool past_end(tick_count time) const { return given.end_tick > 0 && time > given.end_tick; }
  void stop(tick_count time) {
    if (time > last_stop) last_stop = time;
  }

  interval given;
  tick_count start;  // the start bound, 0 when it is unset
  const std::array<bool, 16>& selected;
  note_table sounding;
  tick_count now = 0;
  tick_count first = -1;      // the first note struck at or after the start, -1 for none yet
  tick_count last_stop = -1;  // the last time a note stopped
};

}  // namespace tracksnip
