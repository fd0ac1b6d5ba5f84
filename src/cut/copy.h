// The copy: every input track in order, each verbatim or filtered, the selected ones written.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "cut/run.h"
#include "smf/chunkcopy.h"

namespace tracksnip {

// The interval, before the tracks: the tempo map from the first track, the seconds, bar and
// marker bounds in ticks, the check that it does not end before it starts.
void set_up_interval(run_context& run);
// Every input track in order, verbatim or through the filter, the selected ones written. With
// gather_maps (not verbatim) the first track's reading also gathers the tempo and bar maps.
void copy_tracks(run_context& run, byte_sink& out, bool verbatim, bool gather_maps = false);
// set_up_interval and copy_tracks, as the options choose; a run whose interval the maps do not
// move reads the first track once, gathering the maps as it copies it.
void write_copy(run_context& run, byte_sink& out);
// Closes track i (from 0) that the filter has read: note-offs for the notes still sounding,
// the filler pair where due (unless filler is false), the pedals let up at the end bound, one
// end-of-track event.
void close_filtered_track(copy_filter& f, int i, bool filler);
// The channels copied from the first track of a format 1 file that a track list leaves out,
// which is written for its tempo map: none, only its meta and system-exclusive events.
inline constexpr std::array<bool, 16> tempo_track_channels{};
// After a cut whose filter wrote no note-on into its tracks (those from offset at on in the
// input, some copied verbatim when verbatim is set): whether the input has a note-on, and
// whether one of the tracks copied verbatim has; the tracks are read only then, and an event
// that cannot be read ends the reading, as the cut may not have read that far.
struct notes_found {
  bool input = false;
  bool copied = false;
};
notes_found find_notes(run_context& run, int64_t at, bool verbatim);
// The warning that what ("the cut", "piece N") holds no note, for an input that has some.
void warn_no_note(messages& texts, const std::string& what);
// The warning for a cut whose written tracks have no note-on.
void warn_if_silent(run_context& run, int64_t at, bool verbatim, const std::string& what);
// Reads the next track chunk into a fresh track buffer, unparsed; false when the input has ended.
bool copytrack_verbatim(run_context& run);
// A track the header declares but the input lacks: noted for the run's warning (said by
// run.missing once the tracks are read), and an empty track where it is written, so that the
// header counts exactly the chunks written.
void write_missing_track(run_context& run, int i, bool selected, byte_sink& out);

}  // namespace tracksnip
