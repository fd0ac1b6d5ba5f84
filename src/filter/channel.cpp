// chanmessage and the copy handlers: channels by ctocopy, time by the interval's start.
// Program changes and channel pressure are set-up and are copied from before the interval too.
#include "filter/channel.h"

#include "common/handlers.h"
#include "common/state.h"
#include "filter/notes.h"
#include "filter/retime.h"

static void write2(unsigned kind, int channel, int c1, int c2) {
  const unsigned char data[2] = {static_cast<unsigned char>(c1), static_cast<unsigned char>(c2)};
  mf_write_midi_event(kind, channel, data, 2);
}

static void write1(unsigned kind, int channel, int c1) {
  const unsigned char data[1] = {static_cast<unsigned char>(c1)};
  mf_write_midi_event(kind, channel, data, 1);
}

void copy_noteoff(int channel, int note, int velocity) {
  close_note(channel, note);
  if (!cut_beginning()) write2(0x80, channel, note, velocity);
}

void copy_noteon(int channel, int note, int velocity) {
  if (velocity > 0)
    open_note(channel, note);
  else
    close_note(channel, note);
  if (!cut_beginning()) write2(0x90, channel, note, velocity);
}

void copy_pressure(int channel, int note, int pressure) {
  if (!cut_beginning()) write2(0xA0, channel, note, pressure);
}

void copy_parameter(int channel, int controller, int value) {
  if (!cut_beginning()) write2(0xB0, channel, controller, value);
}

void copy_program(int channel, int program) { write1(0xC0, channel, program); }

void copy_chanpressure(int channel, int pressure) { write1(0xD0, channel, pressure); }

void copy_pitchbend(int channel, int c1, int c2) {
  if (!cut_beginning()) write2(0xE0, channel, c1, c2);
}

void chanmessage(int status, int c1, int c2) {
  int channel = status & 0x0F;
  if (!cut_beginning()) nochanmsg = 0;
  if (!ctocopy[channel]) return;
  switch (status & 0xF0) {
    case 0x80: copy_noteoff(channel, c1, c2); break;
    case 0x90: copy_noteon(channel, c1, c2); break;
    case 0xA0: copy_pressure(channel, c1, c2); break;
    case 0xB0: copy_parameter(channel, c1, c2); break;
    case 0xC0: copy_program(channel, c1); break;
    case 0xD0: copy_chanpressure(channel, c1); break;
    case 0xE0: copy_pitchbend(channel, c1, c2); break;
  }
}
