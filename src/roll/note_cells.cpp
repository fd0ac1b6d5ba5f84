// The notes of a track in widening time cells.
#include "roll/note_cells.h"

#include <algorithm>

#include "listing/names.h"

namespace tracksnip {

void note_cells::chanmessage(tick_count tick, int status, int c1, int c2) {
  int kind = status & 0xF0, channel = status & 0x0F;
  if (c1 >= key_count) return;  // a data byte the reader let through with its high bit set: no key
  if (kind == 0x90 && c2 > 0)
    note_on(channel, c1, tick);
  else if (kind == 0x80 || kind == 0x90)
    note_off(channel, c1, tick);
}

void note_cells::note_on(int channel, int key, tick_count tick) {
  if (channel == drum_channel) {
    fill(lane::drums, key, channel, tick, tick);
    return;
  }
  if (sounding.empty()) sounding.assign(16 * key_count, -1);
  tick_count& since = sounding[static_cast<size_t>(channel * key_count + key)];
  if (since >= 0) fill(lane::pitched, key, channel, since, tick);  // struck again: the note before ends
  since = tick;
}

void note_cells::note_off(int channel, int key, tick_count tick) {
  if (channel == drum_channel || sounding.empty()) return;
  tick_count& since = sounding[static_cast<size_t>(channel * key_count + key)];
  if (since < 0) return;
  fill(lane::pitched, key, channel, since, tick);
  since = -1;
}

void note_cells::close(tick_count tick) {
  for (size_t i = 0; i < sounding.size(); i++) {
    if (sounding[i] < 0) continue;
    fill(lane::pitched, static_cast<int>(i % key_count), static_cast<int>(i / key_count), sounding[i],
         std::max(tick, sounding[i]));
    sounding[i] = -1;
  }
}

void note_cells::clear() {
  for (std::vector<uint8_t>& r : rows) r.clear();
  sounding.clear();
  shift = 0;
}

void note_cells::fill(lane l, int key, int channel, tick_count from, tick_count to) {
  tick_count last = to > from ? to - 1 : from;
  reach(last);
  std::vector<uint8_t>& r = rows[index(l, key)];
  if (r.empty()) r.assign(static_cast<size_t>(cell_count), 0);
  for (tick_count i = from >> shift; i <= last >> shift; i++)
    r[static_cast<size_t>(i)] = static_cast<uint8_t>(channel + 1);
}

void note_cells::reach(tick_count tick) {
  while ((tick >> shift) >= cell_count) {
    shift++;
    for (std::vector<uint8_t>& r : rows) {
      if (r.empty()) continue;
      size_t half = r.size() / 2;
      for (size_t i = 0; i < half; i++) r[i] = r[2 * i + 1] != 0 ? r[2 * i + 1] : r[2 * i];
      std::fill(r.begin() + static_cast<std::ptrdiff_t>(half), r.end(), 0);
    }
  }
}

}  // namespace tracksnip
