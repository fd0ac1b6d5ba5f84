// The activity strips: note-ons per cell of bars (or seconds), each cell shown by how many it
// holds against the busiest cell of any track.
#include "listing/activity_strip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "listing/text_format.h"

namespace tracksnip {

namespace {

constexpr int64_t strip_width = 70;              // characters of a strip at most
constexpr const char* densities = " .:-=+*#%@";  // none, then nine levels up to the busiest

// How the strips divide the file: its units (bars, or seconds), and how many a character holds.
struct strip_layout {
  bool bars;
  int64_t units;
  int64_t per_cell;
  size_t cells;
};

strip_layout layout_of(const listing& file) {
  strip_layout s{file.bars.has_bars(), 0, 1, 0};
  if (s.bars)
    s.units = file.bar_count();
  else if (file.has_seconds() && file.length > 0)
    s.units = static_cast<int64_t>(file.tempo.tick_to_seconds(file.length - 1).whole_seconds()) + 1;
  if (s.units > 0) {
    s.per_cell = (s.units + strip_width - 1) / strip_width;
    s.cells = static_cast<size_t>((s.units + s.per_cell - 1) / s.per_cell);
  }
  return s;
}

// A track's note-ons per cell; a note at the very end, past the last unit, counts in the last.
std::vector<uint64_t> cell_counts(const track_facts& t, const strip_layout& s) {
  std::vector<uint64_t> counts(s.cells);
  if (!t.notes) return counts;
  for (const activity_run& r : t.notes->activity)
    if (r.unit >= 1) counts[std::min(static_cast<size_t>((r.unit - 1) / s.per_cell), s.cells - 1)] += r.notes;
  return counts;
}

std::string heading(const strip_layout& s, uint64_t busiest) {
  std::string unit = s.bars ? "bar" : "second";
  return "\nActivity, one character per " + (s.per_cell == 1 ? unit : std::to_string(s.per_cell) + " " + unit + "s") +
         " (busiest: " + std::to_string(busiest) + " notes)\n";
}

// The first bar (or time) of every tenth character.
std::string ruler(const strip_layout& s) {
  std::string out(6, ' ');
  for (size_t cell = 0; cell < s.cells; cell += 10) {
    int64_t unit = 1 + static_cast<int64_t>(cell) * s.per_cell;
    out += padded(s.bars ? std::to_string(unit) : minutes_text(unit - 1), 10);
  }
  while (out.back() == ' ') out.pop_back();
  return out + "\n";
}

std::string strip(const std::vector<uint64_t>& counts, uint64_t busiest) {
  std::string out;
  for (uint64_t n : counts) out += densities[n == 0 ? 0 : 1 + (n * 9 - 1) / busiest];
  return out;
}

// What the characters stand for: "(space: no note; . : - = + * # % @: more notes, @ the busiest)".
std::string legend() {
  std::string levels;
  for (const char* c = densities + 1; *c; c++) levels += std::string(levels.empty() ? "" : " ") + *c;
  return "      (space: no note; " + levels + ": more notes, " + levels.back() + " the busiest)\n";
}

}  // namespace

void activity_section(const listing& file, messages& texts) {
  strip_layout s = layout_of(file);
  bool any_notes =
      std::any_of(file.tracks.begin(), file.tracks.end(), [](const track_facts& t) { return t.notes != nullptr; });
  if (s.cells == 0 || !any_notes) return;
  uint64_t busiest = 0;  // the counts are made again for each strip, so that they are held one track at a time
  for (const track_facts& t : file.tracks) {
    std::vector<uint64_t> counts = cell_counts(t, s);
    busiest = std::max(busiest, *std::max_element(counts.begin(), counts.end()));
  }
  texts.say(heading(s, busiest) + ruler(s));
  for (const track_facts& t : file.tracks)
    texts.say(right_aligned(std::to_string(t.number), 4) + " |" + strip(cell_counts(t, s), busiest) + "|\n");
  texts.say(legend());
}

}  // namespace tracksnip
