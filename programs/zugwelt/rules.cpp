/*
 * Keeps one chess position in two forms, the 10x12 cells and sets of squares per colour and kind,
 * and produces, makes and takes back moves on it. Generation writes pseudo-legal records into a
 * shared area as linked lists; a caller makes a record, asks whether its own king is attacked, and
 * takes it back. Each record holds what is needed to restore the cells, while the royal squares
 * are handed to the caller and given back by it. Moves are therefore undone in the reverse order
 * of making, with their records still intact. En passant relies on the last move, and castling on
 * an in-check flag set just before generation.
 */
#include "zugwelt/rules.h"

#include <cstdlib>

namespace zugwelt {

namespace {

constexpr Square e1 = 25, d1 = 24, b1 = 22;
constexpr Square e8 = 95, d8 = 94, b8 = 92;

// The kind index of a piece: its kind, but 0 for a black pawn.
constexpr int kind_index(Byte piece) {
  // Pawns are the only kind whose directions depend on colour, so black ones take the otherwise
  // unused row 0 of the direction tables.
  return kind_of(piece) == pawn && colour_of(piece) == black ? 0 : kind_of(piece);
}

// Covers the far rank of both colours, 91-98 and 21-28. One test is enough because a pawn never
// moves toward its own first rank.
constexpr bool last_rank(int s) {
  return s >= 91 || s < 29;
}

}  // namespace

// Record 0 is never part of a list, since index 0 stands for "no record"; lists have to start at 1
// or higher.
Rules::Rules() : area_(record_area_size) {
  set_up();
}

void Rules::set_up() {
  // The border cells stay at this value for good. They stop every walk along a direction, and
  // being two rows deep above and below they also catch knight jumps: from 21 the offset -21
  // reaches cell 0, from 98 the offset 21 reaches cell 119.
  cells_.fill(off_board);
  for (int file = 1; file <= 8; ++file) {
    const Byte back = back_rank[static_cast<std::size_t>(file - 1)];
    cells_[square_of(file, 1)] = back;
    cells_[square_of(file, 2)] = pawn;
    for (int rank = 3; rank <= 6; ++rank) cells_[square_of(file, rank)] = empty;
    cells_[square_of(file, 7)] = pawn | black;
    cells_[square_of(file, 8)] = static_cast<Byte>(back | black);
  }
  // The cells were written directly, not through put(), so the sets have to be built anew before
  // anything reads them.
  rebuild_boards();
  royal_.king = {e1, e8};
  royal_.queen = {d1, d8};
  side_to_move_ = white;
  in_check_ = false;
  last_move_ = MoveRecord{};
}

// Parses into local cells and royal squares and copies them to the members only after the last
// check, so a rejected text leaves the current position as it was.
bool Rules::set_up(std::string_view fen) {
  std::array<Byte, board_cells> cells{};
  cells.fill(off_board);
  std::size_t pos = 0;
  int rank = 8, file = 1;
  for (; pos < fen.size() && fen[pos] != ' '; ++pos) {
    const char c = fen[pos];
    if (c == '/') {
      // File 9 means that eight files have been filled; a shorter rank, or a slash after rank 1,
      // is refused.
      if (file != 9 || rank == 1) return false;
      --rank;
      file = 1;
      continue;
    }
    if (c >= '1' && c <= '8') {
      for (int n = 0; n < c - '0'; ++n, ++file) {
        // Tested before each cell is written, so a digit that runs past the h file is refused and
        // does not spill into the border.
        if (file > 8) return false;
        cells[square_of(file, rank)] = empty;
      }
      continue;
    }
    static constexpr std::string_view letters = "pnbrqk";
    // Setting bit 0x20 folds capitals to small letters. The letters stand in the order of the
    // kinds, so the index plus one is the kind: 'n' is found at 1 and gives knight, 2.
    const auto at = letters.find(static_cast<char>(c | 0x20));
    if (at == std::string_view::npos || file > 8) return false;
    Byte piece = static_cast<Byte>(at + 1);
    if (c >= 'a') piece |= black;
    cells[square_of(file, rank)] = piece;
    ++file;
  }
  if (rank != 1 || file != 9) return false;
  // Cuts out the next word after any run of spaces. At the end of the text it yields an empty
  // word, which below means white to move, no castling rights and no en passant.
  auto field = [&](std::string_view& out) {
    while (pos < fen.size() && fen[pos] == ' ') ++pos;
    const std::size_t start = pos;
    while (pos < fen.size() && fen[pos] != ' ') ++pos;
    out = fen.substr(start, pos - start);
  };
  std::string_view side, castling, passant;
  field(side);
  field(castling);
  field(passant);
  RoyalSquares royal{};
  for (int s = first_square; s <= last_square; ++s) {
    Byte& piece = cells[static_cast<std::size_t>(s)];
    if (piece == off_board || piece == empty) continue;
    const Byte colour = colour_of(piece);
    const auto side_no = static_cast<std::size_t>(side_index(colour));
    const int home_rank = colour == white ? 1 : 8;
    const Byte kind = kind_of(piece);
    // Pieces count as moved unless a branch below finds them at home, because the unmoved state is
    // what permits double steps and castling.
    bool moved = true;
    if (kind == pawn) {
      moved = rank_of(static_cast<Square>(s)) != (colour == white ? 2 : 7);
    } else if (kind == king) {
      // Either right leaves the king unmoved; which wing is open is then decided by the moved bit
      // of each rook.
      const bool rights = castling.find(colour == white ? 'K' : 'k') != std::string_view::npos ||
                          castling.find(colour == white ? 'Q' : 'q') != std::string_view::npos;
      moved = !(rights && s == square_of(5, home_rank));
      royal.king[side_no] = static_cast<Square>(s);
    } else if (kind == rook) {
      if (s == square_of(8, home_rank))
        moved = castling.find(colour == white ? 'K' : 'k') == std::string_view::npos;
      if (s == square_of(1, home_rank))
        moved = castling.find(colour == white ? 'Q' : 'q') == std::string_view::npos;
    } else {
      moved = !(rank_of(static_cast<Square>(s)) == home_rank &&
                back_rank[static_cast<std::size_t>(file_of(static_cast<Square>(s)) - 1)] == kind);
      // Squares are visited upward from a1, so with several queens of a colour the one on the
      // lowest square is tracked.
      if (kind == queen && royal.queen[side_no] == 0) royal.queen[side_no] = static_cast<Square>(s);
    }
    if (moved) piece |= moved_bit;
  }
  // Square 0 lies in the border and so serves as "not found". Both kings are needed, as the check
  // tests start from their squares.
  if (royal.king[0] == 0 || royal.king[1] == 0) return false;
  cells_ = cells;
  rebuild_boards();
  royal_ = royal;
  side_to_move_ = side == "b" ? black : white;
  in_check_ = false;
  last_move_ = MoveRecord{};
  if (passant.size() == 2 && passant[0] >= 'a' && passant[0] <= 'h') {
    // The pawn that has just made its double step.
    const int f = passant[0] - 'a' + 1;
    // The field names the square passed over, while the generator wants the pawn's move. For "e3",
    // f is 5 and r is 3, which gives a first move from 35 to 55, that is e2 to e4.
    const int r = passant[1] - '0';
    if (r == 3) last_move_ = {0, square_of(f, 2), square_of(f, 4), first_move_flag, 0};
    if (r == 6) last_move_ = {0, square_of(f, 7), square_of(f, 5), first_move_flag, 0};
  }
  return true;
}

// Needed whenever cells_ is replaced as a whole. Later changes go through put(), which flips bits
// and so only works if sets and cells already agree.
void Rules::rebuild_boards() {
  boards_ = {};
  colours_ = {};
  for (int n = 0; n < 64; ++n) {
    const Byte piece = cells_[square_at(n)];
    const std::uint64_t bit = std::uint64_t{1} << n;
    boards_[static_cast<std::size_t>(board_index(piece))] |= bit;
    colours_[colour_slot(piece)] |= bit;
  }
}

// Looks outward from the square with each kind's own pattern: a knight on s would reach exactly
// the squares from which a knight attacks s. The square itself may be empty, which castling uses.
bool Rules::attacked(int s, Byte c) const {
  const Byte enemy = other(c);
  const int n = square_number(s);
  const auto at = static_cast<std::size_t>(n);
  if (lines.knight[at] & pieces(enemy, knight)) return true;
  if (lines.king[at] & pieces(enemy, king)) return true;
  // A black pawn above the square, a white pawn below it.
  const int first_pawn_line = enemy == black ? 0 : 2;
  const Set pawn_squares = lines.step[static_cast<std::size_t>(first_pawn_line)][at] |
                           lines.step[static_cast<std::size_t>(first_pawn_line + 1)][at];
  if (pawn_squares & pieces(enemy, pawn)) return true;
  // Along a line the first piece decides: one of colour c (looked through or not) hides
  // whatever of the other side stands behind it.
  const Set queens = pieces(enemy, queen);
  const Set occupied = colours_[0] | colours_[1];
  // Indexed by line group: directions 0-3 are diagonals, 4-7 straight lines, and a queen fits
  // both.
  const std::array<Set, 2> fitting = {pieces(enemy, bishop) | queens, pieces(enemy, rook) | queens};
  for (int group = 0; group < 2; ++group) {
    const Set attackers = fitting[static_cast<std::size_t>(group)];
    // A cheap rejection: without a fitting piece anywhere on the four rays of the group, no ray
    // has to be walked.
    if (!((group == 0 ? lines.diagonals : lines.straights)[at] & attackers)) continue;
    for (int d = 4 * group; d < 4 * group + 4; ++d) {
      const Set ray = lines.ray[static_cast<std::size_t>(d)][at];
      // Also guarantees that nearest() gets a set that isn't empty; for an empty one it would
      // return a number outside 0-63.
      if (!(ray & attackers)) continue;
      if (attackers & bit(nearest(d, ray & occupied))) return true;
    }
  }
  return false;
}

// Uses the same tests as attacked(), but goes through all of them and collects the pieces, so a
// double check shows as two bits.
Set Rules::checkers(Byte c) const {
  const Byte enemy = other(c);
  const int n = square_number(royal_.king[static_cast<std::size_t>(side_index(c))]);
  const auto at = static_cast<std::size_t>(n);
  const int first_pawn_line = enemy == black ? 0 : 2;
  Set found = (lines.knight[at] & pieces(enemy, knight)) | (lines.king[at] & pieces(enemy, king)) |
              ((lines.step[static_cast<std::size_t>(first_pawn_line)][at] |
                lines.step[static_cast<std::size_t>(first_pawn_line + 1)][at]) &
               pieces(enemy, pawn));
  const Set queens = pieces(enemy, queen);
  const Set occupied = colours_[0] | colours_[1];
  const std::array<Set, 2> fitting = {pieces(enemy, bishop) | queens, pieces(enemy, rook) | queens};
  for (int d = 0; d < 8; ++d) {
    const Set attackers = fitting[d < 4 ? 0 : 1];
    const Set ray = lines.ray[static_cast<std::size_t>(d)][at];
    if (!(ray & attackers)) continue;
    const Set first = bit(nearest(d, ray & occupied));
    // Only the first piece on the ray can give check, and it counts only if it moves along this
    // kind of line.
    found |= first & attackers;
  }
  return found;
}

// Adds at the tail, so a list is read in the order of generation. The link is cleared first
// because the area is reused and may hold an old one.
void Rules::link(Builder& b, RecordIndex i) {
  area_[i].link = 0;
  if (b.tail == 0) {
    b.head = i;
  } else {
    area_[b.tail].link = i;
  }
  b.tail = i;
}

void Rules::append(Builder& b, Square from, Square to, Byte flags) {
  if (b.next >= record_area_size) return;  // the area is full: the move is not added
  area_[b.next] = MoveRecord{0, from, to, flags, 0};
  link(b, b.next);
  ++b.next;
}

// Both records must fit or neither is written, because make() and take_back() read the companion
// at index i + 1 without a further test.
void Rules::append_pair(Builder& b, const MoveRecord& first, const MoveRecord& second) {
  if (b.next + 1 >= record_area_size) return;
  area_[b.next] = first;
  area_[b.next + 1] = second;  // the companion follows in memory and is not linked
  link(b, b.next);
  b.next = static_cast<RecordIndex>(b.next + 2);
}

MoveList Rules::generate(RecordIndex start) {
  // Must come before the loop: generate_castling() reads this flag and does not test the king's
  // own square itself.
  in_check_ = in_check(side_to_move_);
  Builder b{0, 0, start};
  // The pieces of the side to move in increasing square order.
  for (Set own = pieces(side_to_move_); own != 0; own &= own - 1) {
    const Square s = square_at(std::countr_zero(own));
    generate_piece(b, s, cells_[s]);
  }
  // The end is the first free record, so a list for the next ply can start there without
  // overwriting this one.
  return {b.head, b.next};
}

void Rules::generate_piece(Builder& b, Square s, Byte piece) {
  const Byte kind = kind_of(piece);
  if (kind == pawn) {
    generate_pawn<false>(b, s, piece);
    return;
  }
  const Byte colour = colour_of(piece);
  // Remembers that the moved bit was clear, since making the move sets it and only this flag tells
  // take_back_one() to clear it again.
  const Byte unmoved = (piece & moved_bit) ? 0 : first_move_flag;
  const int first = first_direction[static_cast<std::size_t>(kind_index(piece))];
  const int count = direction_count[static_cast<std::size_t>(kind_index(piece))];
  for (int d = first; d < first + count; ++d) {
    const int offset = direction_offsets[static_cast<std::size_t>(d)];
    int t = s;
    for (;;) {
      t += offset;
      const Byte target = cells_[static_cast<std::size_t>(t)];
      if (target == off_board || (target != empty && colour_of(target) == colour)) break;
      // The captured byte goes into the flags with its colour and moved bit, so that it can be put
      // back exactly.
      append(b, s, static_cast<Square>(t), static_cast<Byte>(target | unmoved));
      // A slider goes on over empty cells and ends on its first capture; king and knight take one
      // step per direction.
      if (target != empty || kind == king || kind == knight) break;
    }
  }
  if (kind == king) generate_castling(b, s, piece);
}

MoveList Rules::generate_captures(RecordIndex start) {
  Builder b{0, 0, start};
  const Set enemy = pieces(other(side_to_move_));
  const Set occupied_squares = occupied();
  // Pawns on the row where they may capture en passant, after a first move of a pawn beside
  // them, are left to the walk of the pawn's moves.
  const Byte last_mover = cells_[last_move_.to];
  // With no last move the flags are 0 and the test fails. A single first step passes here too and
  // is sorted out in generate_pawn().
  const bool passant = (last_move_.flags & first_move_flag) && kind_of(last_mover) == pawn &&
                       colour_of(last_mover) != colour_of(side_to_move_);
  // Square numbers 32-39 are the fifth rank, for white; 24-31 are the fourth, for black.
  const Set passant_rows = side_to_move_ == white ? Set{0xFF} << 32 : Set{0xFF} << 24;
  for (Set own = pieces(side_to_move_); own != 0; own &= own - 1) {
    const int n = std::countr_zero(own);
    const auto at = static_cast<std::size_t>(n);
    const Square s = square_at(n);
    const Byte piece = cells_[s];
    const Byte kind = kind_of(piece);
    const Byte unmoved = (piece & moved_bit) ? 0 : first_move_flag;
    const auto capture = [&](int t) {
      const Square target = square_at(t);
      append(b, s, target, static_cast<Byte>(cells_[target] | unmoved));
    };
    if (kind == pawn) {
      if (passant && (passant_rows & bit(n))) {
        generate_pawn<true>(b, s, piece);
        continue;
      }
      // The step onto the last rank, then the captures, as the walk over the board makes them.
      const int single = s + (colour_of(piece) == white ? 10 : -10);
      // A promoting step belongs to this list even though it captures nothing; generate_quiet()
      // leaves it out, so the move is not listed twice.
      if (last_rank(single) && cells_[static_cast<std::size_t>(single)] == empty)
        append(b, s, static_cast<Square>(single), static_cast<Byte>(promotion_flag | unmoved));
      const std::size_t line = colour_of(piece) == white ? 0 : 2;
      for (Set t = (lines.step[line][at] | lines.step[line + 1][at]) & enemy; t != 0; t &= t - 1) {
        const Square target = square_at(std::countr_zero(t));
        append(
            b, s, target,
            static_cast<Byte>(cells_[target] | (last_rank(target) ? promotion_flag : 0) | unmoved));
      }
    } else if (kind == knight || kind == king) {
      for (Set t = (kind == knight ? lines.knight[at] : lines.king[at]) & enemy; t != 0; t &= t - 1)
        capture(std::countr_zero(t));
    } else {
      // Gives directions 4-7 for a rook, 0-3 for a bishop and 0-7 for a queen.
      const int first = kind == rook ? 4 : 0;
      const int last = kind == bishop ? 4 : 8;
      for (int d = first; d < last; ++d) {
        const Set on_ray = lines.ray[static_cast<std::size_t>(d)][at] & occupied_squares;
        if (on_ray == 0) continue;
        const int met = nearest(d, on_ray);
        if (enemy & bit(met)) capture(met);
      }
    }
  }
  return {b.head, b.next};
}

MoveList Rules::generate_quiet(RecordIndex start, Set from) {
  // Set here as well because castling is among the quiet moves and is refused while the king is in
  // check.
  in_check_ = in_check(side_to_move_);
  Builder b{0, 0, start};
  const Set occupied_squares = occupied();
  for (Set own = pieces(side_to_move_) & from; own != 0; own &= own - 1) {
    const int n = std::countr_zero(own);
    const auto at = static_cast<std::size_t>(n);
    const Square s = square_at(n);
    const Byte piece = cells_[s];
    const Byte kind = kind_of(piece);
    const Byte unmoved = (piece & moved_bit) ? 0 : first_move_flag;
    const auto add = [&](Set targets) {
      for (; targets != 0; targets &= targets - 1)
        append(b, s, square_at(std::countr_zero(targets)), unmoved);
    };
    if (kind == pawn) {
      const int step = direction_offsets[static_cast<std::size_t>(
          first_direction[static_cast<std::size_t>(kind_index(piece))])];
      const int single = s + step;
      // A blocked pawn has no double step either, and a step onto the last rank is left to
      // generate_captures().
      if (cells_[static_cast<std::size_t>(single)] != empty || last_rank(single)) continue;
      append(b, s, static_cast<Square>(single), unmoved);
      if (unmoved && cells_[static_cast<std::size_t>(single + step)] == empty)
        append(b, s, static_cast<Square>(single + step), unmoved);
    } else if (kind == knight || kind == king) {
      add((kind == knight ? lines.knight[at] : lines.king[at]) & ~occupied_squares);
      if (kind == king) generate_castling(b, s, piece);
    } else {
      const int first = kind == rook ? 4 : 0;
      const int last = kind == bishop ? 4 : 8;
      for (int d = first; d < last; ++d) {
        const Set ray = lines.ray[static_cast<std::size_t>(d)][at];
        const Set on_ray = ray & occupied_squares;
        if (on_ray == 0) {
          add(ray);
          continue;
        }
        const int met = nearest(d, on_ray);
        // Removes the blocker and everything behind it. For a rook on a1 with a piece on a4, the
        // ray a2-a8 loses a5-a8 and then a4, leaving a2 and a3.
        add(ray & ~lines.ray[static_cast<std::size_t>(d)][static_cast<std::size_t>(met)] &
            ~bit(met));
      }
    }
  }
  return {b.head, b.next};
}

// With CapturesOnly the steps that do not promote are dropped; captures and en passant are the
// same in both forms.
template <bool CapturesOnly>
void Rules::generate_pawn(Builder& b, Square s, Byte piece) {
  const Byte colour = colour_of(piece);
  const Byte unmoved = (piece & moved_bit) ? 0 : first_move_flag;
  const int first = first_direction[static_cast<std::size_t>(kind_index(piece))];
  const auto promotion = [](int t) { return last_rank(t) ? promotion_flag : Byte{0}; };

  const int step = direction_offsets[static_cast<std::size_t>(first)];
  const int single = s + step;
  if (cells_[static_cast<std::size_t>(single)] == empty && (!CapturesOnly || last_rank(single))) {
    append(b, s, static_cast<Square>(single), static_cast<Byte>(promotion(single) | unmoved));
    const int twice = single + step;
    if (!CapturesOnly && unmoved && cells_[static_cast<std::size_t>(twice)] == empty)
      append(b, s, static_cast<Square>(twice), unmoved);
  }
  // In the pawn rows of the direction table the first two entries are the forward step and the
  // last two the diagonal captures.
  for (int d = first + 2; d < first + 4; ++d) {
    const int t = s + direction_offsets[static_cast<std::size_t>(d)];
    const Byte target = cells_[static_cast<std::size_t>(t)];
    if (target == off_board) continue;
    if (target != empty) {
      if (colour_of(target) != colour)
        append(b, s, static_cast<Square>(t), static_cast<Byte>(target | promotion(t) | unmoved));
      continue;
    }
    // En passant: beside a pawn that has just made its first move.
    const bool fifth_rank = colour == white ? (s >= 61 && s <= 68) : (s >= 51 && s <= 58);
    const Square beside = last_move_.to;
    const Byte victim = cells_[beside];
    // The victim must stand directly behind the target square. A white pawn on 65 aiming at 74 may
    // take a pawn that landed on 64. After a single step the pawn would be on the target's own
    // rank, less than 10 away, so only a double step fits.
    if (fifth_rank && (last_move_.flags & first_move_flag) && kind_of(victim) == pawn &&
        colour_of(victim) != colour && std::abs(beside - t) == 10) {
      // The companion goes from the victim's square to the same square, with the victim as its
      // captured piece. Making it leaves the cell empty, and taking it back puts the victim there
      // again.
      append_pair(
          b,
          MoveRecord{0, s, static_cast<Square>(t), static_cast<Byte>(companion_flag | unmoved), 0},
          MoveRecord{0, beside, beside, victim, 0});
    }
  }
}

void Rules::generate_castling(Builder& b, Square s, Byte piece) {
  if ((piece & moved_bit) || in_check_) return;
  const Byte colour = colour_of(piece);
  const Square spared = colour == white ? b1 : b8;  // may be attacked
  struct Wing {
    int rook_offset;
    int toward_king;
  };
  static constexpr std::array<Wing, 2> wings = {{{3, -1}, {-4, 1}}};  // king side first
  for (const Wing& w : wings) {
    const int rook_square = s + w.rook_offset;
    // Comparing the whole byte demands a rook of the same colour without the moved bit, so a rook
    // that has moved does not match.
    if (cells_[static_cast<std::size_t>(rook_square)] != (rook | colour)) continue;
    bool free = true;
    // Walks from the rook to the king, so every square between them must be empty. All but b1 or
    // b8 must also be free from attack, which includes the square where the king lands.
    for (int t = rook_square + w.toward_king; t != s && free; t += w.toward_king) {
      if (cells_[static_cast<std::size_t>(t)] != empty)
        free = false;
      else if (t != spared && attacked(t, colour))
        free = false;
    }
    if (!free) continue;
    // On the king side toward_king is -1 and away is 1: the king goes from 25 to 27 and the rook
    // from 28 to 26.
    const int away = -w.toward_king;  // the king's step direction
    append_pair(b,
                MoveRecord{0, s, static_cast<Square>(s + 2 * away),
                           static_cast<Byte>(companion_flag | first_move_flag), 0},
                MoveRecord{0, static_cast<Square>(rook_square), static_cast<Square>(s + away),
                           first_move_flag, 0});
  }
}

void Rules::make_one(const MoveRecord& r) {
  Byte piece = cells_[r.from];
  const Byte kind = kind_of(piece);
  const auto side = static_cast<std::size_t>(side_index(colour_of(piece)));
  // Promotion always gives a queen. The kind is changed before the next line, so the new queen
  // also becomes the tracked one.
  if (r.flags & promotion_flag) piece = static_cast<Byte>((piece & ~kind_mask) | queen);
  if (kind == queen) royal_.queen[side] = r.to;
  if (kind == king) {
    royal_.king[side] = r.to;
    if (r.flags & companion_flag) piece |= castled_bit;
  }
  // The target is written before the origin is emptied. The en passant companion has both on one
  // square and depends on this order to end up empty.
  put(r.to, static_cast<Byte>(piece | moved_bit));
  put(r.from, empty);
  // The low bits of the flags hold the captured kind, so this marks the other side's queen as no
  // longer tracked.
  if (kind_of(r.flags) == queen)
    royal_.queen[static_cast<std::size_t>(side_index(colour_of(r.flags)))] = 0;
}

// Reverses make_one() for the cells only; the royal squares are restored by take_back().
void Rules::take_back_one(const MoveRecord& r) {
  Byte piece = cells_[r.to];
  if (r.flags & first_move_flag) piece &= static_cast<Byte>(~moved_bit);
  if (r.flags & promotion_flag) piece = static_cast<Byte>((piece & ~kind_mask) | pawn);
  if (kind_of(piece) == king && (r.flags & companion_flag))
    piece &= static_cast<Byte>(~castled_bit);
  put(r.from, piece);
  // Written last, so that an en passant victim, whose from and to are equal, stays on the board.
  // Without the flag bits the captured byte remains: 164, a promotion that took an unmoved black
  // rook, gives 132. For a quiet move it is 0, an empty cell.
  put(r.to, static_cast<Byte>(r.flags & ~flag_bits));
}

// Changes neither the side to move nor the last move; a caller that plays on has to set them.
RoyalSquares Rules::make(RecordIndex i) {
  const RoyalSquares before = royal_;
  make_one(area_[i]);
  if (area_[i].flags & companion_flag) make_one(area_[i + 1]);
  return before;
}

void Rules::take_back(RecordIndex i, const RoyalSquares& before) {
  // The order of the two records does not matter here, as a move and its companion never share a
  // square.
  take_back_one(area_[i]);
  if (area_[i].flags & companion_flag) take_back_one(area_[i + 1]);
  royal_ = before;
}

RecordIndex Rules::test_player_move(Byte colour, Square from, Square to) {
  const Byte saved_side = side_to_move_;
  side_to_move_ = colour;
  // Uses the player's own stretch of the area and sets the in-check flag for this colour; the flag
  // is not put back afterwards.
  const MoveList list = generate(player_list_start);
  side_to_move_ = saved_side;
  for (RecordIndex i = list.head; i != 0; i = area_[i].link) {
    // From and to are enough to pick a move: promotion has no choice of piece, and castling is
    // entered as the king's two-square move.
    if (area_[i].from != from || area_[i].to != to) continue;
    const RoyalSquares before = make(i);
    if (in_check(colour)) {
      take_back(i, before);
      return 0;
    }
    // Copied, so en passant still knows the move when the record is overwritten by a later list.
    last_move_ = area_[i];
    return i;
  }
  return 0;
}

bool Rules::has_legal_move(Byte colour, RecordIndex start) {
  const Byte saved_side = side_to_move_;
  // Saved because generate() overwrites the flag, here possibly for the side that is not to move.
  const bool saved_check = in_check_;
  side_to_move_ = colour;
  const MoveList list = generate(start);
  side_to_move_ = saved_side;
  bool found = false;
  for (RecordIndex i = list.head; i != 0 && !found; i = area_[i].link) {
    const RoyalSquares before = make(i);
    found = !in_check(colour);
    // Runs even when a legal move was found, so the loop ends with the position restored. A false
    // result means mate or stalemate, depending on whether the king is attacked.
    take_back(i, before);
  }
  in_check_ = saved_check;
  return found;
}

}  // namespace zugwelt
