// The filter's writers and the note table, driven directly.
#include <gtest/gtest.h>

#include "filter/channel.h"
#include "filter/setup_events.h"
#include "helpers.h"

using namespace tracksnip;

class Filter : public testing::Test, public filter_bench {
 protected:
  void SetUp() override { filter.init_notechan(); }
  void clear() { track.alloc_trackdata(0, 0); }
  bool all_silent() const {
    for (size_t i = 0; i < note_table::size; i++)
      if (filter.notechan.sounding(i)) return false;
    return true;
  }
};

TEST_F(Filter, NoteOffsInTableOrderAtTheLastTime) {
  filter.Mf_currtime = 100;
  filter.copy_noteon(3, 64, 90);
  filter.copy_noteon(0, 60, 90);
  clear();
  filter.Mf_currtime = 150;
  filter.turn_off_all_playing_notes();
  EXPECT_EQ(written(), "32 80 3C 00 00 83 40 00");
  EXPECT_TRUE(all_silent());
}

TEST_F(Filter, NoteOffsBeforeTheIntervalAreNotWritten) {
  bounds.start_tick = 1000;
  filter.follow(bounds);
  filter.Mf_currtime = 10;
  filter.copy_noteon(0, 60, 90);
  filter.turn_off_all_playing_notes();
  EXPECT_EQ(written(), "");
  EXPECT_FALSE(filter.notechan.sounding(60));
}

TEST_F(Filter, ANoteStruckBeforeTimeZeroIsNotSounding) {
  filter.Mf_currtime = -2;  // a clock that wrapped
  filter.copy_noteon(0, 60, 90);
  EXPECT_TRUE(all_silent());
}

TEST_F(Filter, VelocityZeroSilencesTheNote) {
  filter.copy_noteon(2, 60, 90);
  filter.copy_noteon(2, 60, 0);
  clear();
  filter.turn_off_all_playing_notes();
  EXPECT_EQ(written(), "");
}

TEST_F(Filter, NoteNumberAbove127IsReportedAndNotTracked) {
  for (int channel : {0, 15}) filter.copy_noteon(channel, 200, 90);
  EXPECT_EQ(texts.err_text, "illegal chan/pitch 0 200\nillegal chan/pitch 15 200\n");
  EXPECT_TRUE(all_silent());                        // channel 1 note 72 is not marked
  EXPECT_EQ(written(), "00 90 C8 5A 00 9F C8 5A");  // the messages themselves are copied
}

TEST_F(Filter, ChannelListDropsButStillCountsAsAChannelMessage) {
  channels[4] = false;
  bounds.start_tick = 100;
  filter.follow(bounds);
  filter.at(50);
  filter.chanmessage(0x94, 60, 90);
  EXPECT_EQ(filter.no_channel_message, 1);  // before the interval
  filter.at(100);
  filter.chanmessage(0x94, 60, 90);
  EXPECT_EQ(filter.no_channel_message, 0);
  EXPECT_EQ(written(), "");
  EXPECT_FALSE(filter.notechan.sounding(4 * 128 + 60));
}

// The events a reading hands on, before, at and inside the bounds, at the end bound and past
// it: what is written and what stays sounding as the handlers' cases change with the time.
TEST_F(Filter, EachStretchOfTimeDecidesAsTheRulesSay) {
  channels[1] = false;
  bounds = {100, 200};
  filter.follow(bounds);
  struct event {
    int32_t time;
    int status, c1, c2;
  };
  const event events[] = {
      {50, 0x90, 60, 100},                                              // before the start: marked, not written
      {50, 0xC0, 5, 0},                                                 // set-up: written at output time 0
      {60, 0xB0, 7, 100},                                               // dropped
      {60, 0x91, 61, 100},                                              // a channel left out
      {60, 0x90, 200, 90},                                              // no note: reported
      {100, 0x90, 62, 90},                                              // at the start
      {150, 0x80, 60, 0},                                               // ends the note struck before the start
      {150, 0xB0, 7, 1},   {150, 0x90, 200, 100}, {200, 0x90, 63, 80},  // no note starts at the end bound
  };
  for (const event& e : events) {
    ASSERT_TRUE(filter.at(e.time));
    filter.chanmessage(e.status, e.c1, e.c2);
  }
  EXPECT_FALSE(filter.at(201));
  EXPECT_EQ(written(), "00 C0 05 00 90 3E 5A 32 80 3C 00 00 B0 07 01 00 90 C8 64");
  EXPECT_EQ(texts.err_text, "illegal chan/pitch 0 200\nillegal chan/pitch 0 200\n");
  EXPECT_TRUE(filter.notechan.sounding(62));
  EXPECT_FALSE(filter.notechan.sounding(60) || filter.notechan.sounding(63));
  EXPECT_FALSE(filter.notechan.sounding(128 + 61) || filter.notechan.sounding(128 + 72));
}

