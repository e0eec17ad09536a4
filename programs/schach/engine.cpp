#include "schach/engine.h"

#include <cstdlib>

namespace schach {

// --- Visits, by mode -----------------------------------------------------------------------

bool Engine::visit(Mode mode, Square source, Square target) {
  switch (mode) {
    case Mode::evaluate:
      return visit_evaluate(source, target);
    case Mode::check_bonus:
      if (target == player_king_) ++threat_;
      return true;
    case Mode::recapture:
      if (target != capture_square_) return true;
      recapture_found_ = true;
      return false;  // one piece that reaches the square is enough
    case Mode::legal:
      if (target == entered_target_) legal_mark_ = true;
      return true;
    case Mode::check:
      if (target == player_king_) check_flag_ = true;
      return true;
    case Mode::threat:
      return visit_threat(source, target);
  }
  return true;
}

// --- The player's move ---------------------------------------------------------------------

MoveTest Engine::test_player_move(Square source, Square target) {
  // En passant is taken on its shape alone: the computer's last move is not looked at.
  if (board_.at(source) == pawn && source.y == 5 && target.y == 6 && board_.at(target) == empty &&
      std::abs(target.x - source.x) == 1)
    return MoveTest::en_passant;
  legal_mark_ = false;
  entered_target_ = target;
  generator_.player_targets(source, Mode::legal);
  return legal_mark_ ? MoveTest::legal : MoveTest::illegal;
}

bool Engine::make_player_move(Square source, Square target) {
  board_.set(target, board_.at(source));
  board_.set(source, empty);
  host_.draw_square(source);
  host_.draw_square(target);
  return board_.at(target) == pawn && target.y == 8;
}

bool Engine::promote(Square square, char key) {
  Code code = 0;
  switch (key) {
    case 'P':
      code = pawn;
      break;  // stays a pawn on rank 8 and never moves again
    case 'N':
      code = knight;
      break;
    case 'B':
      code = bishop;
      break;
    case 'R':
      code = rook;
      break;
    case 'Q':
      code = queen;
      break;
    default:
      return false;
  }
  board_.set(square, code);
  host_.draw_square(square);
  return true;
}

// Whatever stands below the target goes, the player's own pieces and the king included.
void Engine::finish_en_passant(Square target) {
  const Square passed{target.x, 5};
  board_.set(passed, empty);
  host_.draw_square(passed);
}

// --- The side swap ---------------------------------------------------------------------------

void Engine::turn_board() {
  board_.turn();
  host_.draw_board();
}

}  // namespace schach
