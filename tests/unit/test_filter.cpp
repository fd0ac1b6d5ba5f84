// The filter's writers and the note table, driven directly.
#include <gtest/gtest.h>

#include "common/handlers.h"
#include "common/state.h"
#include "filter/channel.h"
#include "filter/meta.h"
#include "filter/notes.h"
#include "filter/retime.h"
#include "helpers.h"

class Filter : public testing::Test {
 protected:
  void SetUp() override { reset_run_state(); }
  void TearDown() override { reset_run_state(); }
  static std::string written() { return to_hex(trackdata_bytes()); }
};

TEST_F(Filter, NoteOffsInTableOrderAtTheLastTime) {
  Mf_currtime = 100;
  copy_noteon(3, 64, 90);
  copy_noteon(0, 60, 90);
  trackdata_length = 0;
  Mf_currtime = 150;
  turn_off_all_playing_notes();
  EXPECT_EQ(written(), "32 80 3C 00 00 83 40 00");
  for (int32_t n : notechan) ASSERT_EQ(n, -1);
}

TEST_F(Filter, NoteOffsBeforeTheIntervalAreNotWritten) {
  start_tick = 1000;
  Mf_currtime = 10;
  copy_noteon(0, 60, 90);
  turn_off_all_playing_notes();
  EXPECT_EQ(written(), "");
  EXPECT_EQ(notechan[60], -1);
}

TEST_F(Filter, VelocityZeroSilencesTheNote) {
  copy_noteon(2, 60, 90);
  copy_noteon(2, 60, 0);
  trackdata_length = 0;
  turn_off_all_playing_notes();
  EXPECT_EQ(written(), "");
}

TEST_F(Filter, NoteNumberAbove127IsReportedAndNotTracked) {
  for (int channel : {0, 15}) {
    testing::internal::CaptureStdout();
    copy_noteon(channel, 200, 90);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "illegal chan/pitch " + std::to_string(channel) + " 200\n");
  }
  for (int32_t n : notechan) ASSERT_EQ(n, -1);  // channel 1 note 72 is not marked
  EXPECT_EQ(written(), "00 90 C8 5A 00 9F C8 5A");  // the messages themselves are copied
}

TEST_F(Filter, ChannelListDropsButStillCountsAsAChannelMessage) {
  ctocopy[4] = 0;
  start_tick = 100;
  Mf_currtime = 50;
  chanmessage(0x94, 60, 90);
  EXPECT_EQ(nochanmsg, 1);  // before the interval
  Mf_currtime = 100;
  chanmessage(0x94, 60, 90);
  EXPECT_EQ(nochanmsg, 0);
  EXPECT_EQ(written(), "");
  EXPECT_EQ(notechan[4 * 128 + 60], -1);
}

TEST_F(Filter, MidiEventWriter) {
  const unsigned char program = 5;
  mf_write_midi_event(0xC0, 15, &program, 1);
  EXPECT_EQ(written(), "00 CF 05");
  EXPECT_EQ(fatal_message([&] { mf_write_midi_event(0xC0, 16, &program, 1); }),
            "Error: error: MIDI channel greater than 16\n");
}

TEST_F(Filter, DeltaStepFromTheLastWrittenEvent) {
  const unsigned char data[3] = {1, 2, 3};
  Mf_currtime = 200;
  mf_write_meta_event(0x03, data, 3);
  Mf_currtime = 200;
  mf_write_meta_event(0x03, data, 0);
  EXPECT_EQ(written(), "81 48 FF 03 03 01 02 03 00 FF 03 00");
}

TEST_F(Filter, TempoBeforeTheIntervalAtDeltaZero) {
  start_tick = 960;
  Mf_currcopytime = 960;
  Mf_currtime = 100;
  mf_write_tempo(0x07A120);
  EXPECT_EQ(written(), "00 FF 51 03 07 A1 20");
  EXPECT_EQ(Mf_currcopytime, 960);
}

TEST_F(Filter, EndOfTrackTenTicksAfterTheLastEvent) {
  Mf_currtime = 5000;
  Mf_currcopytime = 200;
  copy_metaeot();
  EXPECT_EQ(written(), "0A FF 2F 00");
  EXPECT_EQ(Mf_currcopytime, 210);
}

TEST(FillerPair, DurationFromTheBounds) {
  struct {
    int32_t start, end;
    const char* bytes;
  } cases[] = {
      {480, 1440, "00 9F 00 00 87 40 8F 00 00"},
      {480, -1, "00 9F 00 00 87 68 8F 00 00"},
      {-1, -1, "00 9F 00 00 00 8F 00 00"},
      {-1, 479, "00 9F 00 00 83 60 8F 00 00"},
  };
  for (const auto& c : cases) {
    reset_run_state();
    start_tick = c.start;
    end_tick = c.end;
    winamp_compatibility_measure();
    EXPECT_EQ(to_hex(trackdata_bytes()), c.bytes);
  }
  reset_run_state();
  start_tick = 1;
  end_tick = 0x20000000;
  EXPECT_EQ(fatal_message([] { writechanmsg_at_0(); }), "Error: delta time too large\n");
  reset_run_state();
}
