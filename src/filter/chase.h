// -chase's rules: which controller changes, pitch bends and key pressures from before the
// interval still hold at its start. Each is written at output time 0 as it comes, kept in the
// set-up events; the table remembers, per channel, the one that a later event supersedes and
// withdraws it then.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "filter/note_table.h"
#include "filter/setup_events.h"

namespace tracksnip {

class chase_table {
 public:
  using id = setup_events::id;

  chase_table() { clear(); }
  // Forgets the previous track's events.
  void clear();

  // A controller change, written as event. Of each controller only the last change holds,
  // except that the parameter-number and data-entry controllers (6, 38, 96-101) are kept, in
  // order, since each means something only after those before it, and that a bank select
  // (0, 32) followed by a program change stays with it. A reset-all-controllers (121) withdraws
  // what it resets: the channel's earlier modulation (1), expression (11), pedals (64-67), pitch
  // bend and key pressures, and the parameter numbers (98-101) that no data entry has followed
  // yet; it sets the parameter number to none itself, while one that a data entry followed
  // still says which parameter that entry set. A 121 that a data entry follows stays, since it
  // decides where that entry goes. The other channel-mode messages (120, 122-127) keep their last.
  void controller(setup_events& events, int channel, int number, id event);
  void pitch_bend(setup_events& events, int channel, id event);
  // Of each key only the last pressure holds, and only while its note sounds.
  void key_pressure(setup_events& events, int channel, int note, int value, id event);
  // A program change: the channel's bank selects before it stay.
  void program(int channel);
  // A note struck before the start: a pressure of its key belonged to an earlier note.
  void note_struck(setup_events& events, int channel, int note);

  // At the start: the key pressures of keys not held across it are withdrawn.
  void release_pressures(setup_events& events, const note_table& held);
  // Takes the key pressure of a held note (index channel * 128 + note) out of the set-up, to be
  // written after the note's re-strike: its value, or -1 when it has none.
  int take_pressure(setup_events& events, size_t note_index);

 private:
  static constexpr size_t keys = 16 * 128;
  void withdraw_reset(setup_events& events, int channel);

  std::array<id, keys> controllers;  // index channel * 128 + controller
  // Per channel, the parameter numbers since its last data entry, in order.
  std::array<std::vector<id>, 16> selections;
  std::array<id, 16> bends;
  std::array<id, keys> pressures;  // index channel * 128 + note
  std::array<uint8_t, keys> pressure_values;
  bool used = true;  // something was recorded since the last clear
};

}  // namespace tracksnip
