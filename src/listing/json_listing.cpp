// The JSON listing, member by member. A time is given by the members tick, seconds, bar and
// beat; seconds are null without a time scale, bar and beat without bars.
#include "listing/json_listing.h"

#include <string>

#include "common/json.h"
#include "listing/names.h"
#include "smf/header.h"

namespace tracksnip {

namespace {

constexpr int time_decimals = 6;  // microseconds, as the duration line of a cut

// The members tick, seconds, bar and beat of a time, in the object being written.
void time_members(json_writer& j, const listing& file, tick_count tick) {
  j.key("tick").number(tick);
  j.key("seconds");
  if (file.has_seconds())
    j.decimal(fixed_text(file.tempo.tick_to_seconds(tick), time_decimals));
  else
    j.null();
  if (file.bars.has_bars()) {
    bar_position p = file.bars.at(tick);
    j.key("bar").number(p.bar).key("beat").number(p.beat, time_decimals);
  } else {
    j.key("bar").null().key("beat").null();
  }
}

void time_object(json_writer& j, const listing& file, tick_count tick) {
  j.begin_object();
  time_members(j, file, tick);
  j.end_object();
}

// Only an absent text becomes null. One that is present but empty is still written as a string, so
// callers that want null for empty text turn it into nullopt first.
void optional_string(json_writer& j, const std::optional<std::string>& text) {
  if (text)
    j.string(*text);
  else
    j.null();
}

void header_members(json_writer& j, const listing& file) {
  const smf_header& h = file.header;
  j.key("file");
  optional_string(j, file.file);
  j.key("dry_run").boolean(file.dry_run);
  j.key("container");
  if (file.container) {
    j.begin_object().key("type").string("RMID").key("name");
    optional_string(j, file.container->name.empty() ? std::nullopt : std::optional<std::string>(file.container->name));
    j.key("copyright");
    optional_string(
        j, file.container->copyright.empty() ? std::nullopt : std::optional<std::string>(file.container->copyright));
    j.end_object();
  } else {
    j.null();
  }
  j.key("format").number(int64_t{h.format});
  j.key("track_count").number(int64_t{h.ntrks});
  if (smpte_division(h.division)) {
    j.key("division").null().key("smpte").begin_object();
    j.key("fps").number(smpte_frame_rate(h.division), 2);
    j.key("ticks_per_frame").number(int64_t{smpte_ticks_per_frame(h.division)});
    j.end_object();
  } else {
    j.key("division").number(int64_t{h.division}).key("smpte").null();
  }
  j.key("length").begin_object().key("ticks").number(file.length).key("seconds");
  if (file.has_seconds())
    j.decimal(fixed_text(file.tempo.tick_to_seconds(file.length), time_decimals));
  else
    j.null();
  j.key("bars");
  if (file.bars.has_bars())
    j.number(file.bar_count());
  else
    j.null();
  j.end_object();
}

// The tempo map's segments after its start of 120 BPM, which holds only until the first.
void tempos(json_writer& j, const listing& file) {
  j.key("tempos").begin_array();
  const std::vector<tempo_segment>& segments = file.tempo.segments();
  for (size_t i = 1; i < segments.size(); i++) {
    const tempo_segment& s = segments[i];
    j.begin_object();
    time_members(j, file, s.tick);
    j.key("us_per_quarter").number(int64_t{s.tempo}).key("bpm");
    // The tempo is in microseconds per quarter note, so 500000 gives 60000000 / 500000 = 120 BPM.
    // A tempo of 0 has no finite rate, and JSON has no number for infinity, hence null.
    if (s.tempo > 0)
      j.number(60000000.0 / s.tempo, 3);
    else
      j.null();
    j.end_object();
  }
  j.end_array();
}

void time_signatures(json_writer& j, const listing& file, messages& texts) {
  j.key("time_signatures").begin_array();
  for (const meter& m : file.bars.meters()) {
    if (!m.stated) continue;
    j.begin_object().key("tick").number(m.tick).key("bar");
    if (file.bars.has_bars())
      j.number(m.bar);
    else
      j.null();
    j.key("numerator").number(int64_t{m.numerator}).key("denominator").number(int64_t{m.denominator});
    j.end_object();
    texts.say(j.take());
  }
  j.end_array();
}

void key_signatures(json_writer& j, const listing& file, messages& texts) {
  j.key("key_signatures").begin_array();
  for (const key_signature& k : file.keys) {
    j.begin_object();
    time_members(j, file, k.tick);
    j.key("track").number(int64_t{k.track}).key("sharps").number(int64_t{k.sharps}).key("minor").boolean(k.minor);
    j.key("name");
    optional_string(j, key_name(k.sharps, k.minor));
    j.end_object();
    texts.say(j.take());
  }
  j.end_array();
}

void markers(json_writer& j, const listing& file, messages& texts) {
  j.key("markers").begin_array();
  for (const marker& m : file.markers) {
    j.begin_object();
    time_members(j, file, m.tick);
    j.key("track").number(int64_t{m.track}).key("text").string(m.text);
    j.end_object();
    texts.say(j.take());
  }
  j.end_array();
}

void track(json_writer& j, const listing& file, const track_facts& t) {
  j.begin_object().key("number").number(int64_t{t.number}).key("name");
  optional_string(j, t.name);
  j.key("channels").begin_array();
  for (int c = 0; c < 16; c++)
    if (t.channels >> c & 1) j.number(int64_t{c + 1});
  j.end_array().key("programs").begin_array();
  for (const program_use& p : t.programs) {
    j.begin_object().key("channel").number(int64_t{p.channel + 1}).key("program").number(int64_t{p.program});
    j.key("name");
    optional_string(j, program_name(p.channel, p.program));
    j.key("tick").number(p.tick).end_object();
  }
  j.end_array().key("notes").number(t.note_count()).key("notes_per_channel").begin_object();
  const note_facts* n = t.notes.get();
  for (int c = 0; n && c < 16; c++)
    if (int64_t count = n->by_channel[static_cast<size_t>(c)]) j.key(std::to_string(c + 1)).number(count);
  j.end_object();
  j.key("lowest");
  optional_string(j, n ? std::optional(note_name(n->lowest)) : std::nullopt);
  j.key("highest");
  optional_string(j, n ? std::optional(note_name(n->highest)) : std::nullopt);
  for (auto [name, value] :
       {std::pair{"lowest_number", &note_facts::lowest}, std::pair{"highest_number", &note_facts::highest}}) {
    j.key(name);
    if (n)
      j.number(int64_t{n->*value});
    else
      j.null();
  }
  for (auto [name, tick] : {std::pair{"first", &note_facts::first}, std::pair{"last", &note_facts::last}}) {
    j.key(name);
    if (n)
      time_object(j, file, n->*tick);
    else
      j.null();
  }
  j.key("lyrics").number(t.lyrics).key("end");
  time_object(j, file, t.end);
  j.key("end_of_track").boolean(t.end_of_track).key("error");
  optional_string(j, t.error.empty() ? std::nullopt : std::optional(t.error));
  j.end_object();
}

}  // namespace

void json_listing(const listing& file, messages& texts) {
  json_writer j;
  j.begin_object();
  header_members(j, file);
  tempos(j, file);
  time_signatures(j, file, texts);
  key_signatures(j, file, texts);
  markers(j, file, texts);
  j.key("tracks").begin_array();
  for (const track_facts& t : file.tracks) {
    track(j, file, t);
    texts.say(j.take());
  }
  j.end_array().key("warnings").begin_array();
  for (const std::string& w : file.warnings) {
    j.string(w);
    texts.say(j.take());
  }
  j.end_array().end_object();
  texts.say(j.take() + "\n");
}

void json_listing_error(const std::optional<std::string>& file, const std::string& message, int track,
                        std::optional<int64_t> offset, messages& texts) {
  json_writer j;
  j.begin_object().key("file");
  optional_string(j, file);
  j.key("error").begin_object().key("message").string(message).key("track");
  if (track > 0)
    j.number(int64_t{track});
  else
    j.null();
  j.key("offset");
  if (offset)
    j.number(*offset);
  else
    j.null();
  j.end_object().end_object();
  texts.say(j.take() + "\n");
}

}  // namespace tracksnip
