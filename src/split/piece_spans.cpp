// The pieces' note spans: the lead span, the pieces' spans begun from it and ended past their
// ends or with the track.
#include "split/piece_spans.h"

#include <algorithm>
#include <utility>

#include "smf/event.h"

namespace tracksnip {

piece_spans::piece_spans(std::vector<interval> given, const std::array<bool, 16>& channels)
    : pieces(std::move(given)), found(pieces.size()), lead(interval{}, channels) {}

void piece_spans::read_track(smf_input& in, message_buffer& msg) {
  next = 0;
  lead_bounds = interval{pieces.front().start_tick, -1};
  lead.follow(lead_bounds);
  lead.start_track();
  tick_count reached = read_events(in, msg, *this);
  opened.end_all([&](open_piece& p) { end_piece(p, reached); });
  // The pieces no event reached end with the track, with the notes the lead finds sounding.
  for (; leading(); next++)
    if (lead.sounds()) found[next].last_stop = std::max(found[next].last_stop, reached);
}

bool piece_spans::at(tick_count time) {
  auto end = [&](open_piece& p) { end_piece(p, time); };
  opened.sweep([&](open_piece& p) { return p.span->at(time); }, end);
  while (leading() && time >= lead_bounds.start_tick) {
    open_piece& p = begin_piece();
    if (p.span->at(time))
      opened.add(p);
    else
      end(p);
  }
  if (leading()) lead.at(time);
  return leading() || opened.size() > 0;
}

piece_spans::open_piece& piece_spans::begin_piece() {
  open_piece& p = opened.free_slot();
  p.piece = next;
  p.span.emplace(lead);
  p.span->follow(pieces[next]);
  p.span->resume(found[next]);
  if (++next < pieces.size()) {
    lead_bounds.start_tick = pieces[next].start_tick;
    lead.follow(lead_bounds);
  }
  return p;
}

void piece_spans::end_piece(open_piece& p, tick_count reached) {
  p.span->end_track(reached);
  found[p.piece] = p.span->result();
  p.span.reset();
}

std::vector<interval> piece_spans::trimmed() const {
  std::vector<interval> bounds(pieces.size());
  for (size_t k = 0; k < pieces.size(); k++) bounds[k] = note_span::trimmed(pieces[k], found[k]);
  return bounds;
}

}  // namespace tracksnip
