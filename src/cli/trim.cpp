// The trim pass over the track chunks, with the note span (or a split's pieces' spans) as the
// event reader's consumer.
#include "cli/trim.h"

#include "common/run_end.h"
#include "filter/note_span.h"
#include "filter/piece_spans.h"
#include "smf/errors.h"

namespace tracksnip {

// Reads the selected tracks through spans from the first track on and returns the input there;
// false when the input cannot be read to the end of the last one.
template <class Spans>
static bool read_selected_tracks(run_context& run, Spans& spans) {
  smf_input& in = run.in;
  int64_t first_track = in.position();
  bool readable = true;
  try {
    for (int i = 0; i < run.header.ntrks && in.open_chunk("MTrk"); i++) {
      if (run.track_selected(i)) spans.read_track(in, run.msg);
      in.ignore_rest_of_track();
    }
  } catch (const run_end&) {
    readable = false;
  }
  if (!in.seek(first_track)) mferror("cannot return to the first track");
  return readable;
}

void trim_interval(run_context& run) {
  note_span span(run.bounds, run.ctocopy);
  if (read_selected_tracks(run, span)) run.bounds = span.trimmed();
}

std::vector<interval> trim_pieces(run_context& run, std::vector<interval> pieces) {
  piece_spans spans(pieces, run.ctocopy);
  return read_selected_tracks(run, spans) ? spans.trimmed() : pieces;
}

}  // namespace tracksnip
