// The note span's handling of notes: a note-on of velocity 0 is a note-off, and a note-off
// that finds its note silent stops no sound.
#include "cut/note_span.h"

#include <algorithm>

#include "smf/event.h"

namespace tracksnip {

note_span::note_span(const interval& bounds, const std::array<bool, 16>& channels)
    : given(bounds), start(std::max<tick_count>(bounds.start_tick, 0)), selected(channels) {}

void note_span::read_track(smf_input& in, message_buffer& msg) {
  start_track();
  end_track(read_events(in, msg, *this));
}

void note_span::end_track(tick_count reached) {
  if (!sounding.empty()) stop(past_end(reached) ? given.end_tick : reached);
}

void note_span::follow(const interval& bounds) {
  given = bounds;
  start = std::max<tick_count>(bounds.start_tick, 0);
}

void note_span::chanmessage(int status, int c1, int c2) {
  int kind = status & 0xF0;
  if ((kind != 0x80 && kind != 0x90) || c1 > 127 || !selected[static_cast<size_t>(status & 0x0F)]) return;
  size_t note = static_cast<size_t>((status & 0x0F) * 128 + c1);
  if (kind == 0x90 && c2 > 0) {
    if (given.end_tick > 0 && now == given.end_tick) return;  // no note starts at the end bound
    sounding.open(note, now, c2);
    if (now >= start && (first < 0 || now < first)) first = now;
  } else if (sounding.sounding(note)) {
    sounding.close(note);
    stop(now);
  }
}

interval note_span::trimmed(const interval& given, found span) {
  if (span.first < 0) return given;
  return interval{span.first, span.last_stop > span.first ? span.last_stop : given.end_tick};
}

}  // namespace tracksnip
