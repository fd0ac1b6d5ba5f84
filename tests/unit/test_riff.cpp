// RIFF MIDI files: the MIDI file in the data chunk is cut exactly as the same file given
// directly, a damaged container is refused with one clear error, and error offsets count from
// the start of the file as the user has it.
#include <gtest/gtest.h>

#include <cstring>

#include "helpers.h"
#include "tracksnip/tracksnip.h"

// Builds small RIFF containers in memory around a MIDI file, runs the program on them and compares
// the outcome with that of the bare file or with an exact error text. riff_chunk makes the chunks,
// riff wraps them in an RMID form, and smf makes the file inside. Lengths are computed from the
// data, so the containers are consistent unless a case writes a wrong length, cuts bytes off or
// leaves out a pad byte.
static bytes le32(uint32_t n) {
  return {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n >> 16),
          static_cast<unsigned char>(n >> 24)};
}

// A RIFF chunk: tag, little-endian length, data, and the pad byte an odd length needs.
static bytes riff_chunk(const char* tag, const bytes& data, bool pad = true) {
  // The stored length leaves out the pad byte: three bytes of data are stored as length 3 but take
  // up 8 + 3 + 1 = 12 bytes.
  bytes out = bytes(tag, tag + 4) + le32(static_cast<uint32_t>(data.size())) + data;
  if (pad && data.size() % 2) out.push_back(0);
  return out;
}

// The form's length also covers the four bytes of RMID, hence the + 4, but not the tag and the
// length field themselves.
static bytes riff(const bytes& chunks) {
  return bytes{'R', 'I', 'F', 'F'} + le32(static_cast<uint32_t>(chunks.size() + 4)) + bytes{'R', 'M', 'I', 'D'} +
         chunks;
}

// The + 1 takes in the terminating NUL, which is part of the chunk's data and so counts in its
// length.
static bytes text(const char* s) { return bytes(s, s + std::strlen(s) + 1); }

// 66 bytes long (14 + 19 + 33), an even size that needs no pad byte; the offsets expected below
// depend on it. The second track plays two notes, at ticks 0 to 480 and 480 to 960, so -from 240
// -to 720 cuts into both.
static const bytes inner =
    smf(1, 480,
        {from_hex("00 FF 51 03 07 A1 20 00 FF 2F 00"),
         from_hex("00 C0 05 00 90 3C 40 83 60 80 3C 00 00 90 3E 40 83 60 80 3E 00 00 FF 2F 00")});

TEST(Riff, TheDataChunkIsCutAsTheFileItself) {
  bytes odd = smf(0, 480, {from_hex("00 90 3C 40 81 00 80 3C 00 00 FF 01 00 00 FF 2F 00")});  // odd length
  ASSERT_EQ(odd.size() % 2, 1u);
  bytes info = riff_chunk(
      "LIST", bytes{'I', 'N', 'F', 'O'} + riff_chunk("INAM", text("Song")) + riff_chunk("ICOP", text("(c) 2026")));
  struct {
    const char* name;
    bytes file, midi;
  } cases[] = {
      {"plain", riff(riff_chunk("data", inner)), inner},
      {"INFO list before data", riff(info + riff_chunk("data", inner)), inner},
      {"DISP chunk and odd sizes with their pad bytes",
       riff(riff_chunk("DISP", bytes{1, 2, 3}) + riff_chunk("data", odd) + riff_chunk("DISP", bytes{4})), odd},
      {"bytes after the RIFF form", riff(riff_chunk("data", inner)) + bytes{'x', 'y'}, inner},
  };
  // The run on the bare file is the expectation, so no output is written out here. A combination
  // of file and options that fails must fail alike, with the same status and the same message.
  for (const auto& c : cases)
    for (std::vector<std::string> options : {std::vector<std::string>{},
                                             {"-from", "240", "-to", "720"},
                                             {"-chns", "1"},
                                             {"-trks", "2"},
                                             {"-replace", "1,1,6"}}) {
      run_result direct = run_tracksnip(options, c.midi), contained = run_tracksnip(options, c.file);
      EXPECT_EQ(contained.status, direct.status) << c.name << contained.err;
      EXPECT_EQ(contained.output, direct.output) << c.name << testing::PrintToString(options);
      EXPECT_EQ(contained.out, direct.out) << c.name;
      EXPECT_EQ(contained.err, direct.err) << c.name;
    }
}

