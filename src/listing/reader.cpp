// The listing's consumer of the event reader, and the reading of every track through it: in one
// reading, or, where the tracks are worth it, their whole chunks on threads at once.
#include "listing/reader.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/failure.h"
#include "parallel/speed_limits.h"
#include "parallel/track_threads.h"
#include "smf/event.h"
#include "tempo/prescan.h"

namespace tracksnip {

namespace {

// The unit of the activity strip that a tick falls in: its bar, or without bars its second
// (from 1); 0 when the division gives no time scale at all.
class activity_clock {
 public:
  explicit activity_clock(const listing& file) : l(file), cursor(file.bars) {}
  int64_t unit(tick_count tick) {
    if (l.bars.has_bars()) return cursor.bar(tick);
    if (l.has_seconds()) return static_cast<int64_t>(l.tempo.tick_to_seconds(tick).whole_seconds()) + 1;
    return 0;
  }

 private:
  const listing& l;
  bar_cursor cursor;
};

// One track's row of the listing, with the markers, key signatures and warnings it holds, until
// the listing takes it.
struct track_row {
  explicit track_row(int number) : facts(number) {}
  track_facts facts;
  std::vector<marker> markers;
  std::vector<key_signature> keys;
  std::vector<std::string> warnings;
  bool damaged = false;
  bool events_after_end = false;
  int64_t lyric_events = 0;   // meta 0x05
  int64_t karaoke_texts = 0;  // text events (meta 0x01) of a karaoke track but its "@" header lines
};

// Gathers one track's facts, and the markers and key signatures it holds, event by event; the
// listing's maps give the times.
class track_reader {
 public:
  track_reader(const message_buffer& event_data, const listing& maps, track_row& r, track_watcher* w)
      : msg(event_data), row(r), track(r.facts), clock(maps), watcher(w) {}

  bool at(tick_count time) {
    now = time;
    if (track.end_of_track) row.events_after_end = true;
    return true;
  }
  void chanmessage(int status, int c1, int c2) {
    int channel = status & 0x0F;
    track.channels |= static_cast<uint16_t>(1u << channel);
    if (watcher != nullptr) watcher->chanmessage(now, status, c1, c2);
    if ((status & 0xF0) == 0x90 && c2 > 0) note_on(channel, c1);
    if ((status & 0xF0) == 0xC0) program_change(channel, c1);
  }
  void metaevent(int type) {
    switch (type) {
      case 0x03:
        if (!track.name) track.name = text();
        break;
      case 0x01: text_event(); break;
      case 0x05: row.lyric_events++; break;
      case 0x06: row.markers.push_back(marker{now, track.number, text()}); break;
      case 0x59:
        row.keys.push_back(key_signature{now, track.number, static_cast<int8_t>(msg.byte_at(0)), msg.byte_at(1) == 1});
        break;
      case 0x2F: track.end_of_track = true; break;
    }
  }
  void sysex() {}
  // A karaoke track is one that holds an "@" header line; its other text events are the words.
  void count_lyrics() {
    if (!karaoke) row.karaoke_texts = 0;
    track.lyrics = row.lyric_events + row.karaoke_texts;
  }

  tick_count now = 0;

 private:
  void note_on(int channel, int note) {
    if (!track.notes) {
      track.notes = std::make_unique<note_facts>();
      track.notes->first = now;
      track.notes->lowest = track.notes->highest = note;
    }
    note_facts& n = *track.notes;
    n.count++;
    n.by_channel[static_cast<size_t>(channel)]++;
    n.last = now;
    n.lowest = std::min(n.lowest, note);
    n.highest = std::max(n.highest, note);
    count_note(n.activity, clock.unit(now));
  }
  static void count_note(std::vector<activity_run>& activity, int64_t unit) {
    if (!activity.empty() && activity.back().unit == unit)
      activity.back().notes++;
    else
      activity.push_back(activity_run{unit, 1});
  }
  void text_event() {
    if (msg.size() > 0 && msg.byte_at(0) == '@')
      karaoke = true;
    else
      row.karaoke_texts++;
  }
  void program_change(int channel, int program) {
    size_t seen = static_cast<size_t>(channel * 256 + program);
    if (programs_seen[seen]) return;
    programs_seen[seen] = true;
    track.programs.push_back(program_use{channel, program, now});
  }
  std::string text() const { return std::string(reinterpret_cast<const char*>(msg.data()), msg.size()); }

