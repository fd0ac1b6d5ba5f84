// tracksnip as a library: cut a Standard MIDI File (tracks, channels, a time interval) or patch
// one byte of it, from a file or from memory, into a file or into memory. Each call is a whole,
// independent run with its own state, so calls may run in several threads at once. No exception
// escapes these functions: every outcome is in the result.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tracksnip {

// What to cut, as the command line gives it.
struct options {
  // -trks and -chns: the numbers as listed (from 1). Empty: every track, every channel. A track
  // the file does not have is an error; channels are 1..16. In a format 1 file a track list
  // without track 1 still writes track 1's meta events, for its tempo map.
  std::vector<int> tracks;
  std::vector<int> channels;
  // -from and -to, in ticks; -1 leaves a bound unset. Both set and the end before the start
  // (after any conversion) is an error. No note starts at the end bound.
  int32_t start_tick = -1;
  int32_t end_tick = -1;
  // -fromsec and -tosec (a negative value leaves the bound unset); use_seconds is set by
  // either option and sends every track through the filter.
  float start_seconds = -1.0f;
  float end_seconds = -1.0f;
  bool use_seconds = false;
  // -frombeat and -tobeat, in quarter notes: when use_beats is set, both replace the tick bounds.
  float start_beats = -1.0f;
  float end_beats = -1.0f;
  bool use_beats = false;
  // -replace trk,loc,val: copy the tracks unchanged but set byte loc of track trk (both from 0).
  struct replace_request {
    int trk = 0, loc = 0, val = 0;
  };
  std::optional<replace_request> replace;
  // -every LEN: the cut in consecutive pieces of this length, written by cut_pieces. Beats are
  // quarter notes, bars come from the first track's time signatures.
  struct piece_length {
    enum unit_kind { seconds, beats, bars, ticks };
    unit_kind unit = seconds;
    double amount = 0.0;  // more than 0; a whole number of bars or ticks
  };
  std::optional<piece_length> every;
};

// The outcome of reading a command line. When proceed is false the command line has already
// decided the run (version, usage, a bad option): print out_text on standard output and
// err_text on the error stream, and end with status.
struct parse_result {
  bool proceed = false;
  int status = 0;
  std::string out_text, err_text;
  options opts;
  std::string input, output;  // the last two arguments; "-" is standard input or output
};
parse_result parse_command_line(int argc, char** argv);

// The outcome of a run: its exit status (0 complete, 1 an error, 2 the output could not be
// opened), the texts it printed for standard output (the duration line) and for the error
// stream (warnings, the error that ended it), the interval's length in seconds, and, for a cut
// into memory, the output file's bytes (empty unless status is 0).
struct result {
  int status = 0;
  std::string out_text, err_text;
  double duration = 0.0;
  std::vector<std::uint8_t> bytes;
};

// A cut of a MIDI file held in memory; the output file is result.bytes.
result cut(const options& opts, std::span<const std::uint8_t> input);
// A cut from the file named in to the file named out, as the command line runs it: "-" is
// standard input or output, the output is written to a temporary file and renamed into place
// only after a complete run, and a failed run leaves no output.
result cut_file(const options& opts, const std::string& in, const std::string& out);

// The cut in consecutive pieces of opts.every, from the file named in ("-": standard input) to
// files named by out_pattern, whose one %d or %0Nd (N from 1 to 9) stands for the piece number,
// from 1 (a name without it, with two or with any other %, and "-", are errors). Piece k spans
// the ticks [start + (k-1) LEN, start + k LEN] (seconds through the tempo map, beats through the
// division) within the cut's bounds; the start is the cut's or 0, and the last piece ends at the
// cut's end bound, or without one with the file. Piece k is the file that cut_file writes with
// the same options and the piece's bounds as -from and -to in ticks (no -to for a last piece
// without an end bound), so the pieces together hold every note of the cut once. out_text has
// a line for each piece: its name and its length in seconds, as cut_file prints it; duration is
// their sum. Every track is read once, before any piece is written: a damaged input leaves no
// piece. The pieces are then written one by one, each to a temporary file renamed into place;
// when one cannot be written the run ends there, the pieces before it stay and it is removed.
result cut_pieces(const options& opts, const std::string& in, const std::string& out_pattern);

// The whole command-line program: parses argv, runs, prints the texts, returns the exit status.
int run_command_line(int argc, char** argv);

}  // namespace tracksnip
