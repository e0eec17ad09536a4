// The literal search's choices as recorded from its first implementation: for every position
// and level the chosen move, the root score, the mate move number and the number of positions
// made. Every change must reproduce every line, and the quick search, which the game uses,
// must choose the same move with the same score (and the same mate move number for a mate),
// so that the computer plays exactly the same game.
#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "zugwelt/search.h"

namespace zugwelt {
namespace {

// A start: a position text, or (for an empty text) the start position followed by `plies`
// random legal moves from `seed`.
struct Start {
  std::string_view fen;
  std::uint32_t seed;
  int plies;
  int move_number;
};

constexpr Start starts[] = {
    // The benchmark's middle games.
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 0, 0, 10},
    {"r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -", 0, 0, 10},
    {"r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ -", 0, 0, 10},
    {"r2q1rk1/ppp2ppp/2np1n2/2b1p1B1/2B1P1b1/2NP1N2/PPP2PPP/R2Q1RK1 w - -", 0, 0, 10},
    {"rnbq1rk1/ppp1bppp/4pn2/3p4/2PP4/2N2N2/PP2PPPP/R1BQKB1R w KQ -", 0, 0, 10},
    {"r1bqr1k1/pp1n1ppp/2pb1n2/3p4/3P4/2NBPN2/PPQ2PPP/R3K2R b KQ -", 0, 0, 10},
    // Mates, a stalemate, promotions and en passant.
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", 0, 0, 10},
    {"r5k1/8/8/8/8/8/5PPP/6K1 b - -", 0, 0, 10},
    {"k7/8/2K5/8/8/8/8/7R w - -", 0, 0, 10},
    {"R5k1/5ppp/8/8/8/8/8/6K1 b - -", 0, 0, 10},
    {"k7/2Q5/1K6/8/8/8/8/8 b - -", 0, 0, 10},
    {"4k3/1P4q1/8/3Q4/8/2B5/5K2/8 w - -", 0, 0, 30},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", 0, 0, 30},
    // Random games, which also leave castled kings, moved-back pieces and early move numbers.
    {"", 1, 4, 3},
    {"", 2, 12, 7},
    {"", 3, 16, 9},
    {"", 4, 20, 11},
    {"", 5, 24, 13},
    {"", 6, 28, 15},
    {"", 7, 32, 17},
    {"", 8, 36, 19},
    {"", 9, 40, 21},
    {"", 10, 50, 26},
    {"", 11, 60, 31},
    {"", 12, 70, 36},
    {"", 13, 90, 46},
};

struct Line {
  int start;
  int level;
  std::string_view move;  // "e2e4", or "-" when there is no best move
  int score;
  int mate_move;
  long positions;
};

// clang-format off
constexpr Line golden[] = {
    {0, 1, "e2a6", 140, 0, 48},
    {0, 2, "d5e6", 128, 0, 443},
    {0, 3, "e2a6", 128, 0, 4867},
    {0, 4, "d5e6", 122, 0, 27171},
    {0, 5, "e2a6", 118, 0, 250517},
    {0, 6, "e2a6", 114, 13, 832117},
    {1, 1, "b1c3", 138, 0, 56},
    {1, 2, "b1c3", 132, 0, 311},
    {1, 3, "b1c3", 138, 0, 2609},
    {1, 4, "b1c3", 132, 0, 11218},
    {1, 5, "d2d3", 137, 12, 128449},
    {1, 6, "f3g5", 130, 13, 460887},
    {2, 1, "d4c6", 136, 0, 45},
    {2, 2, "d4c6", 133, 0, 212},
    {2, 3, "d4c6", 136, 0, 4454},
    {2, 4, "e1c1", 128, 0, 25097},
    {2, 5, "d4c6", 134, 0, 264496},
    {2, 6, "d4c6", 127, 13, 1560944},
    {3, 1, "d1d2", 134, 0, 79},
    {3, 2, "d1c1", 128, 0, 483},
    {3, 3, "h2h3", 134, 0, 5594},
    {3, 4, "h2h3", 126, 0, 24309},
    {3, 5, "h2h3", 133, 0, 278252},
    {3, 6, "h2h3", 128, 12, 816541},
    {4, 1, "d1d3", 135, 0, 35},
    {4, 2, "c1f4", 129, 0, 292},
    {4, 3, "c4c5", 135, 0, 3252},
    {4, 4, "c1g5", 128, 0, 16742},
    {4, 5, "c1f4", 136, 0, 144328},
    {4, 6, "c1g5", 128, 0, 560001},
    {5, 1, "d8a5", 134, 0, 45},
    {5, 2, "d8a5", 122, 0, 335},
    {5, 3, "c6c5", 132, 0, 5215},
    {5, 4, "d7b6", 128, 0, 25045},
    {5, 5, "d7b6", 132, 0, 269195},
    {5, 6, "d7b6", 129, 13, 1150711},
    {6, 1, "a1a8", 255, 10, 15},
    {6, 2, "a1a8", 255, 10, 42},
    {6, 3, "a1a8", 255, 10, 42},
    {6, 4, "a1a8", 255, 10, 58},
    {6, 5, "a1a8", 255, 10, 563},
    {6, 6, "a1a8", 255, 10, 1122},
    {7, 1, "a8a1", 255, 10, 15},
    {7, 2, "a8a1", 255, 10, 42},
    {7, 3, "a8a1", 255, 10, 42},
    {7, 4, "a8a1", 255, 10, 58},
    {7, 5, "a8a1", 255, 10, 492},
    {7, 6, "a8a1", 255, 10, 1095},
    {8, 1, "h1h2", 128, 0, 27},
    {8, 2, "h1h8", 126, 0, 84},
    {8, 3, "c6c7", 255, 11, 509},
    {8, 4, "c6c7", 255, 11, 1415},
    {8, 5, "h1h8", 255, 12, 1248},
    {8, 6, "h1h8", 255, 12, 3285},
    {9, 1, "-", 1, 10, 8},
    {9, 2, "-", 1, 10, 8},
    {9, 3, "-", 1, 10, 8},
    {9, 4, "-", 1, 10, 8},
    {9, 5, "-", 1, 10, 8},
    {9, 6, "-", 1, 10, 8},
    {10, 1, "-", 128, 0, 3},
    {10, 2, "-", 128, 0, 3},
    {10, 3, "-", 128, 0, 3},
    {10, 4, "-", 128, 0, 3},
    {10, 5, "-", 128, 0, 3},
    {10, 6, "-", 128, 0, 3},
    {11, 1, "b7b8", 254, 0, 197},
    {11, 2, "b7b8", 254, 0, 1247},
    {11, 3, "b7b8", 255, 31, 450},
    {11, 4, "b7b8", 255, 31, 2426},
    {11, 5, "b7b8", 255, 32, 15331},
    {11, 6, "b7b8", 255, 32, 34167},
    {12, 1, "e5d6", 138, 0, 7},
    {12, 2, "e5d6", 131, 0, 25},
    {12, 3, "e5d6", 130, 0, 133},
    {12, 4, "e5d6", 128, 0, 343},
    {12, 5, "e5d6", 128, 0, 1060},
    {12, 6, "e5d6", 128, 0, 2683},
    {13, 1, "b1c3", 134, 0, 20},
    {13, 2, "b1c3", 134, 0, 20},
    {13, 3, "b1c3", 134, 0, 20},
    {13, 4, "b1c3", 134, 0, 20},
    {13, 5, "b1c3", 134, 0, 20},
    {13, 6, "b1c3", 134, 0, 20},
    {14, 1, "e4f5", 141, 0, 26},
    {14, 2, "e4f5", 132, 0, 201},
    {14, 3, "e4f5", 140, 0, 1701},
    {14, 4, "e4f5", 131, 0, 8950},
    {14, 5, "e4f5", 135, 0, 52285},
    {14, 6, "e4f5", 130, 0, 238116},
    {15, 1, "e4f5", 158, 0, 35},
    {15, 2, "e4f5", 154, 0, 133},
    {15, 3, "e4f5", 162, 0, 2580},
    {15, 4, "e4f5", 158, 0, 7287},
    {15, 5, "e4f5", 162, 0, 104290},
    {15, 6, "e4f5", 158, 0, 318725},
    {16, 1, "g1h3", 136, 0, 51},
    {16, 2, "g1h3", 128, 0, 184},
    {16, 3, "e4g5", 140, 0, 3670},
    {16, 4, "d2d4", 130, 0, 9410},
    {16, 5, "e4g5", 136, 0, 259925},
    {16, 6, "e4g5", 130, 0, 625106},
    {17, 1, "f4g5", 134, 0, 160},
    {17, 2, "f4g5", 134, 0, 253},
    {17, 3, "d5g5", 134, 0, 3252},
    {17, 4, "f4g5", 142, 0, 5629},
    {17, 5, "d5b7", 136, 0, 94284},
    {17, 6, "d5g5", 132, 15, 130421},
    {18, 1, "h5f3", 138, 0, 31},
    {18, 2, "b5d6", 133, 0, 191},
    {18, 3, "b5d6", 142, 0, 2431},
    {18, 4, "h5f3", 133, 0, 6835},
    {18, 5, "h5f3", 141, 0, 69624},
    {18, 6, "h5f3", 131, 0, 271010},
    {19, 1, "e6d4", 135, 0, 96},
    {19, 2, "e6g5", 131, 0, 505},
    {19, 3, "e6g5", 134, 0, 2142},
    {19, 4, "e6d4", 136, 0, 8733},
    {19, 5, "e6d4", 134, 19, 47835},
    {19, 6, "e6d4", 130, 20, 218746},
    {20, 1, "f4f6", 148, 0, 35},
    {20, 2, "f4f6", 150, 0, 141},
    {20, 3, "f4f6", 150, 0, 2856},
    {20, 4, "f4f6", 144, 0, 5535},
    {20, 5, "f4f6", 148, 0, 61726},
    {20, 6, "f4f6", 142, 0, 135759},
    {21, 1, "e4d5", 133, 0, 47},
    {21, 2, "g6g7", 134, 0, 436},
    {21, 3, "c4d5", 140, 0, 3561},
    {21, 4, "c4d5", 135, 0, 21697},
    {21, 5, "g6g7", 143, 23, 121971},
    {21, 6, "c4d5", 138, 23, 563964},
    {22, 1, "f3g4", 160, 0, 119},
    {22, 2, "f3g4", 160, 0, 311},
    {22, 3, "f3g4", 162, 0, 3811},
    {22, 4, "f3g4", 162, 0, 13768},
    {22, 5, "f3g4", 160, 0, 132085},
    {22, 6, "f3g4", 152, 28, 496748},
    {23, 1, "f3c6", 148, 0, 36},
    {23, 2, "f3g4", 129, 0, 337},
    {23, 3, "f3g4", 148, 0, 2626},
    {23, 4, "f3g4", 142, 0, 14492},
    {23, 5, "f3g4", 150, 33, 43573},
    {23, 6, "f3g4", 144, 33, 236109},
    {24, 1, "f1c4", 200, 0, 116},
    {24, 2, "f1c4", 200, 0, 217},
    {24, 3, "f1c4", 204, 0, 4337},
    {24, 4, "f1c4", 214, 38, 9333},
    {24, 5, "f1c4", 218, 38, 110230},
    {24, 6, "f1c4", 214, 39, 273006},
    {25, 1, "f5f7", 165, 0, 120},
    {25, 2, "f5f7", 165, 0, 579},
    {25, 3, "f5f7", 166, 0, 6926},
    {25, 4, "f5f7", 160, 48, 31410},
    {25, 5, "f5f7", 157, 48, 275196},
    {25, 6, "f5f7", 160, 48, 1215379},
};
// clang-format on

std::string square_name(Square s) {
  return {static_cast<char>('a' + file_of(s) - 1), static_cast<char>('0' + rank_of(s))};
}

void play_random_game(Rules& rules, std::uint32_t seed, int plies) {
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  for (int ply = 0; ply < plies; ++ply) {
    const Byte mover = rules.side_to_move();
    const MoveList list = rules.generate(1);
    std::vector<RecordIndex> legal;
    for (RecordIndex i = list.head; i != 0; i = rules.record(i).link) {
      const RoyalSquares before = rules.make(i);
      if (!rules.in_check(mover)) legal.push_back(i);
      rules.take_back(i, before);
    }
    if (legal.empty()) return;
    const RecordIndex chosen = legal[next() % legal.size()];
    rules.make(chosen);
    rules.set_last_move(rules.record(chosen));
    rules.set_side_to_move(other(mover));
  }
}

TEST(ZugweltGolden, EveryChoiceAsRecorded) {
  std::vector<Line> actual;
  std::vector<std::string> names;
  for (int n = 0; n < static_cast<int>(std::size(starts)); ++n) {
    const Start& start = starts[n];
    for (int level = 1; level <= 6; ++level) {
      Rules rules;
      if (start.fen.empty()) {
        play_random_game(rules, start.seed, start.plies);
      } else {
        ASSERT_TRUE(rules.set_up(start.fen)) << start.fen;
      }
      const auto cells = rules.cells();
      const RoyalSquares royal = rules.royal();
      Rules copy = rules;
      Search search(rules);
      const SearchResult r =
          search.choose(rules.side_to_move(), start.move_number, level, 0, Method::literal);
      ASSERT_EQ(rules.cells(), cells) << "start " << n << " level " << level;
      ASSERT_EQ(rules.royal(), royal) << "start " << n << " level " << level;
      const MoveRecord& best = rules.record(r.best);
      names.push_back(r.best == 0 ? "-" : square_name(best.from) + square_name(best.to));
      actual.push_back({n, level, {}, r.score, r.mate_move, search.positions()});

      // The quick search must choose the same move with the same score, and the same mate
      // move number where the score is a mate.
      Search quick(copy);
      const SearchResult q = quick.choose(copy.side_to_move(), start.move_number, level, 0);
      ASSERT_EQ(copy.cells(), cells) << "start " << n << " level " << level;
      EXPECT_EQ(q.score, r.score) << "start " << n << " level " << level;
      EXPECT_EQ(q.best, r.best) << "start " << n << " level " << level;
      if (r.score == score_mate || r.score == score_mated) {
        EXPECT_EQ(q.mate_move, r.mate_move) << "start " << n << " level " << level;
      }
    }
  }
  for (std::size_t i = 0; i < actual.size(); ++i) actual[i].move = names[i];

  bool same = std::size(golden) == actual.size();
  for (std::size_t i = 0; same && i < actual.size(); ++i) {
    const Line& a = actual[i];
    const Line& g = golden[i];
    same = a.start == g.start && a.level == g.level && a.move == g.move && a.score == g.score &&
           a.mate_move == g.mate_move && a.positions == g.positions;
  }
  if (!same) {
    std::ostringstream table;
    for (const Line& a : actual)
      table << "    {" << a.start << ", " << a.level << ", \"" << a.move << "\", " << a.score
            << ", " << a.mate_move << ", " << a.positions << "},\n";
    ADD_FAILURE() << "the search differs from the recorded table; now it gives:\n" << table.str();
  }
  for (std::size_t i = 0; i < std::min(std::size(golden), actual.size()); ++i) {
    const Line& a = actual[i];
    const Line& g = golden[i];
    EXPECT_EQ(a.move, g.move) << "start " << g.start << " level " << g.level;
    EXPECT_EQ(a.score, g.score) << "start " << g.start << " level " << g.level;
    EXPECT_EQ(a.mate_move, g.mate_move) << "start " << g.start << " level " << g.level;
    EXPECT_EQ(a.positions, g.positions) << "start " << g.start << " level " << g.level;
  }
}

// The quick search against the literal one on positions of many random games, at the levels
// that are quick enough to search both ways many times.
TEST(ZugweltGolden, QuickSearchChoosesAsTheLiteralOneInRandomGames) {
  for (std::uint32_t seed = 100; seed < 400; ++seed) {
    const int plies = 6 + static_cast<int>(seed % 70);
    const int level = seed % 10 == 0 ? 5 : 2 + static_cast<int>(seed % 3);
    Rules literal_rules;
    play_random_game(literal_rules, seed, plies);
    Rules quick_rules = literal_rules;
    const int move_number = 4 + plies / 2;
    Search literal(literal_rules);
    Search quick(quick_rules);
    const SearchResult r =
        literal.choose(literal_rules.side_to_move(), move_number, level, 0, Method::literal);
    const SearchResult q = quick.choose(quick_rules.side_to_move(), move_number, level, 0);
    EXPECT_EQ(q.best, r.best) << "seed " << seed << " level " << level;
    EXPECT_EQ(q.score, r.score) << "seed " << seed << " level " << level;
    if (r.score == score_mate || r.score == score_mated) {
      EXPECT_EQ(q.mate_move, r.mate_move) << "seed " << seed;
    }
    EXPECT_EQ(quick_rules.cells(), literal_rules.cells()) << "seed " << seed;
  }
}

}  // namespace
}  // namespace zugwelt
