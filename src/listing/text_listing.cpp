// The text listing, section by section: the file's facts, the track table, the warnings.
#include "listing/text_listing.h"

#include <algorithm>

#include "common/decimal.h"
#include "common/streams.h"
#include "listing/activity_strip.h"
#include "listing/names.h"
#include "listing/text_format.h"
#include "smf/header.h"

namespace tracksnip {

namespace {

// Builds the text listing as one string from a finished listing, which it reads without changing.
// Each fact goes through a function of its own that returns whole lines, the label padded to this
// width so that the values line up. Positions go through where, so every section shows them in the
// same unit, and lists of unknown length go through wrapped. text_listing joins the sections in
// their fixed order. A fact the file lacks still gets its line, mostly with "none", while the RIFF
// line, the track table and the warnings are left out when there is nothing to show.
constexpr size_t label_width = 9;  // "Markers  "

// A tick as the file's division lets people read it: bar:beat, else m:ss.mmm, else ticks.
std::string where(const listing& file, tick_count tick) {
  if (file.bars.has_bars()) return bar_beat_text(file.bars.at(tick));
  if (file.has_seconds()) return clock_text(file.tempo.tick_to_seconds(tick));
  return "tick " + std::to_string(tick);
}

// "90 to 120 BPM"
std::string bpm_range(int32_t slowest, int32_t fastest) {
  std::string low = bpm_text(slowest), high = bpm_text(fastest);
  // Drops the four characters of " BPM" from the lower end, so that the unit stands once; "tempo
  // 0" has no unit to drop.
  return (slowest > 0 ? low.substr(0, low.size() - 4) : low) + " to " + high;
}

// Channels from 1, runs of three or more as ranges: "1-3,10".
std::string channel_list(uint16_t channels) {
  std::string out;
  for (int c = 0; c < 16;) {
    if (!(channels >> c & 1)) {
      c++;
      continue;
    }
    int last = c;
    while (last + 1 < 16 && (channels >> (last + 1) & 1)) last++;
    if (!out.empty()) out += ',';
    out += std::to_string(c + 1);
    // Two neighbours stay a pair, "1,2". Bits 0, 1, 2 and 9 (0x0207) give a run with last - c = 2,
    // then a single channel: "1-3,10".
    if (last - c >= 2)
      out += "-" + std::to_string(last + 1);
    else if (last > c)
      out += "," + std::to_string(last + 1);
    c = last + 1;
  }
  return out.empty() ? "-" : out;
}

std::string line(const char* label, const std::string& text) { return padded(label, label_width) + text + "\n"; }

std::string file_line(const listing& file) {
  std::string cut = file.dry_run ? ", as the cut would write it" : "";
  // The name gives way to the suffix, so that the line keeps to 80 columns: 71 are left for it, or
  // 44 in a dry run, whose suffix takes 27.
  size_t room = screen_width - label_width - cut.size();
  std::string name = !file.file ? "(from memory)" : printable(input_display_name(*file.file), room);
  std::string out = line("File", name + cut);
  if (const std::optional<riff_midi>& c = file.container) {
    std::string text = "MIDI file in an RMID container";
    if (!c->name.empty()) text += ", name \"" + printable(c->name, 30) + "\"";
    if (!c->copyright.empty()) text += ", copyright \"" + printable(c->copyright, 30) + "\"";
    out += line("RIFF", text);
  }
  return out;
}

std::string format_line(const listing& file) {
  const smf_header& h = file.header;
  std::string text =
      std::to_string(h.format) + ", " + std::to_string(h.ntrks) + (h.ntrks == 1 ? " track, " : " tracks, ");
  if (smpte_division(h.division)) {
    text += decimal_text(smpte_frame_rate(h.division), 2) + " frames per second, " +
            std::to_string(smpte_ticks_per_frame(h.division)) + " ticks per frame";
  } else if (h.division == 0) {
    text += "division 0 (no time scale)";
  } else {
    text += std::to_string(h.division) + " ticks per quarter note";
  }
  return line("Format", text);
}

std::string length_line(const listing& file) {
  std::string ticks = std::to_string(file.length) + " ticks";
  // Without a time scale, ticks are the one measure left.
  if (!file.has_seconds()) return line("Length", ticks);
  std::string text = clock_text(file.tempo.tick_to_seconds(file.length)) + ", " + ticks;
  if (file.bars.has_bars()) {
    int64_t bars = file.bar_count();
    text += ", " + std::to_string(bars) + (bars == 1 ? " bar" : " bars");
  } else {
    text += " (SMPTE time: no bars)";
  }
  return line("Length", text);
}

std::string tempo_line(const listing& file) {
  const std::vector<tempo_segment>& s = file.tempo.segments();
  // Finds the tempo in force at the start: the last segment at tick 0. Earlier ones there are
  // overridden at once and count neither as changes nor in the range. Segments of 500000 and
  // 600000 at tick 0, then 500000 at tick 960, give first_change 2, a start of 100 BPM and one
  // change, from 100 to 120. The list must hold at least one segment; a lone one is taken to mean
  // no tempo event.
  size_t first_change = 1;
  while (first_change < s.size() && s[first_change].tick <= 0) first_change++;
  const tempo_segment& start = s[first_change - 1];
  std::string text = bpm_text(start.tempo);
  if (s.size() == 1) text += " (no tempo event)";
  size_t changes = 0;  // tempo events that set the tempo in force are none
  for (size_t i = first_change; i < s.size(); i++) changes += s[i].tempo != s[i - 1].tempo;
  if (changes > 0) {
    // The comparison is reversed because more microseconds per quarter mean a slower tempo: the
    // "minimum" is the largest value. The starting tempo is part of the range.
    auto [slowest, fastest] =
        std::minmax_element(s.begin() + static_cast<long>(first_change - 1), s.end(),
                            [](const tempo_segment& a, const tempo_segment& b) { return a.tempo > b.tempo; });
    text += ", then " + std::to_string(changes) + (changes == 1 ? " change, " : " changes, ") +
            bpm_range(slowest->tempo, fastest->tempo);
  }
  if (!file.has_seconds())
    text += " (unused: no time scale)";
  else if (smpte_division(file.header.division))
    text += " (unused: SMPTE time)";
  return line("Tempo", text);
}

// With bars, every meter from bar 1 on; without, the time signatures the file states.
std::string meter_line(const listing& file) {
  const std::vector<meter>& meters = file.bars.meters();
  bool bars = file.bars.has_bars();
  if (bars && meters.size() == 1 && !meters[0].stated) return line("Meter", "4/4 (no time signature)");
  std::vector<std::string> items;
  const meter* in_force = nullptr;
  for (const meter& m : meters) {
    // A meter that repeats the one in force is left out. stated is compared too, so a 4/4 the file
    // states after an assumed 4/4 still gets its entry.
    if (in_force && m.stated == in_force->stated && m.numerator == in_force->numerator &&
        m.denominator == in_force->denominator)
      continue;
    in_force = &m;
    std::string text = std::to_string(m.numerator) + "/" + std::to_string(m.denominator);
    // Without bars an assumed meter is dropped, which can leave the list empty and the line
    // "none".
    if (bars)
      items.push_back(text + " from bar " + std::to_string(m.bar) + (m.stated ? "" : " (no time signature)"));
    else if (m.stated)
      items.push_back(text + " at " + where(file, m.tick));
  }
  if (items.empty()) return line("Meter", "none");
  return wrapped(padded("Meter", label_width), listed(items, ", "));
}

std::string key_line(const listing& file) {
  std::vector<std::string> items;
  const key_signature* previous = nullptr;
  for (const key_signature& k : file.keys) {
    // Drops a repeat at the same tick; the same key stated again later is listed again.
    if (previous && previous->tick == k.tick && previous->sharps == k.sharps && previous->minor == k.minor) continue;
    previous = &k;
    // A signature that key_name has no name for shows its raw count.
    std::string name = key_name(k.sharps, k.minor).value_or(std::to_string(k.sharps) + " sharps");
    items.push_back(name + " at " + where(file, k.tick));
  }
  if (items.empty()) return line("Key", "none");
  return wrapped(padded("Key", label_width), listed(items, ", "));
}

void marker_lines(const listing& file, messages& texts) {
  if (file.markers.empty()) return texts.say(line("Markers", "none"));
  const char* label = "Markers";
  for (const marker& m : file.markers) {
    std::string place = padded(where(file, m.tick), 9);
    if (file.bars.has_bars()) place += " " + padded(clock_text(file.tempo.tick_to_seconds(m.tick)), 9);
    size_t used = label_width + columns(place) + 1;
    texts.say(line(label, place + " " + printable(m.text, used < screen_width - 10 ? screen_width - used : 10)));
    label = "";
  }
}

std::string count_text(int64_t n, const std::string& thing) {
  return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

std::string lyrics_line(const listing& file) {
  if (file.lyric_events == 0 && file.karaoke_texts == 0) return line("Lyrics", "none");
  return line("Lyrics",
              count_text(file.lyric_events, "lyric event") + ", " + count_text(file.karaoke_texts, "karaoke text"));
}

// "ch 1: Acoustic Grand Piano, Violin; ch 10: drums", a piece for each program.
std::vector<std::string> program_pieces(const track_facts& t) {
  std::vector<std::string> pieces;
  for (int channel = 0; channel < 16; channel++) {
    bool first = true;
    for (const program_use& p : t.programs) {
      if (p.channel != channel) continue;
      if (!pieces.empty()) pieces.back() += first ? "; " : ", ";
      pieces.push_back((first ? "ch " + std::to_string(channel + 1) + ": " : "") + program_text(p.channel, p.program));
      first = false;
    }
  }
  return pieces;
}

// One row of the track table: number, name, channels, notes, lowest and highest, first and last.
std::string table_row(const std::string& number, const std::string& name, const std::string& channels,
                      const std::string& notes, const std::string& low, const std::string& high,
                      const std::string& first, const std::string& last) {
  // The columns before the last take 65 characters, which leaves 15 for it. It is not padded, so
  // rows end without blanks.
  return right_aligned(number, 4) + " " + padded(name, 19) + " " + padded(channels, 11) + " " +
         right_aligned(notes, 6) + " " + padded(low, 4) + " " + padded(high, 4) + " " + padded(first, 10) + " " + last +
         "\n";
}

std::string track_row(const listing& file, const track_facts& t) {
  std::string channels = channel_list(t.channels);
  if (channels.size() > 11) channels = channels.substr(0, 10) + "~";
  const note_facts* n = t.notes.get();
  std::string out =
      table_row(std::to_string(t.number), t.name ? printable(*t.name, 19) : "-", channels,
                std::to_string(t.note_count()), n ? note_name(n->lowest) : "-", n ? note_name(n->highest) : "-",
                n ? where(file, n->first) : "-", n ? where(file, n->last) : "-");
  if (!t.programs.empty()) out += wrapped("      ", program_pieces(t));
  if (!t.error.empty()) out += wrapped("      ", words("error: " + t.error));
  return out;
}

void warning_section(const listing& file, messages& texts) {
  if (file.warnings.empty()) return;
  texts.say("\nWarnings\n");
  for (const std::string& w : file.warnings) texts.say(wrapped("  ", words(w)));
}

}  // namespace

void text_listing(const listing& file, messages& texts) {
  texts.say(file_line(file) + format_line(file) + length_line(file) + tempo_line(file) + meter_line(file) +
            key_line(file));
  marker_lines(file, texts);
  texts.say(lyrics_line(file));
  if (!file.tracks.empty()) {
    texts.say("\n" + table_row("Trk", "Name", "Channels", "Notes", "Low", "High", "First", "Last"));
    for (const track_facts& t : file.tracks) texts.say(track_row(file, t));
  }
  activity_section(file, texts);
  warning_section(file, texts);
}

}  // namespace tracksnip
