// -trim: the look-ahead pass that narrows the interval to the sound of the selection.
#pragma once

#include "common/errors.h"
#include "cut/run.h"

namespace tracksnip {

// Reads the selected tracks through spans (a consumer with read_track(in, msg)) from the first
// track on and returns the input there; false when the input cannot be read to the end of the
// last one.
template <class Spans>
bool read_selected_tracks(run_context& run, Spans& spans) {
  smf_input& in = run.in;
  int64_t first_track = in.position();
  bool readable = true;
  try {
    for (int i = 0; i < run.header.ntrks && in.open_chunk("MTrk"); i++) {
      if (run.track_selected(i)) spans.read_track(in, run.msg);
      in.ignore_rest_of_track();
    }
  } catch (const run_failure&) {
    readable = false;
  }
  if (!in.seek(first_track)) input_error("cannot return to the first track", first_track);
  return readable;
}

// Reads the selected tracks from the first one on, up to the end bound, narrows run.bounds to
// the span of their selected channels' notes, and returns the input to the first track. An
// input the pass cannot read leaves the bounds as they are: the copy reads the same bytes and
// reports what is wrong with them.
void trim_interval(run_context& run);

}  // namespace tracksnip
