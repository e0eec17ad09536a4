// Tones, the beep and music strings as they reach the speaker timeline, and how long the
// calls make the program wait.

#include <gtest/gtest.h>

#include <string>

#include "runtime/runtime.h"
#include "timeline.h"

namespace {

using sound_test::Heard;
using sound_test::silence;

class Sound : public ::testing::Test {
 protected:
  double now_ms() const { return pc::ms_from_ticks(machine.now()); }
  std::vector<Heard> tones() { return timeline.take(); }

  pc::Machine machine{pc::MachineConfig{}};
  runtime::Runtime rt{machine};
  sound_test::Timeline timeline{machine.speaker()};
};

TEST_F(Sound, NotesBecomeATonePlusTheirUnsoundedRest) {
  rt.play("T120L4 O3A MLC8 MSE P8 N0 MN N46");
  const std::vector<Heard> expected = {{440, 438, 0},     {silence, 63, 0},  {262, 250, 0},
                                       {330, 375, 0},     {silence, 125, 0}, {silence, 250, 0},
                                       {silence, 500, 0}, {440, 438, 0},     {silence, 63, 0}};
  EXPECT_EQ(tones(), expected);
}

TEST_F(Sound, TonesFollowEachOtherWithoutGaps) {
  rt.play("MLCDE");
  const auto heard = tones();
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_NEAR(heard[1].start_ms, 500, 0.5);
  EXPECT_NEAR(heard[2].start_ms, 1000, 0.5);
}

TEST_F(Sound, WaitModeReturnsWhenTheLastNoteHasEnded) {
  rt.play("CDE");
  EXPECT_NEAR(now_ms(), 1500, 1);
  EXPECT_EQ(rt.notes_queued(), 0);
}

TEST_F(Sound, BackgroundModeQueuesAndGoesOn) {
  rt.play("MBCDE");
  EXPECT_LT(now_ms(), 1);
  EXPECT_EQ(rt.notes_queued(), 3);
  EXPECT_EQ(tones().size(), 6u);  // everything is on the timeline already
  machine.wait(pc::ticks_from_ms(1100));
  EXPECT_EQ(rt.notes_queued(), 1);
  machine.wait(pc::ticks_from_ms(500));
  EXPECT_EQ(rt.notes_queued(), 0);
}

TEST_F(Sound, BackgroundQueueHoldsThirtyTwoNotes) {
  rt.play("MBL16" + std::string(40, 'C'));  // each note lasts 125 ms
  EXPECT_NEAR(now_ms(), 8 * 125, 1);        // waited until the eighth note had ended
  EXPECT_EQ(rt.notes_queued(), 32);
}

TEST_F(Sound, AToneStartsAtOnceThenTheNextWaitsForIt) {
  rt.sound(500, 5);
  EXPECT_LT(now_ms(), 1);
  rt.sound(700, 5);
  EXPECT_NEAR(now_ms(), 5 * 1000 / 18.2065, 1);
  const auto heard = tones();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0], (Heard{500, 275, 0}));
  EXPECT_EQ(heard[1], (Heard{700, 275, 0}));
  EXPECT_NEAR(heard[1].start_ms, 274.6, 0.5);
}

TEST_F(Sound, ToneAfterBackgroundMusicWaitsInWaitModeAndQueuesInBackground) {
  rt.play("MBCD");
  rt.sound(1000, 1);  // background: queued behind the notes
  EXPECT_LT(now_ms(), 1);
  EXPECT_EQ(rt.notes_queued(), 3);
  rt.play("MF");
  rt.sound(2000, 1);  // wait mode: waits for the queue to run out, then starts
  EXPECT_NEAR(now_ms(), 1000 + 1000 / 18.2065, 1);
  const auto heard = tones();
  ASSERT_EQ(heard.size(), 6u);
  EXPECT_EQ(heard[4], (Heard{1000, 55, 0}));
  EXPECT_NEAR(heard[5].start_ms, now_ms(), 0.01);
}

TEST_F(Sound, WaitModeInsideAStringWaitsForTheQueueBeforeIt) {
  rt.play("MBT120L4CDE");     // a tune in the background
  rt.play("mfp32mbt255l30");  // waits for the tune and the short pause
  EXPECT_NEAR(now_ms(), 1500 + 62.5, 1);
  rt.play("C");  // background again, at the new tempo
  EXPECT_LT(now_ms(), 1500 + 62.5 + 1);
  const auto heard = tones();
  ASSERT_EQ(heard.size(), 9u);
  EXPECT_EQ(heard[6], (Heard{silence, 63, 0}));
  EXPECT_EQ(heard[7].ms, 27);  // 4/30 of 60/255 s, 7/8 of it sounding
}

TEST_F(Sound, SettingsStayBetweenStrings) {
  rt.play("O2MLL8");
  rt.play("A");
  const auto heard = tones();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], (Heard{220, 250, 0}));
}

TEST_F(Sound, ABadStringPlaysNothingAndChangesNothing) {
  EXPECT_THROW(rt.play("O2CDX"), runtime::Error);
  EXPECT_TRUE(tones().empty());
  rt.play("MLA");
  EXPECT_EQ(tones().at(0).hz, 880);  // still octave 4
}

TEST_F(Sound, ToneLimitsAndFractions) {
  EXPECT_THROW(rt.sound(36.9, 1), runtime::Error);
  EXPECT_THROW(rt.sound(32768, 1), runtime::Error);
  EXPECT_THROW(rt.sound(440, -1), runtime::Error);
  EXPECT_THROW(rt.sound(440, 65536), runtime::Error);
  try {
    rt.sound(10, 1);
  } catch (const runtime::Error& e) {
    EXPECT_EQ(e.code(), runtime::ErrorCode::value_out_of_range);
    EXPECT_EQ(e.statement(), "sound");
  }
  EXPECT_TRUE(tones().empty());
  rt.sound(37, 0.5);
  rt.sound(32767, 18.2);
  const auto heard = tones();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0], (Heard{37, 27, 0}));
  EXPECT_EQ(heard[1], (Heard{silence, 1000, 0}));
}

TEST_F(Sound, TheNextProgramsToneFollowsMusicStillQueued) {
  rt.play("MBCD");
  runtime::Runtime next(machine);  // a program started by name on the same PC
  next.sound(1000, 1);
  EXPECT_NEAR(now_ms(), 1000, 1);
  const auto heard = tones();
  ASSERT_EQ(heard.size(), 5u);
  EXPECT_NEAR(heard[4].start_ms, 1000, 0.5);
}

TEST_F(Sound, BeepIsAQuarterSecondAt800Hz) {
  rt.beep();
  rt.sound(100, 1);  // follows the beep
  const auto heard = tones();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0], (Heard{800, 250, 0}));
  EXPECT_NEAR(heard[1].start_ms, 250, 0.5);
}

}  // namespace
