// Writes deterministic, valid MIDI files for the benchmark:
//   make_bench dense MIB FILE      16 tracks of notes (with and without running status), controllers,
//                                  pitch bend, tempo changes in track 1, a few KiB-sized sysex dumps
//   make_bench manytempo FILE      a first track with 3000 tempo events, and two note tracks
//   make_bench bigsysex MIB FILE   one system-exclusive dump of MIB MiB among notes
//   make_bench small FILE          a typical 30 KiB song
//   make_bench single MIB FILE     a format 0 file: one track of notes on all 16 channels, tempo changes
//   make_bench running MIB FILE    as dense, with running status: a status byte only where it changes
//   make_bench songs N FOLDER      N songs of 5 to 100 KiB (most under 40), 2 to 16 tracks, drums on
//                                  channel 10 in each, 100 to a subfolder: FOLDER/NN/song-NNNNN.mid
// and the hostile files of the memory check, each under 1 MiB:
//   make_bench emptytracks FILE    65,535 tracks of an end-of-track event alone
//   make_bench bareends FILE       65,535 track chunks of no bytes, none with an end-of-track event
//   make_bench manytracks FILE     30,000 tracks, each a name, a program and a note
//   make_bench tinynotes FILE      16 tracks of one short note a bar, with running status
//   make_bench markers FILE        a track of 260,000 empty markers, a tick apart
//   make_bench programs FILE       250 tracks, each with every program on every channel
//   make_bench signatures FILE     a first track of 65,000 time and key signatures, a bar apart
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using bytes = std::vector<unsigned char>;

static uint32_t rng = 12345;
static uint32_t next() { return rng = rng * 1103515245u + 12345u, rng >> 8; }

static void vlq(bytes& b, uint32_t n) {
  unsigned char g[5];
  int k = 0;
  do g[k++] = n & 0x7f;
  while (n >>= 7);
  while (k-- > 1) b.push_back(g[k] | 0x80);
  b.push_back(g[0]);
}

static void put(bytes& b, std::initializer_list<int> v) {
  for (int x : v) b.push_back(static_cast<unsigned char>(x));
}

static void tempo(bytes& b, uint32_t delta, uint32_t usec) {
  vlq(b, delta);
  put(b, {0xFF, 0x51, 0x03, int(usec >> 16), int(usec >> 8 & 0xff), int(usec & 0xff)});
}

static void sysex(bytes& b, uint32_t delta, size_t n) {
  vlq(b, delta);
  b.push_back(0xF0);
  vlq(b, static_cast<uint32_t>(n + 1));
  for (size_t i = 0; i < n; i++) b.push_back(next() & 0x7f);
  b.push_back(0xF7);
}

static void end_of_track(bytes& b) { put(b, {0x00, 0xFF, 0x2F, 0x00}); }

// A channel message of two data bytes; with running status its status byte only where it changes.
static void message(bytes& b, int& last_status, bool running_status, int status, int c1, int c2) {
  if (!running_status || status != last_status) b.push_back(static_cast<unsigned char>(status));
  put(b, {c1, c2});
  last_status = status;
}

// Channel traffic until the track holds about target bytes; channel -1: each note on a channel
// of its own choosing. Notes on even channels end with a note-on of velocity 0, the others
// with a note-off.
static void notes(bytes& b, int channel_or_any, size_t target, bool with_sysex, bool running_status = false) {
  int last_status = 0;
  while (b.size() < target) {
    int channel = channel_or_any >= 0 ? channel_or_any : static_cast<int>(next() % 16);
    bool off_as_on = channel % 2 == 0;
    int note = 36 + next() % 48;
    vlq(b, next() % 60);
    message(b, last_status, running_status, 0x90 | channel, note, 40 + int(next() % 80));
    switch (next() % 8) {
      case 0:
        vlq(b, 0);
        message(b, last_status, running_status, 0xB0 | channel, 7, int(next() % 128));
        break;
      case 1:
        vlq(b, 0);
        message(b, last_status, running_status, 0xE0 | channel, 0, int(next() % 128));
        break;
      default: break;
    }
    vlq(b, 30 + next() % 200);
    if (off_as_on)
      message(b, last_status, running_status, 0x90 | channel, note, 0);
    else
      message(b, last_status, running_status, 0x80 | channel, note, 64);
    if (with_sysex && next() % 20000 == 0) {
      sysex(b, 0, 2048 + next() % 4096);
      last_status = 0;  // a writer sends the status again after a system-exclusive event
    }
  }
}

