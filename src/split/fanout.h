// Events handed to several filters at once: the event reader's consumer for a split, which reads
// a track into the filters of the pieces it is cut into. Between the times its owner marks,
// nearly every event, each filter just reads the event; at those times the owner's boundary()
// decides (begins or ends pieces, changes the filters) and whether the reading goes on.
//
// Over the times at which no mark is met and each filter only notes the time (its watched
// stretch), the fan-out notes the time itself. Most of a track is read by a pair: the set-up
// filter before its start and one piece inside its interval, both with their quick handlers;
// the fan-out then calls those two straight, and where both note the same sounding notes, only
// the set-up filter's table follows them and the piece takes a copy when the pair parts.
#pragma once

#include <array>
#include <cstdint>

#include "filter/copy_filter.h"
#include "smf/input.h"
#include "smf/msgbuf.h"

namespace tracksnip {

class filter_fanout {
 public:
  // Reads the rest of the track chunk that in has opened through the filters; the handlers of
  // the filter inline into this loop.
  void read_track(smf_input& in, message_buffer& msg);

  bool at(tick_count time) {
    if (in_stretch(time, quiet_low, quiet_count)) [[likely]] {
      timed[0]->Mf_currtime = time;
      timed[1]->Mf_currtime = time;
      return true;
    }
    return pass(time);
  }
  [[gnu::always_inline]] void chanmessage(int status, int c1, int c2) {
    if (paired) [[likely]] {
      auto s = static_cast<unsigned>(status), d1 = static_cast<unsigned>(c1), d2 = static_cast<unsigned>(c2);
      readers[0]->before_message(s, d1, d2);
      if (shared_notes)
        readers[1]->inside_unmarked(s, d1, d2);
      else
        readers[1]->inside_message(s, d1, d2);
      return;
    }
    for (int j = 0; j < reader_count; j++) readers[j]->chanmessage(status, c1, c2);
  }
  void metaevent(int type) {
    for (int j = 0; j < reader_count; j++) readers[j]->metaevent(type);
  }
  void sysex() {
    for (int j = 0; j < reader_count; j++) readers[j]->sysex();
  }

 protected:
  ~filter_fanout() = default;
  // Called for an event at or after next_mark, or after last_mark: the owner hands it on as it
  // sees fit and says whether the reading goes on.
  virtual bool boundary(tick_count time) = 0;

  std::array<copy_filter*, 3> readers{};  // the filters that read the events
  int reader_count = 0;
  tick_count next_mark = beyond_every_tick;  // from this time on something new begins
  tick_count last_mark = beyond_every_tick;  // after this time something ends

 private:
  // at() for a time outside the quiet stretch: the piece of a pair that shared its notes takes
  // them, then the marks, each filter's own at(), and the stretch and pair from there.
  bool pass(tick_count time);
  void part_pair();
  void watch_quiet();

  // The times, quiet_count of them from quiet_low on, at which no mark is met and the one or two
  // filters (timed) only note the time; a count of 0 holds none.
  tick_count quiet_low = 0;
  uint64_t quiet_count = 0;
  std::array<copy_filter*, 2> timed{};
  bool paired = false;        // readers[0] serves the times before its start, readers[1] those inside
  bool shared_notes = false;  // and readers[0]'s note table stands for both
};

}  // namespace tracksnip
