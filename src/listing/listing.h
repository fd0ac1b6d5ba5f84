// What a listing reports of a MIDI file: its header, the first track's tempo and bar maps, the
// markers and key signatures of every track, a summary of each track, and what went wrong.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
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

// What a track with notes adds to its row.
struct note_facts {
  int64_t count = 0;                     // note-ons with a velocity above 0
  std::array<int64_t, 16> by_channel{};  // those notes by channel (from 0)
  int lowest = 0, highest = 0;
  tick_count first = 0, last = 0;      // the times of the first and the last
  std::vector<activity_run> activity;  // in the order of the notes
};

// A track's row: only what the listing prints of it, so that a file of many tracks stays small.
struct track_facts {
  explicit track_facts(int n) : number(n) {}
  int number;             // from 1
  uint16_t channels = 0;  // bit c: a channel message on channel c (from 0)
  bool end_of_track = false;
  tick_count end = 0;               // the time of the last event read
  int64_t lyrics = 0;               // lyric events and karaoke texts
  std::optional<std::string> name;  // the bytes of its first track name (meta 0x03)
  std::vector<program_use> programs;
  std::unique_ptr<note_facts> notes;  // none without a note
  std::string error;                  // why the reading stopped early; empty when it did not

  int64_t note_count() const { return notes ? notes->count : 0; }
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
  int64_t lyric_events = 0;            // meta 0x05, in every track
  int64_t karaoke_texts = 0;           // text events (meta 0x01) of karaoke tracks but their "@" header lines
  bool damaged = false;                // a warning tells of bytes that could not be read
  std::optional<std::string> file;     // the input's name, none for input from memory
  bool dry_run = false;                // the listing is of a cut the options describe
  std::optional<riff_midi> container;  // the RIFF MIDI file the MIDI file came in

  bool has_seconds() const { return tempo.has_time_scale(); }
  // The bar of the last tick before the end (0 for an empty file).
  int64_t bar_count() const { return length > 0 ? bars.at(length - 1).bar : 0; }
};

}  // namespace tracksnip
