// One track's notes as the piano roll draws them: each key a row of time cells that widen as the
// track goes on, so that a track takes the same room however long or dense it is.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "common/tick_count.h"
#include "listing/reader.h"

namespace tracksnip {

inline constexpr int key_count = 128;

// The lanes of a track's row: the pitched notes, and the drums (channel 10) in a lane of their own.
enum class lane { pitched, drums };

class note_cells : public track_watcher {
 public:
  // cells: the cells of a key's row, which its time never outgrows (the widening merges pairs).
  explicit note_cells(int cells) : cell_count(cells) {}

  void chanmessage(tick_count tick, int status, int c1, int c2) override;
  // The notes still sounding end at tick, the track's end.
  void close(tick_count tick);
  // Forgets every note, for a fresh reading of the track.
  void clear();

  // A key's cells: each the channel (from 0) plus 1 of the last note that sounds in it, or 0.
  // Empty for a key no note struck. A pitched note fills the cells it lasts through, a drum
  // note the cell it is struck in.
  const std::vector<uint8_t>& row(lane l, int key) const { return rows[index(l, key)]; }
  tick_count cell_ticks() const { return tick_count{1} << shift; }

 private:
  static size_t index(lane l, int key) { return static_cast<size_t>((l == lane::drums ? key_count : 0) + key); }
  void note_on(int channel, int key, tick_count tick);
  void note_off(int channel, int key, tick_count tick);
  // The cells of key from tick from to tick to (past from; a note of no length takes from's cell).
  void fill(lane l, int key, int channel, tick_count from, tick_count to);
  // Widens the cells until tick falls in the last of them or before.
  void reach(tick_count tick);

  int cell_count;
  int shift = 0;  // a cell spans 2^shift ticks
  std::array<std::vector<uint8_t>, 2 * key_count> rows;
  std::vector<tick_count> sounding;  // channel * 128 + key: where its note began, or -1; sized at the first note
};

}  // namespace tracksnip
