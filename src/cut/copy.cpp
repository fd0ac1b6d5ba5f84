// write_copy with its two paths: the verbatim copy moves a chunk's bytes unparsed; the filtered
// copy parses the events through the filter and closes the track with note-offs, the filler
// pair where due, and one end-of-track event.
#include "cut/copy.h"

#include <algorithm>
#include <cstdio>

#include "common/failure.h"
#include "common/wrap.h"
#include "cut/bounds.h"
#include "cut/first_track.h"
#include "cut/time_bounds.h"
#include "cut/trim.h"
#include "parallel/threads.h"
#include "parallel/track_threads.h"
#include "smf/chunkcopy.h"
#include "smf/event.h"

namespace tracksnip {

void write_missing_track(run_context& run, int i, bool selected, byte_sink& out) {
  run.missing.note(run.texts, i);
  if (selected) write_empty_track_chunk(out);
}

// Reads the rest of the current chunk onto the track buffer in blocks.
static void append_rest_of_track(run_context& run) {
  smf_input& in = run.in;
  track_buffer& track = run.track;
  int64_t want = std::max<int64_t>(in.chunk_left(), 0);
  while (want > 0) {
    if (track.room() == 0) track.grow(1);
    size_t part = static_cast<size_t>(std::min<int64_t>(want, static_cast<int64_t>(track.room())));
    unsigned char* p = track.reserve(part);
    size_t got = in.read_block(p, part);
    track.commit(p + got);
    want -= static_cast<int64_t>(got);
    if (got < part) break;
  }
  if (want > 0) premature_eof(in);
  in.leave_chunk();
}

bool copytrack_verbatim(run_context& run) {
  if (!run.in.open_chunk("MTrk")) return false;
  run.track.alloc_trackdata(run.in.chunk_left(), run.in.left());
  append_rest_of_track(run);
  return true;
}

void close_filtered_track(copy_filter& f, int i, bool filler) {
  f.turn_off_all_playing_notes();
  if (i > 1 && f.no_channel_message && filler) f.write_filler_pair();
  f.lift_pedals();
  f.copy_metaeot();
}

// Track i through the filter and closed; written when selected. With gather_maps the first
// track's reading also gathers the tempo and bar maps.
static void copy_filtered_track(run_context& run, int i, bool selected, byte_sink& out, bool gather_maps = false) {
  copy_filter& f = run.filter;
  f.init_notechan();
  if (gather_maps ? !read_first_track_once(run) : f.readtrack(run.in) < 0) {
    write_missing_track(run, i, selected, out);
    return;
  }
  close_filtered_track(f, i, !run.opts.nofiller);
  run.in.ignore_rest_of_track();
  if (selected) {
    run.notes_out += f.notes_written;
    mf_write_track_chunk(out, run.track);
  }
}

// The first track of a format 1 file that the track list leaves out, copied for its tempo map:
// filtered with no channel, so its meta and system-exclusive events are kept under the
// interval's rules. In a verbatim run the latest time a parsed track reaches stays as it was.
static void copy_tempo_track(run_context& run, byte_sink& out, bool verbatim, bool gather_maps) {
  tick_count reached = run.filter.max_currtime;
  run.filter.select_channels(tempo_track_channels);
  copy_filtered_track(run, 0, true, out, gather_maps);
  run.filter.select_channels(run.channel_mask);
  if (verbatim) run.filter.max_currtime = reached;
}

void set_up_interval(run_context& run) {
  reading_track(run.in, 1, [&] {
    read_maps_and_seconds_bounds(run.in, run.msg, run.tempo, run.bars, run.bounds, run.opts);
    convert_musical_bounds(run);
  });
  check_interval(run.bounds);
}

void write_copy(run_context& run, byte_sink& out) {
  int64_t tracks_at = run.in.position();
  if (reads_first_track_once(run)) {
    run.tempo.reset_tempo_map();
    copy_tracks(run, out, false, true);
    warn_if_silent(run, tracks_at, false, "the cut");
    return;
  }
  set_up_interval(run);
  if (run.plan.trim) trim_interval(run);
  bool verbatim = run.plan.verbatim(run.bounds);
  copy_tracks(run, out, verbatim);
  warn_if_silent(run, tracks_at, verbatim, "the cut");
}

namespace {

// Reads a track up to its first note-on with a velocity.
struct note_finder {
  bool found = false;
  bool at(tick_count) const { return !found; }
  void chanmessage(int status, int, int c2) { found = found || ((status & 0xF0) == 0x90 && c2 > 0); }
  void metaevent(int) {}
  void sysex() {}
};

}  // namespace

notes_found find_notes(run_context& run, int64_t at, bool verbatim) {
  notes_found found;
  try {
    if (!run.in.seek(at)) return found;
    for (int i = 0; i < run.header.ntrks && !(found.input && (found.copied || !verbatim)); i++) {
      if (!run.in.open_chunk("MTrk")) break;
      note_finder finder;
      read_events(run.in, run.msg, finder);
      run.in.ignore_rest_of_track();
      found.input = found.input || finder.found;
      found.copied =
          found.copied || (finder.found && verbatim && run.track_selected(i) && !(i == 0 && run.keeps_tempo_track()));
    }
  } catch (const run_failure&) {
    // the notes found before it
  }
  return found;
}

void warn_no_note(messages& texts, const std::string& what) { texts.warn("warning: " + what + " holds no note"); }

// A verbatim copy of every track holds the input's notes as they are.
void warn_if_silent(run_context& run, int64_t at, bool verbatim, const std::string& what) {
  if (run.notes_out > 0 || (verbatim && !run.plan.selects_tracks)) return;
  notes_found found = find_notes(run, at, verbatim);
  if (found.input && !found.copied) warn_no_note(run.texts, what);
}

// Each MiB written is sent on its way to the disk, so that the rename that puts the file in place,
// which would start that for the whole file, finds it begun.
static void send_written(byte_sink& out, long& sent) {
  FILE* stream = out.file();
  if (stream == nullptr || std::ftell(stream) - sent < (1L << 20)) return;
  long to = start_writeout(stream, sent);
  if (to >= 0) sent = to;
}

// The next track of a filtered cut read ahead, on a thread of its own, from where its chunk header
// puts it, through a copy of the run's filter as the track before finds it (each track starts the
// filter's state anew). The reading counts when it read its track to the end and the run's reading
// of the track before ended where it began, as one reading's does unless an event runs past the
// end of its chunk; else the run reads the track itself, and meets any error there.
class track_ahead {
 public:
  track_ahead(const run_context& run, int i, int64_t at)
      : filter(run.filter),
        fd(run.in.file()),
        size(run.in.total_size()),
        filler(!run.opts.nofiller),
        index(i),
        from(at) {
    filter.write_to(track);
    filter.read_data_from(msg);
    filter.report_to(texts);
  }
  track_ahead(const track_ahead&) = delete;
  track_ahead& operator=(const track_ahead&) = delete;