  const message_buffer& msg;
  track_row& row;
  track_facts& track;
  activity_clock clock;
  track_watcher* watcher;
  std::bitset<16 * 256> programs_seen;  // channel * 256 + program
  bool karaoke = false;                 // an "@" header line seen
};

template <class Report>
void warn(Report& report, const std::string& text, bool damage) {
  report.warnings.push_back(text);
  report.damaged = report.damaged || damage;
}

// The tempo map and bar map from the first track. A first track that cannot be read to its end
// gives the maps of what was read; its own reading reports why.
void read_maps(smf_input& in, message_buffer& msg, listing& file) {
  file.tempo.reset_tempo_map();
  int64_t start = in.position();
  try {
    prescan_first_track(in, msg, file.tempo, file.bars);
  } catch (const run_failure&) {
    if (!in.seek(start)) throw;
  }
}

std::string signature_text(const ignored_signature& s) {
  std::string denominator =
      s.denominator_power <= 30 ? std::to_string(1 << s.denominator_power) : "2^" + std::to_string(s.denominator_power);
  return "track 1: the time signature " + std::to_string(s.numerator) + "/" + denominator + " at tick " +
         std::to_string(s.tick) + (s.sets_meter ? " comes before the previous one" : " sets no meter") +
         ", and is ignored";
}

// The warnings of a track read: its error, and the loose ends that did not stop it.
void report_track(track_row& row) {
  const track_facts& track = row.facts;
  std::string where = "track " + std::to_string(track.number);
  if (!track.error.empty())
    warn(row, where + ": " + track.error, true);
  else if (!track.end_of_track)
    warn(row, where + " has no end-of-track event", false);
  if (row.events_after_end) warn(row, where + " has events after its end-of-track event", false);
}

// Where the reading stands after a track chunk: at the next one; at the input's end, after a
// chunk or before a chunk's tag; or stopped.
enum class after_track { next, input_ended, no_chunk, stopped };

// Reads the next track chunk into row: its events until a fatal report, which becomes the row's
// error, and its warnings; then moves the input to the chunk's declared end.
after_track read_track(smf_input& in, message_buffer& msg, const listing& file, track_row& row,
                       listing_watcher* watcher) {
  track_facts& track = row.facts;
  track_reader reader(msg, file, row, watcher != nullptr ? watcher->watch_track(track.number) : nullptr);
  int64_t chunk_end = -1;
  try {
    if (!in.open_chunk("MTrk")) return after_track::no_chunk;
    chunk_end = in.position() + in.chunk_left();
    track.end = read_events(in, msg, reader);
    if (in.chunk_left() < 0) track.error = "its last event runs past the end of its chunk";
  } catch (const run_failure& e) {
    track.end = reader.now;
    track.error = chunk_end < 0 ? e.message : e.message + " at tick " + std::to_string(reader.now);
  }
  reader.count_lyrics();
  report_track(row);
  if (chunk_end < 0) return after_track::stopped;
  if (chunk_end > in.total_size()) return after_track::input_ended;
  return in.seek(chunk_end) ? after_track::next : after_track::stopped;
}

// The listing takes a row: the track, its lyrics, markers, key signatures and warnings, after
// those of the tracks before it.
void take_row(listing& file, track_row& row) {
  file.tracks.push_back(std::move(row.facts));
  file.lyric_events += row.lyric_events;
  file.karaoke_texts += row.karaoke_texts;
  file.markers.insert(file.markers.end(), row.markers.begin(), row.markers.end());
  file.keys.insert(file.keys.end(), row.keys.begin(), row.keys.end());
  file.warnings.insert(file.warnings.end(), row.warnings.begin(), row.warnings.end());
  file.damaged = file.damaged || row.damaged;
}

// One thread's reading of the rows it is handed.
struct row_reader {
  std::vector<std::optional<track_row>>& rows;
  const listing& file;
  int first;  // the number of the first track placed (from 1)
  smf_input& in;
  message_buffer& msg;
  listing_watcher* watcher;

