#include "zugwelt/search.h"

#include <gtest/gtest.h>

#include <string_view>

namespace zugwelt {
namespace {

constexpr Square sq(std::string_view name) {
  return square_of(name[0] - 'a' + 1, name[1] - '0');
}

struct Game {
  Rules rules;
  Search search{rules};
  SearchResult choose(std::string_view fen, int level, int move_number = 10) {
    EXPECT_TRUE(rules.set_up(fen));
    const auto cells = rules.cells();
    const SearchResult result = search.choose(rules.side_to_move(), move_number, level, 0);
    EXPECT_EQ(rules.cells(), cells) << "the search leaves the position as it was";
    return result;
  }
  bool best_is(const SearchResult& r, std::string_view from, std::string_view to) {
    return r.best != 0 && rules.record(r.best).from == sq(from) &&
           rules.record(r.best).to == sq(to);
  }
};

TEST(ZugweltSearch, OpeningBookForTheFirstWhiteMove) {
  constexpr std::string_view expected[4][2] = {
      {"e2", "e4"}, {"d2", "d4"}, {"b1", "c3"}, {"g1", "f3"}};
  for (int hundredths = 0; hundredths < 8; ++hundredths) {
    Game g;
    const SearchResult r = g.search.choose(white, 1, 6, hundredths);
    const auto& move = expected[hundredths % 4];
    EXPECT_TRUE(g.best_is(r, move[0], move[1])) << hundredths;
    EXPECT_EQ(g.rules.record(r.best).flags, first_move_flag);
    EXPECT_EQ(r.score, score_none);
  }
}

TEST(ZugweltSearch, MateInOneAtEveryLevel) {
  for (int level = 1; level <= 4; ++level) {
    Game g;
    const SearchResult r = g.choose("6k1/5ppp/8/8/8/8/8/R5K1 w - -", level);
    EXPECT_EQ(r.score, score_mate) << level;
    EXPECT_EQ(r.mate_move, 10) << level;
    EXPECT_TRUE(g.best_is(r, "a1", "a8")) << level;
  }
}

TEST(ZugweltSearch, MateInOneForBlackCountsTheSameMove) {
  Game g;
  const SearchResult r = g.choose("r5k1/8/8/8/8/8/5PPP/6K1 b - -", 2);
  EXPECT_EQ(r.score, score_mate);
  EXPECT_EQ(r.mate_move, 10);
  EXPECT_TRUE(g.best_is(r, "a8", "a1"));
}

TEST(ZugweltSearch, MateInTwoIsAnnouncedOneMoveAhead) {
  Game g;
  const SearchResult r = g.choose("k7/8/2K5/8/8/8/8/7R w - -", 3);
  EXPECT_EQ(r.score, score_mate);
  EXPECT_EQ(r.mate_move, 11);
}

TEST(ZugweltSearch, TheComputerMated) {
  Game g;
  const SearchResult r = g.choose("R5k1/5ppp/8/8/8/8/8/6K1 b - -", 3);
  EXPECT_EQ(r.score, score_mated);
  EXPECT_EQ(r.mate_move, 10);
  EXPECT_EQ(r.best, 0);
}

TEST(ZugweltSearch, TheComputerStalemated) {
  Game g;
  const SearchResult r = g.choose("k7/2Q5/1K6/8/8/8/8/8 b - -", 3);
  EXPECT_EQ(r.score, score_even);
  EXPECT_EQ(r.best, 0);
}

TEST(ZugweltSearch, TakesAHangingQueen) {
  for (int level = 1; level <= 3; ++level) {
    Game g;
    const SearchResult r = g.choose("4k3/8/8/3q4/4P3/8/8/4K3 w - -", level);
    EXPECT_TRUE(g.best_is(r, "e4", "d5")) << level;
  }
}

TEST(ZugweltSearch, EarlyMovesLookOnePlyDeep) {
  // Move 2 at level 6 is searched like level 1: no reply is looked at, so no position is
  // made beyond the ply-1 moves (and none of them gives check).
  Game g;
  ASSERT_NE(g.rules.test_player_move(white, sq("e2"), sq("e4")), 0);
  g.rules.set_side_to_move(black);
  const SearchResult r = g.search.choose(black, 2, 6, 0);
  EXPECT_NE(r.best, 0);
  EXPECT_EQ(g.search.positions(), 20);
}

}  // namespace
}  // namespace zugwelt
