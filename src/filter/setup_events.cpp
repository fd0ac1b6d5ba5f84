// The compaction of the set-up events: the bytes between withdrawn events move down over them.
#include "filter/setup_events.h"

#include <cstring>

namespace tracksnip {

void setup_events::compact(track_buffer& track) {
  unsigned char* data = track.data();
  size_t removed = 0;  // bytes taken out so far
  size_t from = 0;     // where the bytes still to move down begin
  for (const entry& e : list) {
    if (!e.withdrawn) continue;
    if (removed > 0) std::memmove(data + from - removed, data + from, e.begin - from);
    removed += e.length;
    from = e.begin + e.length;
  }
  if (removed > 0) {
    std::memmove(data + from - removed, data + from, track.length() - from);
    track.commit(data + track.length() - removed);
  }
  list.clear();
}

}  // namespace tracksnip
