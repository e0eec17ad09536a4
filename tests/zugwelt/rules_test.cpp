#include "zugwelt/rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zugwelt {
namespace {

// Counts the leaf positions of all legal move sequences of `depth` plies.
long perft(Rules& rules, int depth, RecordIndex start = 1) {
  const Byte mover = rules.side_to_move();
  const MoveList list = rules.generate(start);
  const MoveRecord saved_last = rules.last_move();
  long nodes = 0;
  for (RecordIndex i = list.head; i != 0; i = rules.record(i).link) {
    const RoyalSquares before = rules.make(i);
    if (!rules.in_check(mover)) {
      if (depth == 1) {
        ++nodes;
      } else {
        rules.set_last_move(rules.record(i));
        rules.set_side_to_move(other(mover));
        nodes += perft(rules, depth - 1, list.end);
        rules.set_side_to_move(mover);
        rules.set_last_move(saved_last);
      }
    }
    rules.take_back(i, before);
  }
  return nodes;
}

struct PerftCase {
  std::string_view name;
  std::string_view fen;
  std::array<long, 3> nodes;
};

// Known counts for full chess rules where they agree with these rules (only queen
// promotions, no stalemate or draw rules); the promotion cases are counted by hand.
constexpr PerftCase perft_cases[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", {20, 400, 8902}},
    {"kiwipete",
     "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
     {48, 2039, 97862}},
    {"en passant endgame", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", {14, 191, 2812}},
    // Full rules: 6 and 264, of which 48 are the four promotions of 12 pawn moves.
    {"promotions", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", {6, 228, 0}},
    // b8 becomes a queen and checks: 5 king moves + 1, then 5 x 5 + 3 replies.
    {"one promotion", "4k3/1P6/8/8/8/8/8/4K3 w - -", {6, 28, 0}},
};

TEST(ZugweltRules, PerftCounts) {
  for (const PerftCase& c : perft_cases) {
    Rules rules;
    ASSERT_TRUE(rules.set_up(c.fen)) << c.name;
    for (int depth = 1; depth <= 3; ++depth) {
      const long expected = c.nodes[static_cast<std::size_t>(depth - 1)];
      if (expected == 0) continue;
      EXPECT_EQ(perft(rules, depth), expected) << c.name << " depth " << depth;
    }
  }
}

TEST(ZugweltRules, StartPositionIsTheSetUp) {
  Rules a, b;
  ASSERT_TRUE(b.set_up("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"));
  EXPECT_EQ(a.cells(), b.cells());
  EXPECT_EQ(a.royal(), b.royal());
  EXPECT_EQ(a.cell(21), 4);
  EXPECT_EQ(a.cell(25), 6);
  EXPECT_EQ(a.cell(95), 6 | black);
  EXPECT_EQ(a.cell(81), pawn | black);
  EXPECT_EQ(a.cell(20), off_board);
  EXPECT_EQ(a.cell(99), off_board);
}

// Every move of a position, made and taken back, restores every byte of the board and the
// royal squares; checked two plies deep so that captures, castling, en passant and
// promotions all pass through.
void expect_round_trips(Rules& rules, int depth, RecordIndex start) {
  const auto cells = rules.cells();
  const RoyalSquares royal = rules.royal();
  const Byte mover = rules.side_to_move();
  const MoveList list = rules.generate(start);
  for (RecordIndex i = list.head; i != 0; i = rules.record(i).link) {
    const RoyalSquares before = rules.make(i);
    if (depth > 1 && !rules.in_check(mover)) {
      const MoveRecord saved = rules.last_move();
      rules.set_last_move(rules.record(i));
      rules.set_side_to_move(other(mover));
      expect_round_trips(rules, depth - 1, list.end);
      rules.set_side_to_move(mover);
      rules.set_last_move(saved);
    }
    rules.take_back(i, before);
    ASSERT_EQ(rules.cells(), cells)
        << "move " << int(rules.record(i).from) << "-" << int(rules.record(i).to);
    ASSERT_EQ(rules.royal(), royal);
  }
}

TEST(ZugweltRules, MakeAndTakeBackRestoreEveryByte) {
  for (std::string_view fen : {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
                               "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
                               "4k3/8/8/3pP3/8/8/8/4K3 w - d6"}) {
    Rules rules;
    ASSERT_TRUE(rules.set_up(fen));
    expect_round_trips(rules, 2, 1);
  }
}

bool has_move(Rules& rules, Square from, Square to, RecordIndex* found = nullptr) {
  const MoveList list = rules.generate(1);
  for (RecordIndex i = list.head; i != 0; i = rules.record(i).link) {
    if (rules.record(i).from == from && rules.record(i).to == to) {
      if (found) *found = i;
      return true;
    }
  }
  return false;
}

constexpr Square sq(std::string_view name) {
  return square_of(name[0] - 'a' + 1, name[1] - '0');
}

// The records of a list with the companion behind each, as comparable numbers, sorted.
std::vector<std::uint64_t> records_of(Rules& rules, const MoveList& list) {
  std::vector<std::uint64_t> out;
  for (RecordIndex i = list.head; i != 0; i = rules.record(i).link) {
    const MoveRecord& r = rules.record(i);
    std::uint64_t v = std::uint64_t{r.from} << 24 | std::uint64_t{r.to} << 16 | r.flags;
    if (r.flags & companion_flag) {
      const MoveRecord& c = rules.record(static_cast<RecordIndex>(i + 1));
      v |= (std::uint64_t{c.from} << 16 | std::uint64_t{c.to} << 8 | c.flags) << 32;
    }
    out.push_back(v);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Every position `depth` plies deep: the captures and the other moves make the full list
// together, and the pieces giving check are found exactly when the side is in check.
void expect_split_generation(Rules& rules, int depth, RecordIndex start) {
  const Byte mover = rules.side_to_move();
  const MoveList captures = rules.generate_captures(start);
  const MoveList quiet = rules.generate_quiet(captures.end);
  std::vector<std::uint64_t> both = records_of(rules, captures);
  const std::vector<std::uint64_t> others = records_of(rules, quiet);
  both.insert(both.end(), others.begin(), others.end());
  std::sort(both.begin(), both.end());
  const MoveList list = rules.generate(quiet.end);
  ASSERT_EQ(both, records_of(rules, list));
  const Set checkers = rules.checkers(mover);
  ASSERT_EQ(checkers != 0, rules.in_check(mover));
  ASSERT_EQ(checkers & ~rules.pieces(other(mover)), 0u);
  if (depth == 0) return;
  const MoveRecord saved_last = rules.last_move();
  for (RecordIndex i = list.head; i != 0; i = rules.record(i).link) {
    const RoyalSquares before = rules.make(i);
    if (!rules.in_check(mover)) {
      rules.set_last_move(rules.record(i));
      rules.set_side_to_move(other(mover));
      expect_split_generation(rules, depth - 1, list.end);
      rules.set_side_to_move(mover);
      rules.set_last_move(saved_last);
    }
    rules.take_back(i, before);
  }
}

TEST(ZugweltRules, CapturesAndOtherMovesMakeTheFullGeneration) {
  for (std::string_view fen :
       {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", "4k3/8/8/3pP3/8/8/8/4K3 w - d6"}) {
    Rules rules;
    ASSERT_TRUE(rules.set_up(fen));
    expect_split_generation(rules, 2, 1);
  }
}

TEST(ZugweltRules, CheckersAreThePiecesGivingCheck) {
  Rules rules;
  // The bishop on b4 stands behind the pawn on d2; the rook on a1 and the knight on f3 check.
  ASSERT_TRUE(rules.set_up("4k3/8/8/8/1b6/8/3P4/4K3 w - -"));
  EXPECT_EQ(rules.checkers(white), 0u);
  ASSERT_TRUE(rules.set_up("4k3/8/8/8/1b6/5n2/3P4/r3K3 w - -"));
  EXPECT_EQ(rules.checkers(white), bit(square_number(sq("a1"))) | bit(square_number(sq("f3"))));
}

TEST(ZugweltRules, EnPassantOnlyRightAfterTheDoubleStep) {
  Rules rules;
  ASSERT_TRUE(rules.set_up("4k3/8/8/8/3p4/8/4P3/4K3 w - -"));
  ASSERT_NE(rules.test_player_move(white, sq("e2"), sq("e4")), 0);
  rules.set_side_to_move(black);
  RecordIndex capture = 0;
  ASSERT_TRUE(has_move(rules, sq("d4"), sq("e3"), &capture));
  const MoveRecord& r = rules.record(capture);
  EXPECT_TRUE(r.flags & companion_flag);
  const MoveRecord& companion = rules.record(static_cast<RecordIndex>(capture + 1));
  EXPECT_EQ(companion.from, sq("e4"));
  EXPECT_EQ(companion.to, sq("e4"));
  const Byte pawn_byte = rules.cell(sq("e4"));
  EXPECT_EQ(companion.flags, pawn_byte);

  // Made, the capture empties e4; taken back, the pawn returns with its own byte.
  const auto cells = rules.cells();
  const RoyalSquares before = rules.make(capture);
  EXPECT_EQ(rules.cell(sq("e4")), empty);
  EXPECT_EQ(rules.cell(sq("e3")), pawn | black | moved_bit);
  rules.take_back(capture, before);
  EXPECT_EQ(rules.cells(), cells);
  EXPECT_EQ(rules.cell(sq("e4")), pawn | moved_bit);

  // Another move in between: gone.
  rules.set_side_to_move(white);
  ASSERT_NE(rules.test_player_move(black, sq("e8"), sq("d8")), 0);
  ASSERT_NE(rules.test_player_move(white, sq("e1"), sq("d1")), 0);
  rules.set_side_to_move(black);
  EXPECT_FALSE(has_move(rules, sq("d4"), sq("e3")));
}

TEST(ZugweltRules, NoEnPassantAfterTwoSingleSteps) {
  Rules rules;
  ASSERT_TRUE(rules.set_up("4k3/3p4/8/4P3/8/8/8/4K3 b - -"));
  ASSERT_NE(rules.test_player_move(black, sq("d7"), sq("d6")), 0);
  ASSERT_NE(rules.test_player_move(white, sq("e1"), sq("e2")), 0);
  ASSERT_NE(rules.test_player_move(black, sq("d6"), sq("d5")), 0);
  rules.set_side_to_move(white);
  EXPECT_FALSE(has_move(rules, sq("e5"), sq("d6")));
}

TEST(ZugweltRules, CastlingConditions) {
  struct Case {
    std::string_view fen;
    std::string_view king_to;
    bool generated;
  };
  constexpr Case cases[] = {
      {"4k3/8/8/8/8/8/8/4K2R w K -", "g1", true},
      {"4k3/8/8/8/8/8/8/4K1NR w K -", "g1", false},   // g1 occupied
      {"4k3/8/8/8/8/8/8/r3K2R w K -", "g1", false},   // in check
      {"4k3/8/8/8/8/8/5r2/4K2R w K -", "g1", false},  // f1 attacked
      {"4k3/8/8/8/8/8/6r1/4K2R w K -", "g1", false},  // g1 attacked
      {"4k3/8/8/8/8/8/8/R3K3 w Q -", "c1", true},
      {"4k3/8/8/8/8/8/1r6/R3K3 w Q -", "c1", true},   // b1 may be attacked
      {"4k3/8/8/8/8/8/2r5/R3K3 w Q -", "c1", false},  // c1 may not
      {"4k3/8/8/8/8/8/8/RN2K3 w Q -", "c1", false},   // b1 must be empty
      {"r3k3/8/8/8/8/8/8/4K3 b q -", "c8", true},
  };
  for (const Case& c : cases) {
    Rules rules;
    ASSERT_TRUE(rules.set_up(c.fen));
    const Square king_from =
        rules.royal().king[static_cast<std::size_t>(side_index(rules.side_to_move()))];
    EXPECT_EQ(has_move(rules, king_from, sq(c.king_to)), c.generated) << c.fen;
  }
}

TEST(ZugweltRules, CastlingMovesTheRookAndTakesBack) {
  Rules rules;
  ASSERT_TRUE(rules.set_up("4k3/8/8/8/8/8/8/R3K2R w KQ -"));
  const auto cells = rules.cells();
  const RecordIndex made = rules.test_player_move(white, sq("e1"), sq("c1"));
  ASSERT_NE(made, 0);
  EXPECT_EQ(rules.cell(sq("c1")), king | moved_bit | castled_bit);
  EXPECT_EQ(rules.cell(sq("d1")), rook | moved_bit);
  EXPECT_EQ(rules.cell(sq("a1")), empty);
  EXPECT_EQ(rules.royal().king[0], sq("c1"));
  rules.take_back(made, RoyalSquares{{sq("e1"), sq("e8")}, {0, 0}});
  EXPECT_EQ(rules.cells(), cells);
}

TEST(ZugweltRules, ARookThatCameBackCannotCastle) {
  Rules rules;
  ASSERT_TRUE(rules.set_up("4k3/8/8/8/8/8/8/4K2R w K -"));
  ASSERT_NE(rules.test_player_move(white, sq("h1"), sq("h2")), 0);
  ASSERT_NE(rules.test_player_move(black, sq("e8"), sq("d8")), 0);
  ASSERT_NE(rules.test_player_move(white, sq("h2"), sq("h1")), 0);
  ASSERT_NE(rules.test_player_move(black, sq("d8"), sq("e8")), 0);
  rules.set_side_to_move(white);
  EXPECT_FALSE(has_move(rules, sq("e1"), sq("g1")));
}

TEST(ZugweltRules, PromotionByCaptureMakesAQueen) {
  Rules rules;
  ASSERT_TRUE(rules.set_up("2r1k3/1P6/8/8/8/8/8/4K3 w - -"));
  const RecordIndex made = rules.test_player_move(white, sq("b7"), sq("c8"));
  ASSERT_NE(made, 0);
  EXPECT_EQ(rules.record(made).flags & promotion_flag, promotion_flag);
  EXPECT_EQ(rules.cell(sq("c8")), queen | moved_bit);
  EXPECT_TRUE(rules.in_check(black));
}

TEST(ZugweltRules, PlayerMoveTest) {
  Rules rules;
  // Legal, illegal (no such move), and a move into check: only the first stands.
  EXPECT_NE(rules.test_player_move(white, sq("e2"), sq("e4")), 0);
  EXPECT_EQ(rules.last_move().to, sq("e4"));
  const auto cells = rules.cells();
  EXPECT_EQ(rules.test_player_move(black, sq("e7"), sq("e4")), 0);
  EXPECT_EQ(rules.cells(), cells);

  ASSERT_TRUE(rules.set_up("4k3/8/8/8/8/8/4r3/4K3 w - -"));
  const auto pinned = rules.cells();
  EXPECT_EQ(rules.test_player_move(white, sq("e1"), sq("f2")), 0);  // still attacked by e2
  EXPECT_EQ(rules.cells(), pinned);
  EXPECT_NE(rules.test_player_move(white, sq("e1"), sq("e2")), 0);  // takes the rook
}

TEST(ZugweltRules, QueenSquaresFollowTheQueens) {
  Rules rules;
  ASSERT_TRUE(rules.set_up("3qk3/8/8/8/8/8/8/3QK3 w - -"));
  ASSERT_NE(rules.test_player_move(white, sq("d1"), sq("d8")), 0);
  EXPECT_EQ(rules.royal().queen[0], sq("d8"));
  EXPECT_EQ(rules.royal().queen[1], 0);
}

TEST(ZugweltRules, AttackTestSeesOnlyTheFirstPiece) {
  Rules rules;
  ASSERT_TRUE(rules.set_up("4k3/8/8/8/1p6/8/3P4/4K3 w - -"));
  EXPECT_TRUE(rules.attacked(sq("a3"), white));  // black pawn b4 attacks a3 and c3
  EXPECT_TRUE(rules.attacked(sq("c3"), white));
  EXPECT_FALSE(rules.attacked(sq("b3"), white));
  EXPECT_TRUE(rules.attacked(sq("e3"), black));  // white pawn d2 attacks e3
  EXPECT_FALSE(rules.attacked(sq("d3"), black));
  ASSERT_TRUE(rules.set_up("4k3/8/8/8/8/8/8/r2PK3 w - -"));
  EXPECT_FALSE(rules.in_check(white));  // the pawn on d1 stands between
}

}  // namespace
}  // namespace zugwelt
