// The split's plan of pieces, and its pass over one track: the fan-out that forks the set-up
// filter into the pieces and closes each as a cut with its bounds closes the track.
//
// A cut from S has, after the events before S, exactly the state of a filter whose start bound
// is S and that has seen those events: the set-up written at delta 0, the notes sounding, the
// clocks. So one set-up filter, whose start is always the next piece's, sees every event before
// that start; at the first event that reaches the next piece, the piece begins as its fork, and
// the set-up filter moves on to the piece after. A piece takes every event up to its end bound
// (an event at a boundary belongs to both pieces that meet there) and is closed at the first
// event past it, like a cut track, or at the track's end, like a track read to its end.
//
// One corner of forged files differs from the single runs: a track whose last event runs past
// the end of its chunk leaves the input where reading it to its end leaves it, while a single
// run that stops at an earlier piece's end bound goes on at the chunk's end, so the tracks after
// it are read from another place.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cut/missing_tracks.h"
#include "cut/run.h"
#include "cut/time_bounds.h"
#include "split/fanout.h"
#include "split/open_pieces.h"
#include "split/piece_chunks.h"
#include "split/piece_grid.h"

namespace tracksnip {

// The pieces, the same for every track.
struct piece_plan {
  piece_grid grid;
  int64_t count;
  tick_count end_tick;            // the cut's end bound; -1: the last piece ends with the file
  tick_count file_end;            // without an end bound, the latest time any track reaches
  std::vector<interval> trimmed;  // with -trim: each piece's bounds as its cut narrows them
  // Piece k's written tracks hold a note-on (index k - 1), as the splitters of its tracks find.
  std::unique_ptr<std::atomic<bool>[]> sounding;
  std::vector<std::string> labels;  // -every marker: the marker each piece starts at ("" for none)

  // The bounds of piece k (from 1) in the grid: the -from and -to of the cut that writes it.
  interval grid_bounds(int64_t k) const { return {grid.boundary(k - 1), k < count ? grid.boundary(k) : end_tick}; }
  // The bounds that cut writes piece k with.
  interval bounds(int64_t k) const { return trimmed.empty() ? grid_bounds(k) : trimmed[static_cast<size_t>(k - 1)]; }
  const std::string& label(int64_t k) const {
    static const std::string none;
    return labels.empty() ? none : labels[static_cast<size_t>(k - 1)];
  }
  // The length in seconds that the cut writing piece k prints.
  exact_seconds seconds(const tempo_map& tempo, int64_t k) const {
    return interval_seconds(tempo, bounds(k), file_end);
  }
};

// A piece of the current track while events reach it; the slot is used again by later pieces.
struct open_piece {
  int64_t number = 0;
  interval bounds;
  track_buffer track;
  std::optional<copy_filter> filter;
};

// Splits one track after another: its fan-out reads each event into the set-up filter while
// pieces are still to begin and into the open pieces. Each event's warnings are given once: by
// the set-up filter, and once it has stopped, by the last piece. The run is only read, so that
// splitters of their own can read tracks of one run at once.
class splitter final : public filter_fanout {
 public:
  // Reads from in, with the event data in msg, through a fork of the run's filter.
  splitter(const run_context& r, const piece_plan& p, smf_input& input, message_buffer& data);

  // Track i (from 0) from the input's position through the pieces, its warnings into report and,
  // where the run writes the track, its chunks to out. The first track of a format 1 file that
  // the selection leaves out is read for its tempo map, as the copy reads it.
  void split_track(int i, messages& report, piece_chunks& out);

 private:
  // Track i, whose chunks are written when written is set.
  void split_selected_track(int i, bool written);
  // Pieces are still to begin: the set-up filter reads on.
  bool setup_active() const { return next <= plan.count; }
  // An event that reaches the next piece or passes the end of an open one.
  bool boundary(tick_count time) override;
  // After pieces began or ended: the filters that read the events, the next piece's start and
  // the end of the first open one.
  void note_boundaries();
  // The next piece, forked from the set-up filter, which moves on to the piece after it.
  open_piece& begin_piece();
  // Closes a piece of the track and writes its chunk.
  void end_piece(open_piece& p);
  // At the track's end: the open pieces, then those that no event reached, closed.
  void end_pieces();

  const run_context& run;
  const piece_plan& plan;
  smf_input& in;
  message_buffer& msg;
  interval setup_bounds;
  track_buffer setup_track;
  std::optional<copy_filter> setup;  // the set-up filter, made in the constructor
  open_pieces<open_piece> opened;
  int64_t next = 1;                // the piece to begin next
  messages* texts = nullptr;       // the current track's warnings
  messages unheard;                // the pieces' warnings while the set-up filter gives them
  piece_chunks* chunks = nullptr;  // where the current track's chunks go
  int track_index = 0;
  bool selected = false;   // the track's chunks are written
  missing_tracks missing;  // those the input lacks, said before the next track that it has, or after the last
};

}  // namespace tracksnip
