// The pieces of a split that are open while a track is read, for the consumers that hand a
// track's events to its pieces. Since every piece is at least a tick long, at most two are open
// at a time: one that ends at a boundary tick and the one that starts there. Their slots are
// used again by later pieces.
#pragma once

#include <array>

namespace tracksnip {

template <class Piece>
class open_pieces {
 public:
  // A slot that no open piece holds, for the piece that begins next.
  Piece& free_slot() { return count > 0 && open[0] == &slots[0] ? slots[1] : slots[0]; }
  void add(Piece& p) { open[count++] = &p; }
  // Every open piece for which still_open(piece) is false is ended with end(piece) and leaves;
  // the others stay, in order.
  template <class StillOpen, class End>
  void sweep(StillOpen still_open, End end) {
    int kept = 0;
    for (int j = 0; j < count; j++) {
      if (still_open(*open[j]))
        open[kept++] = open[j];
      else
        end(*open[j]);
    }
    count = kept;
  }
  // Ends every open piece.
  template <class End>
  void end_all(End end) {
    for (int j = 0; j < count; j++) end(*open[j]);
    count = 0;
  }

  int size() const { return count; }
  // The open pieces, the earlier first.
  Piece& operator[](int j) const { return *open[j]; }

 private:
  std::array<Piece, 2> slots;
  std::array<Piece*, 2> open{};
  int count = 0;
};

}  // namespace tracksnip
