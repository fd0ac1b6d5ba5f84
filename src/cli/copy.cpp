// mfwrite with its two paths: the verbatim copy moves a chunk's bytes unparsed; the filtered
// copy parses the events through the filter and closes the track with note-offs, the filler
// pair where due, and one end-of-track event.
#include "cli/copy.h"

#include <string>

#include "common/state.h"
#include "common/wrap.h"
#include "filter/meta.h"
#include "filter/notes.h"
#include "smf/chunkcopy.h"
#include "smf/errors.h"
#include "smf/input.h"
#include "smf/output.h"
#include "smf/parser.h"
#include "smf/trackbuf.h"
#include "tempo/window.h"

// Copies the tracks in input order, with one path chosen for the whole run: chunks passed on
// unparsed, or each track filtered and then written. The state is global, and mfwrite sets
// nochanmsg before each track because the filtered path tests it. Selection decides only the
// writing, so a track left out still goes through its path.
bool track_selected(int i) { return i < 32 ? tocopy[i] != 0 : !trkflag; }

void write_missing_track(int i, bool selected, FILE* out) {
  error("track " + std::to_string(i + 1) + " is missing from the input");
  if (selected) write_empty_track_chunk(out);
}

void append_rest_of_track() {
  int64_t want = Mf_toberead > 0 ? Mf_toberead : 0;
  while (want > 0) {
    if (trackdata_length == trackdata_size) grow_trackdata(1);
    // Fills the room left, then grows: with 10 bytes wanted and room for 4, it reads 4 and goes
    // round again. A short read ends the loop, and the warning below covers the missing bytes.
    size_t part = static_cast<size_t>(std::min<int64_t>(want, trackdata_size - trackdata_length));
    size_t got = read_block(trackdata + trackdata_length, part);
    trackdata_length += got;
    want -= static_cast<int64_t>(got);
    if (got < part) break;
  }
  if (want > 0) warn_short_chunk();
  Mf_toberead = 0;
}

bool copytrack_verbatim() {
  if (readmt("MTrk") == -1) return false;
  Mf_toberead = read32bit();
  alloc_trackdata();
  append_rest_of_track();
  return true;
}

static void copy_filtered_track(int i, FILE* out) {
  flag_metaeot = 0;
  init_notechan();
  if (readtrack() < 0) {
    write_missing_track(i, track_selected(i), out);
    return;
  }
  turn_off_all_playing_notes();
  // i counts from 0, so the third track is the first this can apply to.
  if (i > 1 && nochanmsg) writechanmsg_at_0();
  copy_metaeot();
  ignore_rest_of_track();
  if (track_selected(i)) mf_write_track_chunk(out);
}

static bool verbatim_path() { return wrap_add(start_tick, end_tick) < 0 && !chnflag && !use_seconds; }

void mfwrite(int ntrks, FILE* out) {
  setup_time_window();
  bool verbatim = verbatim_path();
  for (int i = 0; i < ntrks; i++) {
    nochanmsg = 1;
    if (!verbatim) {
      copy_filtered_track(i, out);
    } else if (!pass_track_chunk(track_selected(i) ? out : nullptr)) {
      write_missing_track(i, track_selected(i), out);
    }
  }
}
