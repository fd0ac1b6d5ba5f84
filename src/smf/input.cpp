// Reading primitives of the container.
#include "smf/input.h"

#include <algorithm>
#include <string>

#include "common/wrap.h"
#include "smf/errors.h"

void premature_eof() { mferror("premature EOF"); }

int read16bit() {
  int c1 = egetc();
  int c2 = egetc();
  return to16bit(c1, c2);
}

uint32_t read32bit() {
  int c1 = egetc();
  int c2 = egetc();
  int c3 = egetc();
  int c4 = egetc();
  return to32bit(c1, c2, c3, c4);
}

// Any number of bytes is accepted; from the fifth on the high bits fall off the 32-bit value.
int32_t readvarinum() {
  int c = egetc();
  int32_t value = c & 0x7f;
  while (c & 0x80) {
    c = egetc();
    value = wrap_add(wrap_shl7(value), c & 0x7f);
  }
  return value;
}

int readmt(const char* tag) {
  int c = -1;
  for (int i = 0; i < 4; i++) {
    c = getc_unlocked(F_in);
    if (c == EOF) return -1;
    if (c != static_cast<unsigned char>(tag[i])) mferror(std::string("expecting ") + tag);
  }
  return c;
}

void readheader() {
  if (readmt("MThd") == -1) return;
  Mf_toberead = read32bit();
  format = read16bit();
  ntrks = read16bit();
  division = read16bit();
  ignore_rest_of_track();
}

void ignore_rest_of_track() {
  unsigned char scratch[1 << 16];
  while (Mf_toberead > 0) {
    size_t want = static_cast<size_t>(std::min<int64_t>(Mf_toberead, sizeof scratch));
    if (read_block(scratch, want) < want) premature_eof();
  }
}

size_t read_block(unsigned char* dst, size_t n) {
  size_t got = fread_unlocked(dst, 1, n, F_in);
  Mf_toberead -= static_cast<int64_t>(got);
  return got;
}

int64_t input_left() {
  long pos = std::ftell(F_in);
  if (pos < 0 || pos >= in_size) return 0;
  return in_size - pos;
}