// The offset shows which field or place is at fault: 4 is the form's length, 12 the first chunk's
// header, 20 its data. The others are where something is missing: 12 + 8 + 2 = 22 after the lone
// DISP chunk, 12 + 8 + 31 = 51 where the pad byte belongs, and 12 + 8 + 66 = 86 where the cut
// header begins.
TEST(Riff, DamagedContainersAreRefused) {
  bytes data = riff_chunk("data", inner);
  bytes whole = riff(data);
  bytes odd = smf(0, 480, {from_hex("00 FF 01 01 41 00 FF 2F 00")});
  struct {
    const char* name;
    bytes file;
    const char* err;
  } cases[] = {
      {"truncated in the data", bytes(whole.begin(), whole.end() - 5),
       "Error: RIFF file runs past the end of the file\n  in IN, at byte 4\n"},
      {"form size lying", bytes{'R', 'I', 'F', 'F'} + le32(100000) + bytes{'R', 'M', 'I', 'D'} + data,
       "Error: RIFF file runs past the end of the file\n  in IN, at byte 4\n"},
      {"chunk size lying", riff(bytes{'d', 'a', 't', 'a'} + le32(100000) + inner),
       "Error: RIFF chunk data runs past the end of the file\n  in IN, at byte 12\n"},
      {"no data chunk", riff(riff_chunk("DISP", bytes{1, 2})),
       "Error: RIFF file without a MIDI data chunk\n  in IN, at byte 22\n"},
      {"odd chunk without its pad byte", riff(riff_chunk("data", odd, false)),
       "Error: RIFF chunk data lacks its pad byte\n  in IN, at byte 51\n"},
      {"data that is no MIDI file", riff(riff_chunk("data", bytes{'R', 'I', 'F', 'F', 0, 0})),
       "Error: RIFF MIDI data chunk does not start with MThd\n  in IN, at byte 20\n"},
      {"chunk header cut short", riff(data + bytes{'D', 'I'}),
       "Error: RIFF chunk header cut short\n  in IN, at byte 86\n"},
  };
  for (const auto& c : cases) {
    run_result r = run_tracksnip({}, c.file);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(input_as_in(r.err), c.err) << c.name;
    EXPECT_FALSE(r.wrote) << c.name;
  }
}

// F4 stands at 14 + 8 + 5 = 27 in the bare file. The form's 12 bytes and the data chunk's 8 move
// it to 47, while the track number stays the same.
TEST(Riff, ErrorOffsetsCountTheContainer) {
  bytes broken = smf(0, 480, {from_hex("00 90 3C 40 00 F4 00")});
  run_result direct = run_tracksnip({"-from", "1"}, broken);
  run_result contained = run_tracksnip({"-from", "1"}, riff(riff_chunk("data", broken)));
  EXPECT_EQ(input_as_in(direct.err), "Error: unexpected byte: 0xf4\n  in IN, track 1, at byte 27\n");
  EXPECT_EQ(input_as_in(contained.err),
            "Error: unexpected byte: 0xf4\n  in IN, track 1, at byte 47\n");  // 20 bytes of RIFF
}

// Only an RMID form is opened as a container. A WAVE form gets the message for input that is not
// MIDI, and just its first line, 22 characters with the newline, is compared.
TEST(Riff, OtherRiffFilesAreNoMidiFiles) {
  bytes wave = bytes{'R', 'I', 'F', 'F'} + le32(4) + bytes{'W', 'A', 'V', 'E'};
  run_result r = run_tracksnip({}, wave);
  EXPECT_EQ(r.err.substr(0, 22), "Error: expecting MThd\n");
}

TEST(Riff, AListingNamesTheContainer) {
  bytes info = riff_chunk(
      "LIST", bytes{'I', 'N', 'F', 'O'} + riff_chunk("INAM", text("Song")) + riff_chunk("ICOP", text("(c) us")));
  bytes file = riff(info + riff_chunk("data", inner));
  tracksnip::result json = tracksnip::list({}, file, true), plain = tracksnip::list({}, inner, true);
  EXPECT_EQ(json.status, 0) << json.err_text;
  for (const char* member : {"\"type\": \"RMID\"", "\"name\": \"Song\"", "\"copyright\": \"(c) us\""})
    EXPECT_NE(json.out_text.find(member), std::string::npos) << member << json.out_text;
  EXPECT_NE(plain.out_text.find("\"container\": null"), std::string::npos);
  tracksnip::result text = tracksnip::list({}, file, false);
  EXPECT_NE(text.out_text.find("MIDI file in an RMID container, name \"Song\", copyright \"(c) us\""),
            std::string::npos)
      << text.out_text;
}
