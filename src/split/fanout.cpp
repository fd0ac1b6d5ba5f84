// The split's event loop, with the channel-message handlers inlined into it, and the fan-out's
// look at the marks, the quiet stretch and the pair.
#include "split/fanout.h"

#include <algorithm>

#include "filter/channel.h"
#include "smf/event.h"

namespace tracksnip {

void filter_fanout::read_track(smf_input& in, message_buffer& msg) {
  watch_quiet();
  read_events(in, msg, *this);
  part_pair();
}

bool filter_fanout::pass(tick_count time) {
  part_pair();
  bool goes_on = true;
  if (time >= next_mark || time > last_mark) [[unlikely]]
    goes_on = boundary(time);
  else
    for (int j = 0; j < reader_count; j++) readers[j]->at(time);
  watch_quiet();
  return goes_on;
}

void filter_fanout::part_pair() {
  if (shared_notes) readers[1]->notechan = readers[0]->notechan;
  shared_notes = false;
}

// The note tables are compared only for a pair with a quiet stretch ahead, where the sharing
// pays; an event outside the stretch parts the pair again.
void filter_fanout::watch_quiet() {
  using handlers = copy_filter::handlers;
  paired = reader_count == 2 && readers[0]->quick_handlers() == handlers::before &&
           readers[1]->quick_handlers() == handlers::inside;
  quiet_count = 0;
  if (reader_count < 1 || reader_count > 2) return;
  tick_count low = -beyond_every_tick, high = std::min(next_mark - 1, last_mark);
  for (int j = 0; j < reader_count; j++) {
    low = std::max(low, readers[j]->watched_low());
    high = std::min(high, readers[j]->watched_high());
  }
  if (low > high) return;
  quiet_low = low;
  quiet_count = stretch_count(low, high);
  timed = {readers[0], readers[reader_count - 1]};
  shared_notes = paired && readers[1]->notes_follow(*readers[0]);
}

}  // namespace tracksnip
