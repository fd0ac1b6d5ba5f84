// Events handed to several filters at once: the event reader's consumer for a split, which reads
// a track into the filters of the pieces it is cut into. Between the times its owner marks,
// nearly every event, each filter just reads the event; at those times the owner's boundary()
// decides (begins or ends pieces, changes the filters) and whether the reading goes on.
#pragma once

#include <array>
#include <climits>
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

  bool at(int32_t time) {
    if (time >= next_mark || time > last_mark) [[unlikely]]
      return boundary(time);
    for (int j = 0; j < reader_count; j++) readers[j]->at(time);
    return true;
  }
  [[gnu::always_inline]] void chanmessage(int status, int c1, int c2) {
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
  virtual bool boundary(int32_t time) = 0;

  std::array<copy_filter*, 3> readers{};  // the filters that read the events
  int reader_count = 0;
  int32_t next_mark = INT32_MAX;  // from this time on something new begins
  int32_t last_mark = INT32_MAX;  // after this time something ends
};

}  // namespace tracksnip