static void write(const char* path, int format, const std::vector<bytes>& tracks) {
  FILE* f = std::fopen(path, "wb");
  if (!f) {
    std::perror(path);
    std::exit(1);
  }
  auto be = [&](uint32_t v, int n) {
    for (int i = n - 1; i >= 0; i--) std::fputc((v >> (8 * i)) & 0xff, f);
  };
  std::fputs("MThd", f);
  be(6, 4);
  be(format, 2);
  be(static_cast<uint32_t>(tracks.size()), 2);
  be(480, 2);
  for (const bytes& t : tracks) {
    std::fputs("MTrk", f);
    be(static_cast<uint32_t>(t.size()), 4);
    std::fwrite(t.data(), 1, t.size(), f);
  }
  std::fclose(f);
}

// One song of a collection: about kib KiB over its tracks, the first with the tempo, each track
// on a channel of its own, the second the drums on channel 10.
static std::vector<bytes> song(size_t kib, int ntracks) {
  std::vector<bytes> tracks;
  for (int t = 0; t < ntracks; t++) {
    bytes b;
    if (t == 0) tempo(b, 0, 400000 + 20000 * (next() % 10));
    notes(b, t == 1 ? 9 : t == 9 ? 1 : t, (kib << 10) / static_cast<size_t>(ntracks), false);
    end_of_track(b);
    tracks.push_back(std::move(b));
  }
  return tracks;
}

static bytes track_of(std::initializer_list<int> events) {
  bytes b;
  put(b, events);
  end_of_track(b);
  return b;
}

// The hostile files: many small things in under 1 MiB; false for a kind that is none of them.
static bool hostile(const std::string& kind, std::vector<bytes>& tracks) {
  if (kind == "emptytracks" || kind == "bareends") {
    tracks.assign(65535, kind == "emptytracks" ? track_of({}) : bytes{});
  } else if (kind == "manytracks") {
    for (int t = 0; t < 30000; t++) {
      int c = t % 16, number = t % 100000;
      bytes b;
      put(b, {0x00, 0xFF, 0x03, 0x05, 'T', '0' + number / 1000 % 10, '0' + number / 100 % 10, '0' + number / 10 % 10,
              '0' + number % 10});
      put(b, {0x00, 0xC0 | c, t % 128, 0x00, 0x90 | c, 36 + t % 48, 64, 0x60, 0x80 | c, 36 + t % 48, 64});
      end_of_track(b);
      tracks.push_back(std::move(b));
    }
  } else if (kind == "tinynotes") {
    for (int t = 0; t < 16; t++) {
      bytes b;
      put(b, {0x00, 0x90 | t, 60, 64, 0x01, 60, 0});
      while (b.size() < (63 << 10)) put(b, {0x8E, 0x7F, 60 + t, 64, 0x01, 60 + t, 0});  // 1919 ticks, then 1
      end_of_track(b);
      tracks.push_back(std::move(b));
    }
  } else if (kind == "markers") {
    bytes b;
    for (int i = 0; i < 260000; i++) put(b, {0x01, 0xFF, 0x06, 0x00});
    end_of_track(b);
    tracks.push_back(std::move(b));
  } else if (kind == "programs") {
    for (int t = 0; t < 250; t++) {
      bytes b;
      for (int c = 0; c < 16; c++) {
        put(b, {0x00, 0xC0 | c, 0});
        for (int p = 1; p < 128; p++) put(b, {0x00, p});
      }
      end_of_track(b);
      tracks.push_back(std::move(b));
    }
  } else if (kind == "signatures") {
    bytes b;
    for (int i = 0; i < 65000; i++) {
      vlq(b, i ? 3 * 480 : 0);
      put(b, {0xFF, 0x58, 0x04, 3 + i % 2, 2, 24, 8});
      put(b, {0x00, 0xFF, 0x59, 0x02, i % 15 - 7, i % 2});
    }
    end_of_track(b);
    tracks.push_back(std::move(b));
  } else {
    return false;
  }
  return true;
}

