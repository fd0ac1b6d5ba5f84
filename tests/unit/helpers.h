// Test helpers: MIDI bytes built by hand, the input served from memory, whole runs in-process.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <filesystem>
#include <string>
#include <vector>

#include "common/interval.h"
#include "common/messages.h"
#include "filter/copy_filter.h"
#include "parallel/speed_limits.h"
#include "smf/input.h"
#include "smf/msgbuf.h"
#include "smf/trackbuf.h"

using bytes = std::vector<unsigned char>;

bytes operator+(bytes a, const bytes& b);
bytes vlq(uint32_t n);
bytes chunk(const char* tag, const bytes& data);
bytes chunk(const char* tag, const bytes& data, uint32_t declared_length);
bytes header(int format, int ntrks, int division);
bytes smf(int format, int division, const std::vector<bytes>& tracks);
bytes from_hex(const std::string& hex);  // "00 90 3C 40"
// A tempo event (meta 0x51) after delta ticks, usec microseconds a quarter note.
bytes tempo_event(uint32_t delta, uint32_t usec);
std::string to_hex(const bytes& b);
// The track chunks of a file, as their data bytes, and the track count of its header.
std::vector<bytes> tracks_of(const bytes& file);
int header_tracks(const bytes& file);

// An input served from memory, with the message buffer the event reader fills.
struct memory_input {
  explicit memory_input(const bytes& d) : data(d) { in.attach_memory(data.data(), data.size()); }
  bytes data;
  tracksnip::smf_input in;
  tracksnip::message_buffer msg;
};

// A copy filter with its own bounds, channel selection, track buffer and texts.
struct filter_bench {
  tracksnip::interval bounds;
  std::array<bool, 16> channels{true, true, true, true, true, true, true, true,
                                true, true, true, true, true, true, true, true};
  tracksnip::track_buffer track;
  tracksnip::message_buffer msg;
  tracksnip::messages texts;
  tracksnip::copy_filter filter{bounds, channels, track, msg, texts};
  filter_bench() { filter.follow(bounds); }  // as a track's start reads the bounds and channels
  std::string written() const { return to_hex(bytes(track.data(), track.data() + track.length())); }
};

// A file's bytes.
bytes read_file(const std::filesystem::path& p);

// A file holding data in a folder of its own, both removed at the end of its scope.
struct temp_file {
  explicit temp_file(const bytes& data, const char* name = "in.mid");
  temp_file(const temp_file&) = delete;
  temp_file& operator=(const temp_file&) = delete;
  ~temp_file();
  std::string dir, path;
};

// The speed limits in force while it lives.
struct limits_in_force {
  explicit limits_in_force(const tracksnip::speed_limits& limits) { tracksnip::set_speed_limits(limits); }
  limits_in_force(const limits_in_force&) = delete;
  limits_in_force& operator=(const limits_in_force&) = delete;
  ~limits_in_force() { tracksnip::set_speed_limits(before); }
  tracksnip::speed_limits before = tracksnip::current_speed_limits();
};
// Limits under which every file input of two tracks or more is read the threaded way, however small.
inline tracksnip::speed_limits no_thresholds() {
  tracksnip::speed_limits limits;
  limits.tracks_from = 0;
  limits.track_average_from = 0;
  return limits;
}

// A whole run in-process on a temporary input file; outcome with the written output.
struct run_result {
  int status;
  std::string out;  // standard output
  std::string err;  // error stream
  bool wrote;       // the output file exists
  bytes output;
};
run_result run_tracksnip(const std::vector<std::string>& options, const bytes& input);
// The whole command line in-process: its exit status, with standard output and the error stream.
run_result run_args(std::vector<std::string> args);
// An error stream with the input's name in its location line as IN, for messages compared whole.
std::string input_as_in(std::string err);

// The error that ended a run: its message, and for an error about the input the byte it names
// (-1 for none).
struct ended {
  std::string message;
  int64_t offset = -1;
  bool operator==(const ended&) const = default;
};
std::ostream& operator<<(std::ostream& out, const ended& e);
// Runs f, which must end the run, and returns the error it ended with (an empty message if it
// did not).
template <class F>
ended fatal_message(F f);

#include "common/failure.h"
template <class F>
ended fatal_message(F f) {
  try {
    f();
  } catch (const tracksnip::run_failure& e) {
    return {e.message, e.offset.value_or(-1)};
  }
  return {};
}
