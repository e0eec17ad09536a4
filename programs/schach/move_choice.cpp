// The computer's move: one move deep, with a static look at the player's captures in reply.
#include <algorithm>
#include <cmath>

#include "schach/engine.h"

namespace schach {

namespace {

// A candidate that keeps the king safe never scores this low; one that loses it always does.
constexpr float resign_below = -9;
constexpr float no_move_score = -99;

}  // namespace

void Engine::set_threshold_at_start(float& strength) {
  if (strength == 0) {
    strength = 1;
    threshold_ = 1 + host_.random() / 2;
  } else {
    threshold_ = (host_.random() + strength) / 2 + 0.5f;
  }
}

void Engine::find_player_king() {
  for (int x = 1; x <= 8; ++x)
    for (int y = 1; y <= 8; ++y)
      if (board_.at(x, y) == king) player_king_ = {x, y};
}

ComputerTurn Engine::play_computer_move() {
  find_player_king();
  best_score_ = no_move_score;
  best_source_ = {};
  best_target_ = {};
  mate_found_ = false;
  bool good_enough = false;
  for (int x = 1; x <= 8 && !good_enough; ++x)
    for (int y = 1; y <= 8; ++y) {
      if (board_.at(x, y) >= 0) continue;
      generator_.computer_targets({x, y}, Mode::evaluate);
      if (mate_found_) return {ComputerOutcome::mate, {}, {}, false};
      // A recorded move is needed too: a very low threshold must not play "no move".
      if (best_score_ >= threshold_ && best_source_.x != 0) {
        good_enough = true;
        break;
      }
    }
  if (!good_enough && best_score_ < resign_below) return {ComputerOutcome::resigns, {}, {}, false};

  make_computer_move(best_source_, best_target_);
  check_flag_ = false;
  generator_.computer_targets(best_target_, Mode::check);
  host_.draw_square(best_source_);
  host_.draw_square(best_target_);
  return {ComputerOutcome::moved, best_source_, best_target_, check_flag_};
}

void Engine::make_computer_move(Square source, Square target) {
  board_.set(target, board_.at(source));
  board_.set(source, empty);
  if (board_.at(target) == -pawn && target.y == 1) board_.set(target, -queen);
}

// Mode 0: one candidate; a candidate that takes the player's king ends the scan at once.
bool Engine::visit_evaluate(Square source, Square target) {
  const Code captured = board_.at(target);
  const float score = score_candidate(source, target);
  if (captured == king) {
    mate_found_ = true;
    return false;
  }
  if (score > best_score_) {  // an equal score keeps the earlier candidate
    best_score_ = score;
    best_source_ = source;
    best_target_ = target;
  }
  return true;
}

float Engine::evaluate_candidate(Square source, Square target) {
  find_player_king();
  return score_candidate(source, target);
}

// Score = T + C + P for the candidate, the board left as it was.
float Engine::score_candidate(Square source, Square target) {
  const Code c = board_.at(target);
  const Code mover = board_.at(source);
  board_.set(target, mover);
  board_.set(source, empty);

  threat_ = 0;
  for (int x = 1; x <= 8; ++x)
    for (int y = 1; y <= 8; ++y)
      if (board_.at(x, y) > empty) generator_.player_targets({x, y}, Mode::threat);
  generator_.computer_targets(target, Mode::check_bonus);

  board_.set(source, mover);
  board_.set(target, c);

  const auto x2 = static_cast<float>(target.x);
  const auto y2 = static_cast<float>(target.y);
  float p = 1 / (1 + std::fabs(4.5f - x2) + std::fabs(4.5f - y2));
  if (mover == -knight || mover == -bishop || mover == -rook) {
    const auto kx = static_cast<float>(player_king_.x);
    const auto ky = static_cast<float>(player_king_.y);
    p += 1 / (5 + std::fabs(kx - x2) + std::fabs(ky - y2)) + host_.random() / 15;
  }
  return static_cast<float>(threat_ + c) + p;
}

// Mode 5: what the player could win by taking the computer's piece on the target.
bool Engine::visit_threat(Square source, Square target) {
  const Code v = board_.at(target);
  if (v >= 0) return true;
  const Code a = board_.at(source);
  if (v == -king) {
    threat_ = -king;
  } else if (a < -v) {  // a cheaper piece attacks
    threat_ = std::min<int>(threat_, v);
  } else {
    board_.set(target, a);
    board_.set(source, empty);
    const bool recaptured = recapture_possible(target);
    board_.set(source, a);
    board_.set(target, v);
    if (!recaptured) threat_ = std::min<int>(threat_, v);
  }
  return true;
}

// Whether any computer piece can move to the square (pieces scanned x outer, y inner).
bool Engine::recapture_possible(Square capture_square) {
  capture_square_ = capture_square;
  recapture_found_ = false;
  for (int x = 1; x <= 8; ++x)
    for (int y = 1; y <= 8; ++y) {
      if (board_.at(x, y) >= 0) continue;
      generator_.computer_targets({x, y}, Mode::recapture);
      if (recapture_found_) return true;
    }
  return false;
}

}  // namespace schach
