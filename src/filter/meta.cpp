// metaevent, sysex and the fixed encodings of the meta events they copy, and the two writers
// that close a filtered track.
#include <algorithm>
#include <cstdint>

#include "common/errors.h"
#include "filter/copy_filter.h"
#include "filter/retime.h"
#include "smf/event.h"

namespace tracksnip {

namespace {

// Lyrics, markers, cue points, and texts after tick 0 mark a time of the song rather than set
// it up.
bool timed_text(int type, tick_count tick) {
  return type == 0x05 || type == 0x06 || type == 0x07 || (type == 0x01 && tick > 0);
}

}  // namespace

void copy_filter::mf_write_tempo(int tempo) {
  track->WriteVarLen(delta_to(Mf_currtime));
  Mf_currcopytime = std::max(Mf_currcopytime, Mf_currtime);
  const unsigned char event[6] = {0xFF,
                                  0x51,
                                  0x03,
                                  static_cast<unsigned char>(tempo >> 16),
                                  static_cast<unsigned char>(tempo >> 8),
                                  static_cast<unsigned char>(tempo)};
  track->append_bytes(event, sizeof event);
}

void copy_filter::copy_metaseqnum(int number) {
  const unsigned char data[2] = {static_cast<unsigned char>(number >> 8), static_cast<unsigned char>(number)};
  mf_write_meta_event(0x00, data, 2);
}

void copy_filter::copy_timesig(int nn, int dd, int cc, int bb) {
  const unsigned char data[4] = {static_cast<unsigned char>(nn), static_cast<unsigned char>(dd),
                                 static_cast<unsigned char>(cc), static_cast<unsigned char>(bb)};
  mf_write_meta_event(0x58, data, 4);
}

void copy_filter::copy_keysig(int sf, int mi) {
  const unsigned char data[2] = {static_cast<unsigned char>(sf), static_cast<unsigned char>(mi)};
  mf_write_meta_event(0x59, data, 2);
}

// The SMPTE offset is written with its five bytes; bytes the input lacks are 00.
void copy_filter::copy_smpte_offset() {
  unsigned char data[5];
  for (size_t i = 0; i < 5; i++) data[i] = static_cast<unsigned char>(msg->byte_at(i));
  mf_write_meta_event(0x54, data, 5);
}

// The input's own end-of-track is not copied: the copy loop closes every track itself, where
// the input's stood when the interval has no end bound. Timed text before the start belongs to
// a time the cut does not hold, and is left out.
void copy_filter::metaevent(int type) {
  if (cut_beginning() && timed_text(type, Mf_currtime)) return;
  switch (type) {
    case 0x00: copy_metaseqnum(msg->byte_at(0) * 256 + msg->byte_at(1)); break;
    case 0x2F:
      input_ended = true;
      input_end = Mf_currtime;
      break;
    case 0x51: mf_write_tempo(tempo_payload(*msg)); break;
    case 0x54: copy_smpte_offset(); break;
    case 0x58: copy_timesig(msg->byte_at(0), msg->byte_at(1), msg->byte_at(2), msg->byte_at(3)); break;
    case 0x59: copy_keysig(msg->byte_at(0), msg->byte_at(1)); break;
    default: mf_write_meta_event(type, msg->data(), msg->size());
  }
}

void copy_filter::sysex() { copy_sysex(msg->size(), msg->data()); }

void copy_filter::copy_sysex(size_t length, const unsigned char* data) {
  track->WriteVarLen(delta_step());
  track->put_byte(0xF0);
  if (length - 1 > max_varlen) input_error("system exclusive message too long");
  track->WriteVarLen(static_cast<uint32_t>(length - 1));
  track->append_bytes(data + 1, length - 1);
}

uint32_t copy_filter::bridge_gap(tick_count gap) {
  static constexpr unsigned char empty_text[3] = {0xFF, 0x01, 0x00};
  for (; gap > tick_count{max_varlen}; gap -= max_varlen) {
    track->WriteVarLen(max_varlen);
    track->append_bytes(empty_text, sizeof empty_text);
  }
  return static_cast<uint32_t>(gap);
}

void copy_filter::copy_metaeot() {
  tick_count end = Mf_currcopytime + 10;
  if (track_bounds.end_tick > 0)
    end = track_bounds.end_tick;
  else if (input_ended)
    end = std::max(input_end, std::max<tick_count>(track_bounds.start_tick, 0));
  track->WriteVarLen(delta_to(end));
  Mf_currcopytime = std::max(Mf_currcopytime, end);
  track->append_bytes(end_of_track, sizeof end_of_track);
}

void copy_filter::write_filler_pair() {
  tick_count duration = track_bounds.end_tick - track_bounds.start_tick;
  if (duration < 0) duration = 1000;
  const unsigned char note_on[4] = {0x00, 0x9F, 0x00, 0x00};
  const unsigned char note_off[3] = {0x8F, 0x00, 0x00};
  track->append_bytes(note_on, sizeof note_on);
  track->WriteVarLen(delta_to(Mf_currcopytime + duration));
  Mf_currcopytime += duration;
  track->append_bytes(note_off, sizeof note_off);
}

}  // namespace tracksnip
