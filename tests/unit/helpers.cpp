// Test helpers.
#include "helpers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cli/command_line.h"
#include "tracksnip/tracksnip.h"

// Builds MIDI files from bytes, takes them apart again, and runs the command line on them
// in-process. Whole files are joined from a header and track chunks, each with a big-endian
// length. A run writes its input to a temporary folder, captures both output streams and reads the
// written file back before the folder goes.
bytes operator+(bytes a, const bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

bytes vlq(uint32_t n) {
  // The lowest seven bits go last, without the continuation bit; higher groups are put in front
  // with it. 480 becomes 83 60, and 0 is the single byte 00.
  bytes out{static_cast<unsigned char>(n & 0x7f)};
  while (n >>= 7) out.insert(out.begin(), static_cast<unsigned char>(0x80 | (n & 0x7f)));
  return out;
}

static bytes be32(uint32_t n) {
  return {static_cast<unsigned char>(n >> 24), static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 8),
          static_cast<unsigned char>(n)};
}

// The declared length is written as given, even if it differs from the data's size, so a test can
// build a damaged chunk.
bytes chunk(const char* tag, const bytes& data, uint32_t declared_length) {
  bytes out(tag, tag + 4);
  return out + be32(declared_length) + data;
}

bytes chunk(const char* tag, const bytes& data) { return chunk(tag, data, static_cast<uint32_t>(data.size())); }

bytes header(int format, int ntrks, int division) {
  return chunk("MThd", {static_cast<unsigned char>(format >> 8), static_cast<unsigned char>(format),
                        static_cast<unsigned char>(ntrks >> 8), static_cast<unsigned char>(ntrks),
                        static_cast<unsigned char>(division >> 8), static_cast<unsigned char>(division)});
}

bytes smf(int format, int division, const std::vector<bytes>& tracks) {
  bytes out = header(format, static_cast<int>(tracks.size()), division);
  for (const bytes& t : tracks) out = out + chunk("MTrk", t);
  return out;
}

bytes from_hex(const std::string& hex) {
  bytes out;
  // Spaces are skipped only between pairs; each pair of digits makes one byte.
  for (size_t i = 0; i < hex.size();) {
    if (hex[i] == ' ') {
      i++;
      continue;
    }
    out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return out;
}

std::string to_hex(const bytes& b) {
  std::string out;
  // Room for a space, two digits and the terminating null.
  char cell[4];
  for (unsigned char c : b) {
    std::snprintf(cell, sizeof cell, out.empty() ? "%02X" : " %02X", c);
    out += cell;
  }
  return out;
}

std::vector<bytes> tracks_of(const bytes& file) {
  std::vector<bytes> out;
  // The first track chunk follows the 14 bytes of the header chunk: 4 of tag, 4 of length and 6 of
  // data.
  for (size_t at = 14; at + 8 <= file.size();) {
    size_t n = static_cast<size_t>(file[at + 4]) << 24 | file[at + 5] << 16 | file[at + 6] << 8 | file[at + 7];
    out.emplace_back(file.begin() + static_cast<long>(at + 8), file.begin() + static_cast<long>(at + 8 + n));
    at += 8 + n;
  }
  return out;
}

int header_tracks(const bytes& file) { return file[10] << 8 | file[11]; }

bytes read_file(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return bytes(std::istreambuf_iterator<char>(f), {});
}

run_result run_args(std::vector<std::string> args) {
  std::vector<char*> argv;
  // argv points into the strings of args, so args must not change until the run is over.
  for (std::string& a : args) argv.push_back(a.data());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  run_result r{};
  r.status = tracksnip::run_command_line(static_cast<int>(argv.size()), argv.data());
  r.out = testing::internal::GetCapturedStdout();
  r.err = testing::internal::GetCapturedStderr();
  return r;
}

temp_file::temp_file(const bytes& data, const char* name) {
  // mkdtemp writes the folder's name over the X's, so this must be a writable array.
  char dir_template[] = "/tmp/tracksnip-test-XXXXXX";
  dir = mkdtemp(dir_template);
  path = dir + "/" + name;
  // The unnamed stream closes at the end of the statement, so the data is in the file before a run
  // opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

temp_file::~temp_file() { std::filesystem::remove_all(dir); }

run_result run_tracksnip(const std::vector<std::string>& options, const bytes& input) {
  // The output lies in this object's folder, which its destructor removes, so it has to be read
  // before the function returns.
  temp_file in(input);
  std::filesystem::path out = std::filesystem::path(in.dir) / "out.mid";
  std::vector<std::string> args{"tracksnip"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(in.path);
  args.push_back(out.string());
  run_result r = run_args(args);
  r.wrote = std::filesystem::exists(out);
  if (r.wrote) r.output = read_file(out);
  return r;
}

std::string input_as_in(std::string err) {
  size_t at = err.find("  in ");
  // The name runs from after the five characters of "  in " to the next comma: "  in /tmp/a.mid,
  // track 1" becomes "  in IN, track 1".
  if (at != std::string::npos) err.replace(at + 5, err.find(',', at) - at - 5, "IN");
  return err;
}

std::ostream& operator<<(std::ostream& out, const ended& e) {
  return out << '"' << e.message << "\" at byte " << e.offset;
}

// The tempo takes three bytes, highest first: 500000 is 07 A1 20. Bits above the 24th are dropped.
bytes tempo_event(uint32_t delta, uint32_t usec) {
  return vlq(delta) + bytes{0xFF,
                            0x51,
                            0x03,
                            static_cast<unsigned char>(usec >> 16),
                            static_cast<unsigned char>(usec >> 8),
                            static_cast<unsigned char>(usec)};
}
