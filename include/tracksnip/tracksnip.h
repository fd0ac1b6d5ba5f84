// tracksnip as a library: cut a Standard MIDI File (tracks, channels, a time interval) or patch
// one byte of it, from a file or from memory, into a file or into memory; or list what a file,
// or a cut of it, holds. Each call is a whole,
// independent run with its own state, so calls may run in several threads at once. No exception
// escapes these functions: every outcome is in the result.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace tracksnip {

// One end of a cut's interval, in one of the units the command line takes.
struct bound {
  // -from, -to: a tick of the input, 0 or more.
  struct ticks {
    int32_t tick = 0;
  };
  // -fromsec, -tosec: a time in seconds through the first track's tempo map, exactly, as a
  // whole number of nanoseconds (parse_seconds reads one from a decimal text). The bound is the
  // last tick whose time is at or before it, in integer arithmetic over the tempo map. A bound
  // in seconds sends every track through the filter.
  struct seconds {
    int64_t nanoseconds = 0;
  };
  // -frombeat, -tobeat: quarter notes from the start, through the division.
  struct beats {
    double quarters = 0.0;
  };
  // -frombar, -tobar: a bar (from 1) in the first track's time signatures, or with beat (from 1,
  // a fraction allowed) a beat in it. A whole bar as the end ends where the next bar begins.
  struct bar {
    int64_t number = 1;
    double beat = 0.0;  // 0: the whole bar
  };
  // -frommarker, -tomarker: the earliest marker event (meta 0x06) of any track with this text.
  struct marker_name {
    std::string text;
  };
  std::variant<ticks, seconds, beats, bar, marker_name> at;
};

// What to cut, as the command line gives it.
struct options {
  // -trks and -chns: the numbers as listed (from 1). Empty: every track, every channel. A track
  // the file does not have is an error; channels are 1..16. In a format 1 file a track list
  // without track 1 still writes track 1's meta events, for its tempo map.
  std::vector<int> tracks;
  std::vector<int> channels;
  // -notrks and -nochns: every track or channel except these, checked as the lists above. An
  // exclusion wins over an inclusion of the same number; a format 1 file whose first track is
  // left out still gets its meta events, as with a track list without track 1.
  std::vector<int> exclude_tracks;
  std::vector<int> exclude_channels;
  // The interval: each end unset (the file's start or end) or one bound in any unit, which the
  // run turns into a tick of the input. Both set and the end before the start (once in ticks) is
  // an error. No note starts at the end bound.
  std::optional<bound> start, end;
  // -replace trk,loc,val: copy the tracks unchanged but set byte loc of track trk (both from 0).
  struct replace_request {
    int trk = 0, loc = 0, val = 0;
  };
  std::optional<replace_request> replace;
  // -chase: the controllers, pitch bends and key pressures that still hold at the start are
  // written at output time 0 with the other set-up events.
  bool chase = false;
  // -restrike: the notes sounding at the start are struck again at output time 0.
  bool restrike = false;
  // -trim: the interval shrinks to the selection's sound, from its first note-on at or after
  // the start to where its last note stops, no later than the end.
  bool trim = false;
  // -nofiller: no filler note pair for a track without a channel message in the interval.
  bool nofiller = false;
  // -every LEN: the cut in consecutive pieces of this length, written by cut_pieces. Beats are
  // quarter notes, bars come from the first track's time signatures. -every marker (markers): a
  // piece from each marker of any track to the next, and one before the first marker when that
  // stretch holds a note.
  struct piece_length {
    enum unit_kind { seconds, beats, bars, ticks, markers };
    unit_kind unit = seconds;
    double amount = 0.0;      // beats, bars, ticks: more than 0; a whole number of bars or ticks
    int64_t nanoseconds = 0;  // seconds: more than 0, exactly as bound::seconds holds a time
    std::string text;         // as the user wrote it, for messages (read_options keeps it)
  };
  std::optional<piece_length> every;
  // -hop H, with every: a piece starts every H (in the units every takes) and each lasts every's
  // length, so that pieces overlap or leave gaps; each is written as the single cut with its
  // bounds, from a reading of its own, and the last is the last that starts before the cut's end.
  std::optional<piece_length> hop;
  // -maxpieces N: a split (or its listing) that would make more pieces than this is an error,
  // found before anything is written.
  int64_t max_pieces = 10000;
};

