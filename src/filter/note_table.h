// The note table: which notes of the track being copied are sounding, and the velocity each was
// struck with, one byte per channel and note (index channel * 128 + note): the velocity, 0 for a
// note not sounding. A note-on or note-off is one store; clearing the table and finding its
// sounding notes go eight notes at a time. Spare entries after the notes take the stores of
// code that marks every channel message without a branch on its kind (see mark_of).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tracksnip {

class note_table {
 public:
  static constexpr size_t size = 2048;
  static constexpr size_t spare = size;  // the first of 256 entries that no note has

  // How a channel message with this status byte marks the table: its first data byte (0..255)
  // added to the low 16 bits gives the entry, the note's for a note-on or note-off, a spare one
  // for any other message; its second data byte and the high bits give what the entry is set
  // to, a note-on's velocity or 0. A first data byte above 127 is no note's: the caller checks.
  static uint32_t mark_of(unsigned status) { return marks[status]; }

  void clear() { velocities.fill(0); }
  // A note-on's velocity is 1 to 255. A note struck at a time below 0 (a clock that wrapped)
  // does not count as sounding.
  void open(size_t index, int32_t time, int velocity) {
    velocities[index] = time >= 0 ? static_cast<uint8_t>(velocity) : uint8_t{0};
  }
  void close(size_t index) { velocities[index] = 0; }
  // The entry's velocity, 0 to silence it; index may be a spare one.
  void set(size_t index, uint8_t velocity) { velocities[index] = velocity; }
  bool sounding(size_t index) const { return velocities[index] != 0; }
  bool empty() const {
    for (size_t at = 0; at < size; at += 8)
      if (eight(at) != 0) return false;
    return true;
  }
  // The same notes sound, with the same velocities (the spare entries aside).
  bool same_notes(const note_table& other) const {
    return std::memcmp(velocities.data(), other.velocities.data(), size) == 0;
  }
  // The velocity of a sounding note's note-on.
  int velocity(size_t index) const { return velocities[index]; }

  // Calls f(index) for every sounding note in increasing order; f may close notes.
  template <class F>
  void each_sounding(F f) const {
    for (size_t at = 0; at < size; at += 8) {
      if (eight(at) == 0) continue;
      for (size_t i = at; i < at + 8; i++)
        if (velocities[i] != 0) f(i);
    }
  }

 private:
  // The velocities of notes at to at + 7 as one word: 0 when none of them sounds.
  uint64_t eight(size_t at) const {
    uint64_t word;
    std::memcpy(&word, &velocities[at], sizeof word);
    return word;
  }
  static constexpr std::array<uint32_t, 256> marks = [] {
    std::array<uint32_t, 256> m{};
    for (unsigned status = 0; status < 256; status++) {
      bool note = status >= 0x80 && status < 0xA0;
      m[status] = (note ? (status & 0x0F) * 128 : spare) | (status >= 0x90 && note ? 0xFFu << 16 : 0);
    }
    return m;
  }();
  std::array<uint8_t, size + 256> velocities{};  // the notes, then the spare entries
};

}  // namespace tracksnip
