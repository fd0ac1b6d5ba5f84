// The note table: which notes of the track being copied are sounding, one bit per channel and
// note (index channel * 128 + note), so that clearing it and finding the sounding notes costs a
// word per 64 notes rather than a look at every note; and the velocity each was struck with.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace tracksnip {

class note_table {
 public:
  static constexpr size_t size = 2048;

  void clear() { words.fill(0); }
  // A note struck at a time below 0 (a clock that wrapped) does not count as sounding.
  void open(size_t index, int32_t time, int velocity) {
    if (time >= 0) {
      words[index / 64] |= bit(index);
      velocities[index] = static_cast<uint8_t>(velocity);
    } else {
      close(index);
    }
  }
  void close(size_t index) { words[index / 64] &= ~bit(index); }
  bool sounding(size_t index) const { return (words[index / 64] & bit(index)) != 0; }
  bool empty() const {
    for (uint64_t w : words)
      if (w != 0) return false;
    return true;
  }
  // The velocity of a sounding note's note-on.
  int velocity(size_t index) const { return velocities[index]; }

  // Calls f(index) for every sounding note in increasing order; f may close notes.
  template <class F>
  void each_sounding(F f) const {
    for (size_t w = 0; w < words.size(); w++)
      for (uint64_t left = words[w]; left != 0; left &= left - 1)
        f(w * 64 + static_cast<size_t>(std::countr_zero(left)));
  }

 private:
  static uint64_t bit(size_t index) { return uint64_t{1} << (index % 64); }
  std::array<uint64_t, size / 64> words{};
  std::array<uint8_t, size> velocities{};
};

}  // namespace tracksnip
