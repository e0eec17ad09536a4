// The music-string interpreter alone: frequencies, lengths, modes, settings and errors.

#include "runtime/music.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "pc/speaker.h"
#include "runtime/errors.h"

namespace {

using runtime::MusicSettings;
using runtime::parse_music;

double ms(pc::Ticks t) {
  return pc::ms_from_ticks(t);
}

struct PitchCase {
  const char* music;
  double hz;
};

TEST(Music, NotesHaveTheirFrequencies) {
  const PitchCase cases[] = {
      {"O3A", 440.0},   {"O3C", 261.63},  {"C", 523.25},    {"O2G", 196.0},       {"O3C#", 277.18},
      {"O3C+", 277.18}, {"O3D-", 277.18}, {"O3C-", 246.94}, {"O3B#", 523.25},     {"O0C", 32.70},
      {"O6B", 3951.07}, {"N1", 32.70},    {"N37", 261.63},  {"N46", 440.0},       {"N84", 3951.07},
      {"O4A", 880.0},   {"O3<A", 220.0},  {"O3>A", 880.0},  {"O6>A", 1760.0 * 2}, {"O0<C", 32.70},
      {"a", 880.0},     {"o3e", 329.63},
  };
  for (const PitchCase& c : cases) {
    const auto r = parse_music(c.music, {});
    ASSERT_EQ(r.tones.size(), 1u) << c.music;
    EXPECT_NEAR(r.tones[0].hz, c.hz, 0.01) << c.music;
  }
}

struct LengthCase {
  const char* music;
  double total_ms;
};

TEST(Music, NoteLengthsFollowLengthTempoAndDots) {
  const LengthCase cases[] = {
      {"C", 500},        {"C4", 500},     {"C8", 250},   {"C1", 2000},  {"C64", 31.25},
      {"C4.", 750},      {"C4..", 1125},  {"L16C", 125}, {"L2C8", 250}, {"T60C", 1000},
      {"T255C", 235.29}, {"T32C1", 7500}, {"N0", 500},   {"L8N0", 250}, {"P2", 1000},
      {"P4.", 750},      {"L8N37.", 375},
  };
  for (const LengthCase& c : cases) {
    const auto r = parse_music(c.music, {});
    ASSERT_EQ(r.tones.size(), 1u) << c.music;
    EXPECT_NEAR(ms(r.tones[0].sounding + r.tones[0].rest), c.total_ms, 0.01) << c.music;
  }
}

TEST(Music, ArticulationSplitsANoteIntoSoundAndSilence) {
  const auto normal = parse_music("C", {}).tones.at(0);
  EXPECT_NEAR(ms(normal.sounding), 437.5, 0.01);
  EXPECT_NEAR(ms(normal.rest), 62.5, 0.01);
  const auto legato = parse_music("MLC", {}).tones.at(0);
  EXPECT_NEAR(ms(legato.sounding), 500, 0.01);
  EXPECT_EQ(legato.rest, 0u);
  const auto staccato = parse_music("MSC", {}).tones.at(0);
  EXPECT_NEAR(ms(staccato.sounding), 375, 0.01);
  EXPECT_NEAR(ms(staccato.rest), 125, 0.01);
  // A rest is silence only, whatever the articulation.
  const auto pause = parse_music("MSP4", {}).tones.at(0);
  EXPECT_EQ(pause.hz, pc::silence_hz);
  EXPECT_EQ(pause.rest, 0u);
}

TEST(Music, SettingsCarryOverAndModesAreRecordedPerNote) {
  const auto r = parse_music("mfCmbD", {});
  ASSERT_EQ(r.tones.size(), 2u);
  EXPECT_FALSE(r.tones[0].background);
  EXPECT_TRUE(r.tones[1].background);
  EXPECT_TRUE(r.settings.background);

  const auto s = parse_music("O2 L8; T200 MS", {}).settings;
  EXPECT_EQ(s.octave, 2);
  EXPECT_EQ(s.length, 8);
  EXPECT_EQ(s.tempo, 200);
  EXPECT_EQ(s.articulation, runtime::Articulation::staccato);
  const auto next = parse_music("A", s).tones.at(0);
  EXPECT_NEAR(next.hz, 220.0, 0.01);
  EXPECT_NEAR(ms(next.sounding + next.rest), 150, 0.01);
}

TEST(Music, BlanksAndSemicolonsAreIgnoredAndCaseDoesNotMatter) {
  const auto a = parse_music("t150 l8 ; c d# e- ml f", {});
  const auto b = parse_music("T150L8CD#E-MLF", {});
  ASSERT_EQ(a.tones.size(), 4u);
  ASSERT_EQ(b.tones.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(a.tones[i].hz, b.tones[i].hz);
    EXPECT_EQ(a.tones[i].sounding, b.tones[i].sounding);
    EXPECT_EQ(a.tones[i].rest, b.tones[i].rest);
  }
}

TEST(Music, BadStringsAreValueOutOfRange) {
  const char* bad[] = {
      "X",          "C0",   "C65", "L0", "L65", "L", "O7", "O", "T31", "T256",
      "T",          "N85",  "N",   "P0", "P65", "P", "MX", "M", "H",   "C#9999999999999",
      "C.........", "CDE!", "\x84"};
  for (const char* music : bad) {
    try {
      parse_music(music, {});
      ADD_FAILURE() << "accepted: " << music;
    } catch (const runtime::Error& e) {
      EXPECT_EQ(e.code(), runtime::ErrorCode::value_out_of_range) << music;
      EXPECT_EQ(e.statement(), "play");
    }
  }
}

TEST(Music, AThousandNotesBecomeAThousandTones) {
  std::string music = "T200L16";
  for (int i = 0; i < 1000; ++i) music += "CDEFGAB"[i % 7];
  const auto r = parse_music(music, {});
  EXPECT_EQ(r.tones.size(), 1000u);
}

}  // namespace
