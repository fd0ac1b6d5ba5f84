// The trim pass over the track chunks, with the note span as the event reader's consumer.
#include "cut/trim.h"

#include "cut/note_span.h"

namespace tracksnip {

void trim_interval(run_context& run) {
  note_span span(run.bounds, run.channel_mask);
  if (read_selected_tracks(run, span)) run.bounds = span.trimmed();
}

}  // namespace tracksnip
