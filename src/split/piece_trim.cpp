// The trim pass of a split, with the pieces' spans as the event reader's consumer.
#include "split/piece_trim.h"

#include "cut/trim.h"
#include "split/piece_spans.h"

namespace tracksnip {

std::vector<interval> trim_pieces(run_context& run, std::vector<interval> pieces) {
  piece_spans spans(pieces, run.channel_mask);
  return read_selected_tracks(run, spans) ? spans.trimmed() : pieces;
}

}  // namespace tracksnip