int main(int argc, char** argv) {
  std::string kind = argc > 1 ? argv[1] : "";
  std::vector<bytes> tracks;
  if (kind == "songs" && argc == 4) {
    unsigned long count = std::stoul(argv[2]);
    for (unsigned long k = 0; k < count; k++) {
      size_t kib = next() % 4 == 0 ? 40 + next() % 61 : 5 + next() % 35;
      std::string folder = std::string(argv[3]) + "/" + std::to_string(k / 100);
      std::filesystem::create_directories(folder);
      char name[32];
      std::snprintf(name, sizeof name, "/song-%05lu.mid", k);
      write((folder + name).c_str(), 1, song(kib, 2 + static_cast<int>(next() % 15)));
    }
    return 0;
  }
  if ((kind == "dense" || kind == "running") && argc == 4) {
    size_t per_track = (std::stoul(argv[2]) << 20) / 16;
    for (int t = 0; t < 16; t++) {
      bytes b;
      if (t == 0)
        for (int i = 0; i < 20; i++) tempo(b, i ? 1920 : 0, 400000 + 20000 * i);
      notes(b, t, per_track, true, kind == "running");
      end_of_track(b);
      tracks.push_back(std::move(b));
    }
  } else if (kind == "manytempo" && argc == 3) {
    bytes first;
    for (int i = 0; i < 3000; i++) tempo(first, i ? 120 : 0, 300000 + (next() % 400000));
    end_of_track(first);
    tracks.push_back(first);
    for (int t = 0; t < 2; t++) {
      bytes b;
      notes(b, t, 1 << 20, false);
      end_of_track(b);
      tracks.push_back(std::move(b));
    }
  } else if (kind == "bigsysex" && argc == 4) {
    bytes b;
    notes(b, 0, 64 << 10, false);
    sysex(b, 10, (std::stoul(argv[2]) << 20) - 1);
    size_t size = b.size();
    notes(b, 0, size + (64 << 10), false);
    end_of_track(b);
    tracks.push_back(std::move(b));
  } else if (kind == "small" && argc == 3) {
    for (int t = 0; t < 4; t++) {
      bytes b;
      if (t == 0) tempo(b, 0, 500000);
      notes(b, t, 7 << 10, false);
      end_of_track(b);
      tracks.push_back(std::move(b));
    }
  } else if (kind == "single" && argc == 4) {
    bytes b;
    for (int i = 0; i < 20; i++) tempo(b, i ? 1920 : 0, 400000 + 20000 * i);
    notes(b, -1, std::stoul(argv[2]) << 20, false);
    end_of_track(b);
    tracks.push_back(std::move(b));
  } else if (argc != 3 || !hostile(kind, tracks)) {
    std::fprintf(stderr,
                 "usage: make_bench dense MIB FILE | manytempo FILE | bigsysex MIB FILE | small FILE | single MIB FILE "
                 "| running MIB FILE | songs N FOLDER\n"
                 "       make_bench emptytracks|bareends|manytracks|tinynotes|markers|programs|signatures FILE\n");
    return 1;
  }
  write(argv[argc - 1], kind == "single" ? 0 : 1, tracks);
  return 0;
}
