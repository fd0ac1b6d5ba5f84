// The delta rule: copied events before the interval stand at output time 0, events
// inside it at their input time minus start_tick.
#include "filter/retime.h"

#include <cstdint>

#include "common/handlers.h"
#include "common/state.h"
#include "common/wrap.h"
#include "smf/errors.h"
#include "smf/trackbuf.h"

void write_delta(int d) {
  if (d > 0x0FFFFFFF) mferror("delta time too large");
  WriteVarLen(static_cast<uint32_t>(d));
}

void delta_step() {
  int32_t d = wrap_sub(Mf_currtime, Mf_currcopytime);
  write_delta(d < 0 ? 0 : d);
  if (Mf_currtime >= start_tick) Mf_currcopytime = Mf_currtime;
}

int cut_beginning() { return Mf_currtime < start_tick; }

int cut_ending() { return end_tick > 0 && Mf_currtime > end_tick; }

void mf_write_midi_event(unsigned type, int channel, const unsigned char* data, int size) {
  delta_step();
  if (channel > 15) mferror("error: MIDI channel greater than 16");
  eputc(static_cast<int>(type) | channel);
  for (int i = 0; i < size; i++) eputc(data[i]);
}

void mf_write_meta_event(int type, const unsigned char* data, size_t size) {
  delta_step();
  eputc(0xFF);
  eputc(type);
  if (size > 0x0FFFFFFF) mferror("meta event too long");
  WriteVarLen(static_cast<uint32_t>(size));
  for (size_t i = 0; i < size; i++) eputc(data[i]);
}
