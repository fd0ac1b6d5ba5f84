// The note table: which notes of the track being copied are sounding, and the velocity each was
// struck with, one byte per channel and note (index channel * 128 + note): the velocity, 0 for a
// note not sounding. A note-on or note-off is one store; clearing the table and finding its
// sounding notes go eight notes at a time. After the notes, the last value of each channel's
// controllers (index channel * 128 + controller), which a controller change marks as a note-on
// marks its note; spare entries after those take the stores of code that marks every other
// channel message without a branch on its kind (see mark_of).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/tick_count.h"

namespace tracksnip {

class note_table {
 public:
  static constexpr size_t size = 2048;
  static constexpr size_t controls = size;   // the first controller's entry
  static constexpr size_t spare = 2 * size;  // the first of 256 entries that no message has

  // How a channel message with this status byte marks the table: its first data byte (0..255)
  // added to the low 16 bits gives the entry, the note's for a note-on or note-off, a spare one
  // for any other message; its second data byte and the high bits give what the entry is set
  // to, a note-on's velocity, a controller's value or 0. A first data byte above 127 is no
  // note's or controller's: the caller checks.
  static uint32_t mark_of(unsigned status) { return marks[status]; }

  void clear() { velocities.fill(0); }
  // A note-on's velocity is 1 to 255. A note struck at a time below 0 (a clock that went back)
  // does not count as sounding.
  void open(size_t index, tick_count time, int velocity) {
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
  // The same notes sound, with the same velocities, and the controllers hold the same values
  // (the spare entries aside).
  bool same_notes(const note_table& other) const {
    return std::memcmp(velocities.data(), other.velocities.data(), spare) == 0;
  }
  // A controller change of a channel (0 to 15); a number above 127 is no controller's.
  void set_control(int channel, int number, int value) {
    if (number >= 0 && number < 128)
      velocities[controls + static_cast<size_t>(channel * 128 + number)] = static_cast<uint8_t>(value);
  }
  int control(int channel, int number) const {
    return velocities[controls + static_cast<size_t>(channel * 128 + number)];
  }
  // The sustain, sostenuto and soft pedals, and whether one is down (at 64 or more).
  static constexpr std::array<int, 3> pedals = {64, 66, 67};
  static bool pedal_down(int value) { return value >= 64; }
  // Lets up the pedals of a channel, or of all of them.
  void lift_pedals(int channel) {
    for (int number : pedals) set_control(channel, number, 0);
  }
  void lift_pedals() {
    for (int c = 0; c < 16; c++) lift_pedals(c);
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
      bool note = status >= 0x80 && status < 0xA0, control = status >= 0xB0 && status < 0xC0;
      uint32_t channel_entry = (status & 0x0F) * 128;
      uint32_t entry = note ? channel_entry : control ? controls + channel_entry : spare;
      m[status] = entry | ((status >= 0x90 && note) || control ? 0xFFu << 16 : 0);
    }
    return m;
  }();
  std::array<uint8_t, spare + 256> velocities{};  // the notes, the controllers, the spare entries
};

}  // namespace tracksnip
