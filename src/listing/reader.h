// Reading a MIDI file for its listing: the header, the first track's maps, then each track
// once with the event reader.
#pragma once

#include "common/tick_count.h"
#include "listing/listing.h"
#include "smf/input.h"
#include "smf/msgbuf.h"

namespace tracksnip {

// What else reads a track's channel messages while the listing reads it: the piano roll, which
// draws the notes from the same reading.
class track_watcher {
 public:
  virtual ~track_watcher() = default;
  virtual void chanmessage(tick_count tick, int status, int c1, int c2) = 0;
};
class listing_watcher {
 public:
  virtual ~listing_watcher() = default;
  // The watcher of track number (from 1), or none: asked afresh for each reading of the track
  // (a reading on a thread that does not count is read again), on the thread that reads it.
  virtual track_watcher* watch_track(int number) = 0;
};

// Reads the whole input. An input that is not a MIDI file ends the run as it ends a cut. A track
// that cannot be read to its end is listed as far as it was read, with the reason in its error
// and in the warnings, and the reading goes on at the next chunk where the input allows. A
// watcher, if given, sees every track's channel messages as they are read.
listing read_listing(smf_input& in, message_buffer& msg, listing_watcher* watcher = nullptr);

}  // namespace tracksnip
