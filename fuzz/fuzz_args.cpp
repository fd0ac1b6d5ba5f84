// libFuzzer target: the command line's reading. The input is the arguments after the program's
// name, each ended by a NUL byte (the last one by the input's end). The reading never fails
// but as the program does, with a status it has and a text that says why, and no text it gives
// holds a raw control byte or a byte outside UTF-8. A command line it accepts is then run on
// a small song in memory, whose texts are held to the same.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "common/text.h"
#include "fuzz_support.h"
#include "tracksnip/tracksnip.h"

using fuzzing::check;

namespace {

// Printable UTF-8 and line ends only.
bool shows_nothing_raw(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    tracksnip::file_char c = tracksnip::char_at(text, at);
    if (!c.utf8 || (tracksnip::is_control(c.code) && c.code != '\n')) return false;
    at += c.length;
  }
  return true;
}

void check_texts(const std::string& out_text, const std::string& err_text) {
  check(shows_nothing_raw(out_text) && shows_nothing_raw(err_text));
}

// A song of two tracks in 3/4: a tempo change, the markers Verse, Chorus and Verse again, notes
// on channels 1 and 10, a program, the sustain pedal and a pitch bend.
const std::vector<uint8_t> song = {
    0x4d, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x01, 0x00, 0x02, 0x01, 0xe0, 0x4d, 0x54, 0x72, 0x6b, 0x00,
    0x00, 0x00, 0x42, 0x00, 0xff, 0x03, 0x04, 0x73, 0x6f, 0x6e, 0x67, 0x00, 0xff, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08,
    0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20, 0x00, 0xff, 0x06, 0x05, 0x56, 0x65, 0x72, 0x73, 0x65, 0x8b, 0x20, 0xff,
    0x06, 0x06, 0x43, 0x68, 0x6f, 0x72, 0x75, 0x73, 0x83, 0x60, 0xff, 0x51, 0x03, 0x06, 0x1a, 0x80, 0x87, 0x40, 0xff,
    0x06, 0x05, 0x56, 0x65, 0x72, 0x73, 0x65, 0x8b, 0x20, 0xff, 0x2f, 0x00, 0x4d, 0x54, 0x72, 0x6b, 0x00, 0x00, 0x00,
    0x38, 0x00, 0xc0, 0x05, 0x00, 0x90, 0x3c, 0x60, 0x83, 0x60, 0x80, 0x3c, 0x40, 0x00, 0x99, 0x24, 0x64, 0x81, 0x70,
    0x89, 0x24, 0x00, 0x00, 0xb0, 0x40, 0x7f, 0x00, 0x90, 0x40, 0x5a, 0x87, 0x40, 0xb0, 0x40, 0x00, 0x00, 0x80, 0x40,
    0x00, 0x00, 0xe0, 0x00, 0x50, 0x83, 0x60, 0x90, 0x43, 0x50, 0x85, 0x50, 0x80, 0x43, 0x00, 0x00, 0xff, 0x2f, 0x00,
};

// The run a command line asks for, on the song.
void run_on_song(const tracksnip::parse_result& p) {
  tracksnip::result r;
  if (p.roll)
    r = tracksnip::roll(p.opts, song, p.roll_width);
  else if (p.list)
    r = tracksnip::list(p.opts, song, p.json);
  else if (p.opts.every)
    r = tracksnip::split(p.opts, song);  // at most 4320 pieces, one a tick
  else
    r = tracksnip::cut(p.opts, song);
  check(r.status == 0 || r.status == 1);
  check_texts(r.out_text, r.err_text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args{"tracksnip"};
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  for (size_t end; !rest.empty(); rest.remove_prefix(end + (end < rest.size()))) {
    end = std::min(rest.find('\0'), rest.size());
    args.emplace_back(rest.substr(0, end));
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  tracksnip::parse_result p = tracksnip::parse_command_line(static_cast<int>(argv.size()), argv.data());
  check(p.status == 0 || p.status == 1);
  check_texts(p.out_text, p.err_text);
  if (!p.proceed) {
    check(!p.out_text.empty() || !p.err_text.empty());
    return 0;
  }
  check(p.status == 0);
  run_on_song(p);
  return 0;
}