  // On the thread: the track from its tag to the end of its reading.
  void read() {
    try {
      in.attach_file(fd, size);
      if (!in.seek(from)) return;
      filter.no_channel_message = true;
      filter.init_notechan();
      if (filter.readtrack(in) < 0) return;
      close_filtered_track(filter, index, filler);
      stopped = in.position();
      left = in.chunk_left();
      in.ignore_rest_of_track();
      read_whole = true;
    } catch (...) {
      // the run reads the track itself
    }
  }
  // Once the run has read the track before: false when the reading ahead does not count. Else its
  // texts, reach and notes are the run's, its chunk is written when selected, and the run's input
  // stands where one reading of the track leaves it.
  bool take(run_context& run, byte_sink& out) {
    if (!read_whole || run.in.position() != from) return false;
    run.texts.append(texts);
    run.filter.max_currtime = std::max(run.filter.max_currtime, filter.max_currtime);
    if (run.track_selected(index)) {
      run.notes_out += filter.notes_written;
      mf_write_track_chunk(out, track);
    }
    if (!run.in.seek(stopped)) input_error("cannot return to the track after", stopped);
    run.in.enter_chunk(left);
    run.in.ignore_rest_of_track();
    return true;
  }

 private:
  copy_filter filter;
  track_buffer track;
  message_buffer msg;
  messages texts;
  smf_input in;
  int fd;
  int64_t size;
  bool filler;
  int index;            // the track (from 0)
  int64_t from;         // where its tag stands
  int64_t stopped = 0;  // where its reading stopped, with left bytes of its chunk unread
  int64_t left = 0;
  bool read_whole = false;
};

// Track i and, read ahead, track i + 1, which the chunk headers put at next_at; returns the tracks
// copied.
static int copy_filtered_pair(run_context& run, int i, byte_sink& out, bool gather_maps, int64_t next_at) {
  track_ahead next(run, i + 1, next_at);
  run_on_threads(2, [&](int thread) {  // without a second thread, nothing is read ahead
    if (thread == 1)
      next.read();
    else
      reading_track(run.in, i + 1, [&] {
        if (i == 0 && run.keeps_tempo_track())
          copy_tempo_track(run, out, false, gather_maps);
        else
          copy_filtered_track(run, i, run.track_selected(i), out, gather_maps);
      });
  });
  return next.take(run, out) ? 2 : 1;
}

void copy_tracks(run_context& run, byte_sink& out, bool verbatim, bool gather_maps) {
  long sent = 0;
  // A large file's filtered tracks are read two at once.
  placed_tracks placed = verbatim ? placed_tracks{} : place_tracks(run.in, run.header.ntrks, 2);
  for (int i = 0; i < run.header.ntrks;) {
    run.filter.no_channel_message = true;
    bool first_gathers = gather_maps && i == 0;
    if (placed.threads > 1 && i + 1 < placed.count()) {
      i += copy_filtered_pair(run, i, out, first_gathers, placed.places[static_cast<size_t>(i) + 1]);
      send_written(out, sent);
      continue;
    }
    reading_track(run.in, i + 1, [&] {
      if (i == 0 && run.keeps_tempo_track()) {
        copy_tempo_track(run, out, verbatim, first_gathers);
      } else if (!verbatim) {
        copy_filtered_track(run, i, run.track_selected(i), out, first_gathers);
        send_written(out, sent);
      } else if (!pass_track_chunk(run.in, run.track_selected(i) ? &out : nullptr)) {
        write_missing_track(run, i, run.track_selected(i), out);
      }
    });
    i++;
  }
  run.missing.say(run.texts);
}

}  // namespace tracksnip
