// Note table upkeep and the closing note-offs.
#include "filter/notes.h"

#include <cstdio>

#include "common/state.h"
#include "filter/channel.h"

void init_notechan() {
  for (int32_t& n : notechan) n = -1;
}

// A note number above 127 has no entry: it is reported and the table is left alone.
static int32_t* note_entry(int channel, int note) {
  if (channel < 0 || channel > 15 || note < 0 || note > 127) {
    std::fprintf(msg_out, "illegal chan/pitch %d %d\n", channel, note);
    return nullptr;
  }
  return &notechan[channel * 128 + note];
}

void open_note(int channel, int note) {
  if (int32_t* entry = note_entry(channel, note)) *entry = Mf_currtime;
}

void close_note(int channel, int note) {
  if (int32_t* entry = note_entry(channel, note)) *entry = -1;
}

void turn_off_all_playing_notes() {
  for (int i = 0; i < 2048; i++)
    if (notechan[i] >= 0) copy_noteoff(i / 128, i % 128, 0);
}