  int64_t read(int i) {
    track_row& row = rows[static_cast<size_t>(i)].emplace(first + i);
    return read_track(in, msg, file, row, watcher) == after_track::next ? in.position() : -1;
  }
  void failed(int) {}
  void finish() {}
};

// The threads a listing's tracks are read on, more when a watcher reads them too.
int most_threads_for(const listing_watcher* watcher) {
  const speed_limits& limits = current_speed_limits();
  return watcher != nullptr ? limits.most_roll_threads : limits.most_listing_threads;
}

// Where the tracks are worth threads, the whole track chunks from the input's position on, read
// on threads into rows of their own (one reading finds them at the same places, since it goes on
// at each chunk's declared end); the listing takes the rows whose readings count, in track order,
// and the input then stands after the last of them.
void read_whole_chunks_on_threads(smf_input& in, listing& file, listing_watcher* watcher) {
  int first = static_cast<int>(file.tracks.size()) + 1;
  placed_tracks placed = place_tracks(in, file.header.ntrks - (first - 1), most_threads_for(watcher));
  if (placed.threads == 0) return;
  std::vector<std::optional<track_row>> rows(static_cast<size_t>(placed.count()));
  std::vector<int64_t> ends = read_placed_tracks(in, placed, [&](int, smf_input& own, message_buffer& msg) {
    return row_reader{rows, file, first, own, msg, watcher};
  });
  int counted = readings_that_count(placed, ends);
  for (int i = 0; i < counted; i++) {
    take_row(file, *rows[static_cast<size_t>(i)]);
    rows[static_cast<size_t>(i)].reset();
  }
  if (counted > 0) in.seek(ends[static_cast<size_t>(counted) - 1]);
}

// The first track's own warnings: what its maps leave out.
void report_maps(listing& file) {
  for (const ignored_signature& s : file.bars.ignored()) warn(file, signature_text(s), false);
  if (int64_t left_out = file.tempo.tempo_events_left_out())
    warn(file,
         "track 1: " + std::to_string(left_out) + " tempo events after the first " +
             std::to_string(max_tempo_segments - 1) +
             " are left out of the tempo map; later times follow the last tempo it holds, as a cut's do",
         false);
}

// The tracks the header declares beyond those read.
void report_unread_tracks(listing& file, after_track last) {
  int read = static_cast<int>(file.tracks.size());
  int declared = file.header.ntrks;
  if (read >= declared) return;
  bool one = read + 1 == declared;
  std::string tracks = one ? "track " + std::to_string(declared)
                           : "tracks " + std::to_string(read + 1) + " to " + std::to_string(declared);
  if (last == after_track::stopped)
    warn(file, tracks + " not read: the reading stopped at track " + std::to_string(read), true);
  else
    warn(file, tracks + (one ? " is" : " are") + " missing from the input", true);
}

}  // namespace

listing read_listing(smf_input& in, message_buffer& msg, listing_watcher* watcher) {
  listing file(readheader(in));
  read_maps(in, msg, file);
  report_maps(file);
  read_whole_chunks_on_threads(in, file, watcher);
  after_track last = after_track::next;
  while (last == after_track::next && static_cast<int>(file.tracks.size()) < file.header.ntrks) {
    track_row row(static_cast<int>(file.tracks.size()) + 1);
    last = read_track(in, msg, file, row, watcher);
    if (last != after_track::no_chunk) take_row(file, row);
  }
  report_unread_tracks(file, last);
  for (const track_facts& t : file.tracks) file.length = std::max(file.length, t.end);
  auto by_tick = [](const auto& a, const auto& b) { return a.tick < b.tick; };
  std::stable_sort(file.markers.begin(), file.markers.end(), by_tick);
  std::stable_sort(file.keys.begin(), file.keys.end(), by_tick);
  return file;
}

}  // namespace tracksnip
