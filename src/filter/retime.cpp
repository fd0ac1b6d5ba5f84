// The delta rule: copied events before the interval stand at output time 0, events
// inside it at their input time minus start_tick.
#include "filter/retime.h"

#include <cstdint>

#include "common/handlers.h"
#include "common/state.h"
#include "common/wrap.h"
#include "smf/errors.h"
#include "smf/trackbuf.h"

// Takes a delta already known not to be negative, since a negative one would pass the test and be
// cast to a huge value.
uint32_t checked_delta(int32_t d) {
  if (d > 0x0FFFFFFF) mferror("delta time too large");
  return static_cast<uint32_t>(d);
}

uint32_t delta_step() {
  int32_t d = wrap_sub(Mf_currtime, Mf_currcopytime);
  // With start_tick and the clock both at 100, an event at 40 gets delta 0 and leaves the clock
  // alone; one at 130 gets 30 and moves it.
  if (Mf_currtime >= start_tick) Mf_currcopytime = Mf_currtime;
  return d < 0 ? 0 : checked_delta(d);
}

int cut_beginning() { return Mf_currtime < start_tick; }

// An end_tick of 0 or less sets no end; an event exactly at end_tick is still inside.
int cut_ending() { return end_tick > 0 && Mf_currtime > end_tick; }

void mf_write_midi_event(unsigned type, int channel, const unsigned char* data, int size) {
  uint32_t delta = delta_step();
  if (channel > 15) mferror("error: MIDI channel greater than 16");
  // Four bytes hold any delta that checked_delta passes.
  unsigned char* p = put_varlen(reserve_trackdata(4 + 1 + static_cast<size_t>(size)), delta);
  *p++ = static_cast<unsigned char>(type | static_cast<unsigned>(channel));
  for (int i = 0; i < size; i++) *p++ = data[i];
  commit_trackdata(p);
}

void mf_write_meta_event(int type, const unsigned char* data, size_t size) {
  uint32_t delta = delta_step();
  if (size > 0x0FFFFFFF) mferror("meta event too long");
  unsigned char* p = put_varlen(reserve_trackdata(4 + 2 + 4), delta);
  *p++ = 0xFF;
  *p++ = static_cast<unsigned char>(type);
  // The reservation covers only the header, so the payload is appended separately after this
  // commit.
  commit_trackdata(put_varlen(p, static_cast<uint32_t>(size)));
  append_bytes(data, size);
}
