// The chase table's rules, by controller number.
#include "filter/chase.h"

namespace tracksnip {

namespace {

// The data-entry controllers, which change the value of the parameter that the parameter
// numbers before them chose, and the parameter numbers: a sequence in which none supersedes
// another.
bool data_entry(int number) { return number == 6 || number == 38 || number == 96 || number == 97; }
bool parameter_number(int number) { return number >= 98 && number <= 101; }

// The controllers below 120 that a reset-all-controllers resets, besides the parameter numbers.
constexpr int reset_by_121[] = {1, 11, 64, 65, 66, 67};

size_t key(int channel, int number) { return static_cast<size_t>(channel * 128 + number); }

// Withdraws the event in slot, which then holds next.
void supersede(setup_events& events, setup_events::id& slot, setup_events::id next) {
  events.withdraw(slot);
  slot = next;
}

}  // namespace

void chase_table::clear() {
  if (!used) return;
  controllers.fill(setup_events::none);
  for (std::vector<id>& numbers : selections) numbers.clear();
  bends.fill(setup_events::none);
  pressures.fill(setup_events::none);
  used = false;
}

void chase_table::controller(setup_events& events, int channel, int number, id event) {
  if (number > 127) return;  // stays as it came
  used = true;
  std::vector<id>& numbers = selections[static_cast<size_t>(channel)];
  if (parameter_number(number)) {
    numbers.push_back(event);
  } else if (data_entry(number)) {
    numbers.clear();
    controllers[key(channel, 121)] = setup_events::none;
  } else {
    if (number == 121) withdraw_reset(events, channel);
    supersede(events, controllers[key(channel, number)], event);
  }
}

void chase_table::withdraw_reset(setup_events& events, int channel) {
  for (int number : reset_by_121) supersede(events, controllers[key(channel, number)], setup_events::none);
  std::vector<id>& numbers = selections[static_cast<size_t>(channel)];
  for (id chosen : numbers) events.withdraw(chosen);
  numbers.clear();
  for (int note = 0; note < 128; note++) supersede(events, pressures[key(channel, note)], setup_events::none);
  supersede(events, bends[static_cast<size_t>(channel)], setup_events::none);
}

void chase_table::pitch_bend(setup_events& events, int channel, id event) {
  used = true;
  supersede(events, bends[static_cast<size_t>(channel)], event);
}

void chase_table::key_pressure(setup_events& events, int channel, int note, int value, id event) {
  if (note > 127) return;
  used = true;
  supersede(events, pressures[key(channel, note)], event);
  pressure_values[key(channel, note)] = static_cast<uint8_t>(value);
}

void chase_table::program(int channel) {
  controllers[key(channel, 0)] = setup_events::none;
  controllers[key(channel, 32)] = setup_events::none;
}

void chase_table::note_struck(setup_events& events, int channel, int note) {
  if (note > 127 || !used) return;
  supersede(events, pressures[key(channel, note)], setup_events::none);
}

void chase_table::release_pressures(setup_events& events, const note_table& held) {
  if (!used) return;
  for (size_t i = 0; i < keys; i++)
    if (!held.sounding(i)) supersede(events, pressures[i], setup_events::none);
}

int chase_table::take_pressure(setup_events& events, size_t note_index) {
  if (!used || pressures[note_index] == setup_events::none) return -1;
  supersede(events, pressures[note_index], setup_events::none);
  return pressure_values[note_index];
}

}  // namespace tracksnip
