// The trim pass over the track chunks, with the note span as the event reader's consumer.
#include "cli/trim.h"

#include "common/run_end.h"
#include "filter/note_span.h"
#include "smf/errors.h"

namespace tracksnip {

void trim_interval(run_context& run) {
  smf_input& in = run.in;
  int64_t first_track = in.position();
  note_span span(run.bounds, run.ctocopy);
  bool readable = true;
  try {
    for (int i = 0; i < run.header.ntrks && in.open_chunk("MTrk"); i++) {
      if (run.track_selected(i)) span.read_track(in, run.msg);
      in.ignore_rest_of_track();
    }
  } catch (const run_end&) {
    readable = false;
  }
  if (!in.seek(first_track)) mferror("cannot return to the first track");
  if (readable) run.bounds = span.trimmed();
}

}  // namespace tracksnip
