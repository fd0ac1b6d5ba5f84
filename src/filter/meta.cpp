// metaevent, sysex and the fixed encodings of the meta events they copy.
#include "filter/meta.h"

#include <cstdint>

#include "common/handlers.h"
#include "common/state.h"
#include "common/wrap.h"
#include "filter/retime.h"
#include "smf/errors.h"
#include "smf/msgbuf.h"
#include "smf/trackbuf.h"

void mf_write_tempo(int tempo) {
  int32_t d = wrap_sub(Mf_currtime, Mf_currcopytime);
  if (d < 0) {
    eputc(0x00);
  } else {
    WriteVarLen(checked_delta(d));
    Mf_currcopytime = Mf_currtime;
  }
  eputc(0xFF);
  eputc(0x51);
  eputc(0x03);
  eputc((tempo >> 16) & 0xff);
  eputc((tempo >> 8) & 0xff);
  eputc(tempo & 0xff);
}

void copy_metaseqnum(int number) {
  const unsigned char data[2] = {static_cast<unsigned char>(number >> 8),
                                 static_cast<unsigned char>(number)};
  mf_write_meta_event(0x00, data, 2);
}

void copy_timesig(int nn, int dd, int cc, int bb) {
  const unsigned char data[4] = {static_cast<unsigned char>(nn), static_cast<unsigned char>(dd),
                                 static_cast<unsigned char>(cc), static_cast<unsigned char>(bb)};
  mf_write_meta_event(0x58, data, 4);
}

void copy_keysig(int sf, int mi) {
  const unsigned char data[2] = {static_cast<unsigned char>(sf), static_cast<unsigned char>(mi)};
  mf_write_meta_event(0x59, data, 2);
}

void copy_metaspecial(size_t length, const unsigned char* data) {
  mf_write_meta_event(0x7F, data, length);
}

void copy_metatext(int type, size_t length, const unsigned char* data) {
  mf_write_meta_event(type, data, length);
}

void copy_metamisc(int type, size_t length, const unsigned char* data) {
  mf_write_meta_event(type, data, length);
}

// The SMPTE offset is written with its five bytes; bytes the input lacks are 00.
static void copy_smpte_offset() {
  unsigned char data[5];
  for (size_t i = 0; i < 5; i++) data[i] = static_cast<unsigned char>(msgbyte(i));
  mf_write_meta_event(0x54, data, 5);
}

// The input's own end-of-track is not copied: the copy loop closes every track itself.
void metaevent(int type) {
  switch (type) {
    case 0x00: copy_metaseqnum(msgbyte(0) * 256 + msgbyte(1)); break;
    case 0x2F: break;
    case 0x51: mf_write_tempo(msgbyte(0) * 65536 + msgbyte(1) * 256 + msgbyte(2)); break;
    case 0x54: copy_smpte_offset(); break;
    case 0x58: copy_timesig(msgbyte(0), msgbyte(1), msgbyte(2), msgbyte(3)); break;
    case 0x59: copy_keysig(msgbyte(0), msgbyte(1)); break;
    case 0x7F: copy_metaspecial(msgleng(), msg()); break;
    default:
      if (type >= 0x01 && type <= 0x0F)
        copy_metatext(type, msgleng(), msg());
      else
        copy_metamisc(type, msgleng(), msg());
  }
}

void sysex() { copy_sysex(msgleng(), msg()); }

void copy_sysex(size_t length, const unsigned char* data) {
  WriteVarLen(delta_step());
  eputc(0xF0);
  if (length - 1 > 0x0FFFFFFF) mferror("system exclusive message too long");
  WriteVarLen(static_cast<uint32_t>(length - 1));
  append_bytes(data + 1, length - 1);
}

void copy_metaeot() {
  eputc(0x0A);
  Mf_currcopytime = wrap_add(Mf_currcopytime, 10);
  eputc(0xFF);
  eputc(0x2F);
  eputc(0x00);
}

void writechanmsg_at_0() {
  int32_t duration = wrap_sub(end_tick, start_tick);
  if (duration < 0) duration = 1000;
  eputc(0x00);
  eputc(0x9F);
  eputc(0x00);
  eputc(0x00);
  WriteVarLen(checked_delta(duration));
  eputc(0x8F);
  eputc(0x00);
  eputc(0x00);
}
