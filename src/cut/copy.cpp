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
#include "smf/chunkcopy.h"
#include "smf/event.h"

namespace tracksnip {

void warn_missing_track(messages& texts, int i) {
  char text[64];
  std::snprintf(text, sizeof text, "track %d is missing from the input", i + 1);
  error(texts, text);
}

void write_missing_track(run_context& run, int i, bool selected, byte_sink& out) {
  warn_missing_track(run.texts, i);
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
  int32_t reached = run.filter.max_currtime;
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
  bool at(int32_t) const { return !found; }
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

void copy_tracks(run_context& run, byte_sink& out, bool verbatim, bool gather_maps) {
  long sent = 0;
  for (int i = 0; i < run.header.ntrks; i++) {
    run.filter.no_channel_message = true;
    bool first_gathers = gather_maps && i == 0;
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
  }
}

}  // namespace tracksnip