// The error that ended a run.
struct run_error {
  std::string message;  // what went wrong, without "Error: " and line end
  // Where it lies in the input's MIDI file: the track (from 1; 0 outside the tracks) and the
  // byte, that of the event being read when the error is one of its contents; no byte for an
  // error that is not about the input's contents (a request, memory, a file).
  int track = 0;
  std::optional<int64_t> offset;
  std::string text;  // the lines the run printed for it (the location line too), without the last line end
};

// A piece that cut_pieces wrote: its file name and its length in seconds, as its line says;
// from split, also the piece's file itself.
struct piece {
  std::string name;
  double seconds = 0.0;
  std::vector<std::uint8_t> bytes;
};

// The outcome of a run: its exit status (0 complete, 1 an error, 2 the output could not be
// opened), the texts it printed for standard output (the duration line) and for the error
// stream (warnings, the error that ended it), the interval's length in seconds, and, for a cut
// into memory, the output file's bytes (empty unless status is 0). The same apart: the
// warnings, each line as printed (those of the reader with their "Error: ") without its line
// end, in order; the error that ended the run, if one did; the pieces of a split, in order.
struct result {
  int status = 0;
  std::string out_text, err_text;
  double duration = 0.0;
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> warnings;
  std::optional<run_error> error;
  std::vector<piece> pieces;
};

// A cut of a MIDI file held in memory; the output file is result.bytes.
result cut(const options& opts, std::span<const std::uint8_t> input);
// A cut from the file named in to the file named out, as the command line runs it: "-" is
// standard input or output, the output is written to a temporary file and renamed into place
// only after a complete run, and a failed run leaves no output.
result cut_file(const options& opts, const std::string& in, const std::string& out);