// Past 32 bits the clock goes on: events there are in the interval, and set-up stays at time 0.
TEST_F(Filter, TheClockGoesOnPast32Bits) {
  bounds.start_tick = 100;
  filter.follow(bounds);
  filter.Mf_currcopytime = tick_count{INT32_MAX} + 20;
  filter.at(tick_count{INT32_MAX} + 30);
  filter.chanmessage(0x90, 60, 90);
  EXPECT_EQ(written(), "0A 90 3C 5A");
  EXPECT_TRUE(filter.notechan.sounding(60));
}

TEST_F(Filter, MidiEventWriter) {
  const unsigned char program = 5;
  filter.mf_write_midi_event(0xC0, 15, &program, 1);
  EXPECT_EQ(written(), "00 CF 05");
  EXPECT_EQ(fatal_message([&] { filter.mf_write_midi_event(0xC0, 16, &program, 1); }),
            (ended{"error: MIDI channel greater than 16", -1}));
}

TEST_F(Filter, DeltaStepFromTheLastWrittenEvent) {
  const unsigned char data[3] = {1, 2, 3};
  filter.Mf_currtime = 200;
  filter.mf_write_meta_event(0x03, data, 3);
  filter.Mf_currtime = 200;
  filter.mf_write_meta_event(0x03, data, 0);
  EXPECT_EQ(written(), "81 48 FF 03 03 01 02 03 00 FF 03 00");
}

TEST_F(Filter, TempoBeforeTheIntervalAtDeltaZero) {
  bounds.start_tick = 960;
  filter.follow(bounds);
  filter.Mf_currcopytime = 960;
  filter.Mf_currtime = 100;
  filter.mf_write_tempo(0x07A120);
  EXPECT_EQ(written(), "00 FF 51 03 07 A1 20");
  EXPECT_EQ(filter.Mf_currcopytime, 960);
}

TEST_F(Filter, EndOfTrackTenTicksAfterTheLastEvent) {
  filter.Mf_currtime = 5000;
  filter.Mf_currcopytime = 200;
  filter.copy_metaeot();
  EXPECT_EQ(written(), "0A FF 2F 00");
  EXPECT_EQ(filter.Mf_currcopytime, 210);
}

TEST(FillerPair, DurationFromTheBounds) {
  struct {
    tick_count start, end;
    const char* bytes;
  } cases[] = {
      {480, 1440, "00 9F 00 00 87 40 8F 00 00"},
      {480, -1, "00 9F 00 00 87 68 8F 00 00"},
      {-1, -1, "00 9F 00 00 00 8F 00 00"},
      {-1, 479, "00 9F 00 00 83 60 8F 00 00"},
      // 2 × 0x0FFFFFFF + 1 ticks: two empty text events bridge the gap
      {1, 0x20000000, "00 9F 00 00 FF FF FF 7F FF 01 00 FF FF FF 7F FF 01 00 01 8F 00 00"},
  };
  for (const auto& c : cases) {
    filter_bench f;
    f.bounds = {c.start, c.end};
    f.filter.follow(f.bounds);
    f.filter.write_filler_pair();
    EXPECT_EQ(f.written(), c.bytes);
  }
}

TEST(SetupEvents, CompactionRemovesTheWithdrawnBytesOnly) {
  // Events A B C D E of 4, 3, 4, 4 and 3 bytes after two bytes that are no set-up event.
  const std::vector<std::string> events = {"00 B0 07 01", "00 C0 05", "00 B0 07 02", "00 E0 00 40", "00 D0 10"};
  struct {
    std::vector<size_t> withdrawn;
    std::string left;
  } cases[] = {
      {{}, "AA BB 00 B0 07 01 00 C0 05 00 B0 07 02 00 E0 00 40 00 D0 10 CC"},
      {{0}, "AA BB 00 C0 05 00 B0 07 02 00 E0 00 40 00 D0 10 CC"},
      {{2, 3}, "AA BB 00 B0 07 01 00 C0 05 00 D0 10 CC"},
      {{0, 2, 4}, "AA BB 00 C0 05 00 E0 00 40 CC"},
      {{0, 1, 2, 3, 4}, "AA BB CC"},
  };
  for (const auto& c : cases) {
    track_buffer track;
    track.alloc_trackdata(0, 0);
    track.append_bytes(from_hex("AA BB").data(), 2);
    setup_events setup;
    std::vector<setup_events::id> ids;
    for (const std::string& e : events) {
      size_t begin = track.length();
      bytes b = from_hex(e);
      track.append_bytes(b.data(), b.size());
      ids.push_back(setup.keep(track, begin));
    }
    track.put_byte(0xCC);  // written after the last one, as the events at the start are
    for (size_t i : c.withdrawn) setup.withdraw(ids[i]);
    setup.withdraw(setup_events::none);
    setup.compact(track);
    EXPECT_EQ(to_hex(bytes(track.data(), track.data() + track.length())), c.left);
  }
}
