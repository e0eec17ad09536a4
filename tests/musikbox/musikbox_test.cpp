#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "music/musikbox/tunes.h"

namespace {

using musikbox::Pair;
using musikbox::tune_store;

struct ExpectedTune {
  char letter;
  std::string_view menu_name;
  std::string_view title;
  int pairs;
  int lowest_key;
  int highest_key;
};

// The menu's table of tunes: letter, menu name, title, number of pairs, keys used.
constexpr ExpectedTune expected_tunes[] = {
    {'A', "MARSCH", "BEGRAEBNIS EINER MARIONETTE - GOUNOD", 93, 30, 56},
    {'B', "STARS ", "STARS AND STRIPES FOREVER - SOUSA ", 82, 42, 59},
    {'C', "FORTY ", "Symphonie #40 von Mozart", 88, 46, 65},
    {'D', "HAT   ", "Mexican. Hut Tanz - Tradition", 76, 49, 66},
    {'E', "HUMOR ", "Humoreske von Dvorak", 70, 47, 61},
    {'F', "BUG   ", "La Cucaracha - Mexican. Folklore", 73, 30, 56},
    {'G', "POP   ", "Pop! Goes the Weasle - Anonym", 80, 42, 61},
    {'H', "DANDY ", "Yankee Doodle - Anonym", 59, 42, 55},
    {'I', "SAKURA", "Sakura - Japan. Folklore", 40, 39, 52},
    {'J', "BLUE  ", "Walzer von J.S.Strauss", 150, 41, 66},
    {'K', "SCALES", "SCALES                          ", 57, 38, 65},
};

TEST(MusikboxTunes, EveryRecordHasItsMarkerTitlePairsAndEndPair) {
  ASSERT_EQ(tune_store.size(), std::size(expected_tunes));
  for (std::size_t i = 0; i < std::size(expected_tunes); ++i) {
    const ExpectedTune& want = expected_tunes[i];
    const musikbox::Tune& tune = tune_store[i];
    SCOPED_TRACE(std::string(1, want.letter));
    EXPECT_EQ(tune.letter, want.letter);
    EXPECT_EQ(tune.menu_name, want.menu_name);
    EXPECT_EQ(tune.marker, -2);
    EXPECT_EQ(tune.title, want.title);
    ASSERT_EQ(tune.pairs.size(), static_cast<std::size_t>(want.pairs) + 1);
    EXPECT_EQ(tune.pairs.back().key, -1);
    EXPECT_EQ(tune.pairs.back().ticks, -1);
    for (std::size_t n = 0; n + 1 < tune.pairs.size(); ++n) {
      const Pair& p = tune.pairs[n];
      EXPECT_TRUE(p.key == 0 || (p.key >= want.lowest_key && p.key <= want.highest_key))
          << "pair " << n << " key " << p.key;
      EXPECT_GE(p.ticks, 1) << "pair " << n;
      EXPECT_LE(p.ticks, 24) << "pair " << n;
    }
  }
}

std::vector<Pair> notes_of(char letter) {
  const musikbox::Tune& tune = tune_store[static_cast<std::size_t>(letter - 'A')];
  return {tune.pairs.begin(), tune.pairs.end() - 1};
}

void expect_notes(const std::vector<Pair>& actual, const std::vector<Pair>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t n = 0; n < expected.size(); ++n) {
    EXPECT_EQ(actual[n].key, expected[n].key) << "pair " << n;
    EXPECT_EQ(actual[n].ticks, expected[n].ticks) << "pair " << n;
  }
}

TEST(MusikboxTunes, SakuraIsStoredAsGiven) {
  expect_notes(notes_of('I'),
               {{49, 8}, {49, 8}, {51, 12}, {0, 4},  {49, 8}, {49, 8}, {51, 12}, {0, 4},
                {49, 8}, {51, 8}, {52, 8},  {51, 8}, {49, 8}, {51, 4}, {49, 4},  {45, 16},
                {44, 8}, {40, 8}, {44, 8},  {45, 8}, {44, 8}, {44, 4}, {40, 4},  {39, 16},
                {49, 8}, {49, 8}, {51, 12}, {0, 4},  {49, 8}, {49, 8}, {51, 12}, {0, 4},
                {40, 8}, {44, 8}, {45, 8},  {49, 8}, {51, 4}, {49, 4}, {45, 8},  {44, 16}});
}

TEST(MusikboxTunes, ScalesRunUpAndDownEverySemitone) {
  std::vector<Pair> expected;
  for (int k = 38; k <= 64; ++k) expected.push_back({k, 1});
  expected.push_back({65, 8});
  expected.push_back({0, 4});
  expected.push_back({65, 8});
  for (int k = 64; k >= 39; --k) expected.push_back({k, 1});
  expected.push_back({38, 8});
  expect_notes(notes_of('K'), expected);
}

}  // namespace
