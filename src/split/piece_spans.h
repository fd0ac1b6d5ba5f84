// -trim for a split: the note span of every piece, each as the look-ahead of a single run with
// the piece's bounds finds it, in one pass over the tracks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/interval.h"
#include "cut/note_span.h"
#include "smf/input.h"
#include "smf/msgbuf.h"
#include "split/open_pieces.h"

namespace tracksnip {

// A lead span reads the events before the next piece's start; at the first event that reaches
// it, the piece's span begins as a copy of the lead and goes on to the first event past the
// piece's end.
class piece_spans {
 public:
  // The pieces in order, each starting where the one before ends.
  piece_spans(std::vector<interval> pieces, const std::array<bool, 16>& channels);

  // Reads the track chunk that in has opened through every piece.
  void read_track(smf_input& in, message_buffer& msg);
  // Each piece's bounds as -trim narrows them, after the tracks.
  std::vector<interval> trimmed() const;

  // The event reader's consumer interface.
  bool at(tick_count time);
  void chanmessage(int status, int c1, int c2) {
    if (leading()) lead.chanmessage(status, c1, c2);
    for (int j = 0; j < opened.size(); j++) opened[j].span->chanmessage(status, c1, c2);
  }
  void metaevent(int) {}
  void sysex() {}

 private:
  struct open_piece {
    size_t piece;
    std::optional<note_span> span;
  };
  bool leading() const { return next < pieces.size(); }
  // The next piece's span, copied from the lead, which moves on to the piece after it.
  open_piece& begin_piece();
  void end_piece(open_piece& p, tick_count reached);

  std::vector<interval> pieces;
  std::vector<note_span::found> found;  // each piece's span over the tracks read so far
  interval lead_bounds;
  note_span lead;
  open_pieces<open_piece> opened;
  size_t next = 0;  // the piece to begin next
};

}  // namespace tracksnip