// A listing of a MIDI file for people, or with json as one JSON object (its keys are in the
// manual, tracksnip(1)): the header, the tempo, time and key signatures, the markers and a
// summary of every track, in result.out_text; result.bytes stays empty. When the options ask for
// a cut (tracks, channels, any bound, -replace), the listing is of the file that cut would write,
// made in memory: a dry run. A damaged file is listed as far as it can be read, with the reasons
// among the warnings, and status 1; an input that is not a MIDI file fails as a cut does, and
// with json out_text is then the object of its error, {"file", "error": {"message", "track",
// "offset"}}, null for no file name, no track or no byte.
// With opts.every, the listing is of the pieces cut_pieces would write, a line each (json is
// not looked at): the number, start and end as bar:beat and m:ss.mmm, and the marker.
// result.duration is the listed file's length in seconds.
result list(const options& opts, std::span<const std::uint8_t> input, bool json);
// The same for the file named in ("-" is standard input).
result list_file(const options& opts, const std::string& in, bool json);
// The song as a piano roll: an SVG picture, width pixels wide (400 to 10000), in
// result.out_text, with the status and warnings of list() (a damaged file drawn as far as it can
// be read). Time runs across in bars, each track has a row with its notes by pitch (the drums of
// channel 10 in a lane of their own) coloured by channel, and a legend names each channel's
// programs. With a cut's options the whole song is drawn, the cut's interval shaded and the
// tracks and channels it leaves out in grey; with opts.every the pieces' boundaries are drawn
// and numbered. The first 64 tracks get rows.
result roll(const options& opts, std::span<const std::uint8_t> input, int width);
// The same for the file named in ("-" is standard input).
result roll_file(const options& opts, const std::string& in, int width);
// The cut in consecutive pieces of opts.every, from the file named in ("-": standard input) to
// files named by out_pattern, whose one %d or %0Nd (N from 1 to 9) stands for the piece number,
// from 1 (a name without it, with two or with any other %, and "-", are errors). Piece k spans
// the ticks [start + (k-1) LEN, start + k LEN] (seconds through the tempo map, beats through the
// division) within the cut's bounds; the start is the cut's or 0, and the last piece ends at the
// cut's end bound, or without one with the file. Piece k is the file that cut_file writes with
// the same options and the piece's bounds as -from and -to in ticks (no -to for a last piece
// without an end bound), so the pieces together hold every note of the cut once. out_text has
// a line for each piece: its name and its length in seconds, as cut_file prints it (for a single
// piece copied verbatim, whose cut_file says 0, its length); duration is their sum. Every track is read once, before
// any piece is written: a damaged input leaves no piece. The pieces are then written one by one, each to a temporary
// file renamed into place; when one cannot be written the run ends there, the pieces before it stay and it is removed.
result cut_pieces(const options& opts, const std::string& in, const std::string& out_pattern);
// The same split of a MIDI file held in memory, nothing written: each of result.pieces holds the
// bytes cut_pieces writes into that piece's file, its name from name_pattern as cut_pieces names
// it, or without one the piece number ("1", "2", ...). out_text has the same lines.
result split(const options& opts, std::span<const std::uint8_t> input, const std::string& name_pattern = "");
// What became of one input of a batch, as a line of -report says it: the input as named or as
// found in a folder, the file written (with every, its pieces' name pattern, STEM-%03d.mid),
// whether it was written, the cut's length in seconds (as its duration line; with every, the
// pieces' sum), the warnings as printed, and the error that failed it.
struct file_result {
  std::string input, output;
  bool written = false;
  double seconds = 0.0;
  std::vector<std::string> warnings;
  std::optional<run_error> error;
};

// The outcome of a batch: its exit status (0 every input written, 1 any failed, 2 the output
// folder could not be made), the error that stopped it before any input was read (two inputs
// with one output, an output that is an input, a folder or list that cannot be read, the output
// folder), and each input's result, in input order.
struct batch_result {
  int status = 0;
  std::optional<run_error> error;
  std::vector<file_result> files;
};

// The cut of every input into the folder outdir, on jobs threads at once (0: the cores the
// process may use), each input an independent run as cut_file (with opts.every, as cut_pieces)
// runs it. An input is a file, or a folder searched below for .mid, .midi, .kar, .smf and .rmi
// files (in any case); each is written to outdir plus its path below the folder it was found in
// (a file named: its name alone), subfolders made as needed. A failed input leaves no output and
// never stops the others. In the output folder, when it lies inside an input folder, nothing is
// taken as an input.
batch_result cut_files(const options& opts, const std::vector<std::string>& inputs, const std::string& outdir,
                       int jobs = 0);
// One option as the command line gives it: its name and its value's text ("-chns", "1,10").
struct given_option {
  std::string name, value;
};
// The options that these give (any of -trks, -notrks, -chns, -nochns, the bounds, -replace,
// -every and -hop; the switches are set on the result), each value read and checked as the
// command line reads it, then all together as it checks them (one bound for each end, -hop only
// with -every). For a mistake, std::nullopt and the command line's message, without "Error: ",
// in error.
std::optional<options> read_options(const std::vector<given_option>& given, std::string& error);
// A time as -fromsec and -tosec read it, exactly: a decimal number of seconds (10.1) or minutes
// and seconds, m:ss or h:mm:ss with a decimal fraction (1:30, 0:01:30.25); std::nullopt for a
// text not so written. A time is rounded down, to the nanosecond and to at most INT64_MAX
// nanoseconds (some 292 years), so that its bound stays at or before the time written.
std::optional<bound::seconds> parse_seconds(const std::string& text);

}  // namespace tracksnip
