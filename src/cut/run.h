// One run's state, owned by the run and passed by reference, and the run sequence over it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/interval.h"
#include "common/messages.h"
#include "cut/missing_tracks.h"
#include "cut/plan.h"
#include "filter/copy_filter.h"
#include "smf/header.h"
#include "smf/input.h"
#include "smf/msgbuf.h"
#include "smf/output.h"
#include "smf/riff.h"
#include "smf/trackbuf.h"
#include "tempo/bar_map.h"
#include "tempo/tempo_map.h"
#include "tracksnip/tracksnip.h"

namespace tracksnip {

struct run_context {
  explicit run_context(const options& opts);
  run_context(const run_context&) = delete;
  run_context& operator=(const run_context&) = delete;

  // Track i (from 0) is written: every track without a selection, else those it keeps.
  bool track_selected(int i) const {
    return !plan.selects_tracks ||
           (i < static_cast<int>(selected_tracks.size()) && selected_tracks[static_cast<size_t>(i)]);
  }
  // A format 1 file's first track holds its tempo map: a track selection that leaves it out
  // (a list without it, or an exclusion of it) still gets its meta events, so the excerpt keeps
  // its speed.
  bool keeps_tempo_track() const { return header.format == 1 && plan.selects_tracks && !track_selected(0); }

  const options& opts;
  const run_plan plan;
  messages texts;
  smf_input in;
  std::optional<riff_midi> container;  // the RIFF MIDI file around the input's MIDI file
  smf_header header;
  message_buffer msg;
  track_buffer track;
  tempo_map tempo{0};
  bar_map bars{0};  // from the first track's time signatures, as the tempo map from its tempos
  // The selection.
  std::vector<bool> selected_tracks;  // track i (from 0) is written, when tracks were selected
  std::array<bool, 16> channel_mask;  // channel c (from 0) is copied
  interval bounds;
  copy_filter filter{bounds, channel_mask, track, msg, texts};
  int64_t notes_out = 0;   // the note-ons with a velocity that the filter wrote into written tracks
  missing_tracks missing;  // the tracks the input lacks, until they are said
};

// The run once the input is attached: reads the header, writes the output to out (the copy or
// the replace mode) and returns the interval's length in seconds.
exact_seconds run_sequence(run_context& run, byte_sink& out);

// The start of every mode: the container and the header read, the tempo and bar maps' division,
// the bounds in beats in ticks.
void read_header(run_context& run);
// The tracks of the list (every track without one), less those excluded, checked against the
// header; fatal for a track the file does not have.
void select_tracks(run_context& run);
// The copy's header chunk: the format, the number of tracks it writes, the division.
void write_copy_header(const run_context& run, byte_sink& out);

// The duration line as printed: the length to 6 decimals, rounded as fixed_text rounds, "10.000000\n".
std::string duration_text(const exact_seconds& seconds);

}  // namespace tracksnip
