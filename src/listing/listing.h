// What a listing reports of a MIDI file: its header, the first track's tempo and bar maps, the
// markers and key signatures of every track, a summary of each track, and what went wrong.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "smf/header.h"
#include "smf/marker.h"
#include "smf/riff.h"
#include "tempo/bar_map.h"
#include "tempo/tempo_map.h"

namespace tracksnip {

// A program change that set a program the channel had not had before in the track.
struct program_use {
  int channel;  // from 0
  int program;
  tick_count tick;
};

// A key signature (meta 0x59), with the track it stands in (from 1).
struct key_signature {
  tick_count tick;
  int track;
  int sharps;  // flats below 0
  bool minor;
};

// Note-ons in one unit of the activity strip: a bar, or a second where there are no bars.
struct activity_run {
  int64_t unit;
  uint32_t notes;
};

struct track_facts {
  explicit track_facts(int n) : number(n) {}
  int number;                       // from 1
  std::optional<std::string> name;  // the bytes of its first track name (meta 0x03)
  uint16_t channels = 0;            // bit c: a channel message on channel c (from 0)
  std::vector<program_use> programs;
  int64_t notes = 0;                        // note-ons with a velocity above 0
  std::array<int64_t, 16> channel_notes{};  // those notes by channel (from 0)
  int lowest = 0, highest = 0;
  tick_count first_note = 0, last_note = 0;  // these four hold once notes is above 0
  tick_count end = 0;                        // the time of the last event read
  bool end_of_track = false;
  bool events_after_end = false;
  int64_t lyric_events = 0;            // meta 0x05
  int64_t karaoke_texts = 0;           // text events (meta 0x01) of a karaoke track but its "@" header lines
  std::vector<activity_run> activity;  // in the order of the notes
  std::string error;                   // why the reading stopped early; empty when it did not
};

struct listing {
  explicit listing(const smf_header& h) : header(h), tempo(h.division), bars(h.division) {}
  smf_header header;
  tempo_map tempo;
  bar_map bars;
  std::vector<track_facts> tracks;     // those the input holds, in order
  std::vector<marker> markers;         // in tick order, track by track within a tick
  std::vector<key_signature> keys;     // the same
  std::vector<std::string> warnings;   // in the order found
  tick_count length = 0;               // the latest time any track reaches
  bool damaged = false;                // a warning tells of bytes that could not be read
  std::optional<std::string> file;     // the input's name, none for input from memory
  bool dry_run = false;                // the listing is of a cut the options describe
  std::optional<riff_midi> container;  // the RIFF MIDI file the MIDI file came in

  bool has_seconds() const { return tempo.has_time_scale(); }
  // The bar of the last tick before the end (0 for an empty file).
  int64_t bar_count() const { return length > 0 ? bars.at(length - 1).bar : 0; }
};

}  // namespace tracksnip
