// The RIFF container: chunks of a four-letter tag, a little-endian 32-bit length and the data,
// padded to an even length. The walk checks every length against the input before it trusts it.
#include "smf/riff.h"

#include <cstdint>

#include "common/errors.h"
#include "common/text.h"

namespace tracksnip {

namespace {

// The next n bytes as they stand, or fewer at the end of the input.
std::string read_bytes(smf_input& in, size_t n) {
  std::string s;
  for (int c; s.size() < n && (c = in.getc()) >= 0;) s.push_back(static_cast<char>(c));
  return s;
}

uint32_t little_endian(const std::string& b) {
  return uint32_t{static_cast<unsigned char>(b[0])} | uint32_t{static_cast<unsigned char>(b[1])} << 8 |
         uint32_t{static_cast<unsigned char>(b[2])} << 16 | uint32_t{static_cast<unsigned char>(b[3])} << 24;
}

struct riff_chunk {
  std::string tag;
  int64_t begin = 0, length = 0;  // the data's offset and length
};

// The chunk at the input's position, whose data must end by limit; the input is left behind
// its data and pad byte. False at limit.
bool next_chunk(smf_input& in, int64_t limit, riff_chunk& c) {
  int64_t at = in.position();
  if (at >= limit) return false;
  std::string head = read_bytes(in, 8);
  if (static_cast<int64_t>(head.size()) < 8 || at + 8 > limit) input_error("RIFF chunk header cut short", at);
  c.tag = head.substr(0, 4);
  c.begin = at + 8;
  c.length = little_endian(head.substr(4));
  int64_t padded = c.length + (c.length & 1);
  if (c.begin + c.length > limit)
    input_error("RIFF chunk " + shown_in_message(c.tag) + " runs past the end of the file", at);
  if (c.begin + padded > limit)
    input_error("RIFF chunk " + shown_in_message(c.tag) + " lacks its pad byte", c.begin + c.length);
  in.seek(c.begin + padded);
  return true;
}

// The text of an INFO entry: its bytes up to the first NUL.
std::string info_text(smf_input& in, const riff_chunk& c) {
  int64_t back = in.position();
  in.seek(c.begin);
  std::string s = read_bytes(in, static_cast<size_t>(c.length));
  in.seek(back);
  return s.substr(0, s.find('\0'));
}

void read_info_list(smf_input& in, const riff_chunk& list, riff_midi& found) {
  int64_t back = in.position();
  in.seek(list.begin);
  if (list.length >= 4 && read_bytes(in, 4) == "INFO") {
    riff_chunk entry;
    while (next_chunk(in, list.begin + list.length, entry)) {
      if (entry.tag == "INAM") found.name = info_text(in, entry);
      if (entry.tag == "ICOP") found.copyright = info_text(in, entry);
    }
  }
  in.seek(back);
}

}  // namespace

std::optional<riff_midi> open_riff_midi(smf_input& in) {
  std::string head = read_bytes(in, 12);
  if (head.size() < 12 || head.compare(0, 4, "RIFF") != 0 || head.compare(8, 4, "RMID") != 0) {
    in.seek(0);
    return std::nullopt;
  }
  int64_t form_end = 8 + int64_t{little_endian(head.substr(4, 4))};
  if (form_end > in.total_size()) input_error("RIFF file runs past the end of the file", 4);
  riff_midi found;
  bool have_data = false;
  riff_chunk c;
  while (next_chunk(in, form_end, c)) {
    if (c.tag == "data" && !have_data) {
      have_data = true;
      found.begin = c.begin;
      found.end = c.begin + c.length;
    } else if (c.tag == "LIST") {
      read_info_list(in, c, found);
    }
  }
  if (!have_data) input_error("RIFF file without a MIDI data chunk", form_end);
  in.seek(found.begin);
  if (read_bytes(in, 4) != "MThd") input_error("RIFF MIDI data chunk does not start with MThd", found.begin);
  in.narrow(found.begin, found.end);
  return found;
}

}  // namespace tracksnip
