// The events written at output time 0 that a later event may still withdraw: where each lies in
// the track buffer, and the compaction that removes the withdrawn ones in one pass. Every such
// event stands at delta 0 with its own status byte, as does everything written after it until
// the compaction, so taking one out changes no other event's time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "smf/trackbuf.h"

namespace tracksnip {

class setup_events {
 public:
  using id = uint32_t;
  static constexpr id none = UINT32_MAX;

  // Records the event the track buffer holds from offset begin to its end; returns its id.
  id keep(const track_buffer& track, size_t begin) {
    list.push_back({begin, track.length() - begin, false});
    return static_cast<id>(list.size() - 1);
  }
  // Marks an event for removal; none is ignored.
  void withdraw(id which) {
    if (which != none) list[which].withdrawn = true;
  }
  // Removes the withdrawn events' bytes from the track buffer and forgets every event.
  void compact(track_buffer& track);

 private:
  struct entry {
    size_t begin, length;
    bool withdrawn;
  };
  std::vector<entry> list;  // in the order written, so by increasing offset
};

}  // namespace tracksnip
