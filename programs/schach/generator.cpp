#include "schach/generator.h"

#include <cstdlib>

namespace schach {

namespace {

struct Step {
  int dx;
  int dy;
};

constexpr Step knight_steps[] = {{2, 1},  {2, -1},  {-2, -1}, {-2, 1},
                                 {-1, 2}, {-1, -2}, {1, -2},  {1, 2}};
constexpr Step bishop_rays[] = {{1, 1}, {-1, -1}, {-1, 1}, {1, -1}};

}  // namespace

bool Generator::player_targets(Square source, Mode mode) {
  host_.show_thinking_mark();
  Generation g{mode, source, {}, 1, false};
  return dispatch(g, true);
}

bool Generator::computer_targets(Square source, Mode mode) {
  Generation g{mode, source, {}, -1, false};
  return dispatch(g, false);
}

// Chooses the piece's moves by the magnitude of its code; the pawn by the entry point.
bool Generator::dispatch(Generation& g, bool player_entry) {
  const Code code = board_.at(g.source);
  g.own_sign = code < 0 ? -1 : 1;
  switch (std::abs(code)) {
    case pawn:
      if (player_entry) {
        player_pawn_targets(g);
      } else {
        computer_pawn_targets(g);
      }
      break;
    case knight:
      knight_targets(g);
      break;
    case bishop:
      bishop_targets(g);
      break;
    case rook:
      rook_targets(g);
      break;
    case queen:
      bishop_targets(g);
      rook_targets(g);
      break;
    default:
      king_targets(g);
      break;
  }
  return !g.stopped;
}

// Hands one target to the visitor; the blanks before it erase the thinking mark.
bool Generator::visit(Generation& g, int x, int y) {
  if (g.stopped) return false;
  g.target = {x, y};
  host_.erase_thinking_mark();
  if (!visitor_.visit(g.mode, g.source, g.target)) g.stopped = true;
  return !g.stopped;
}

// A step along a ray: empty squares are visited and the ray goes on; the border and own
// pieces stop it; an enemy piece is visited and stops it.
Generator::Ray Generator::sliding_step(Generation& g, int x, int y) {
  const Code c = board_.at(x, y);
  if (c == empty) return visit(g, x, y) ? Ray::go_on : Ray::stop;
  if (c == off_board) return Ray::stop;
  if ((c < 0 ? -1 : 1) == g.own_sign) return Ray::stop;
  visit(g, x, y);
  return Ray::stop;
}

// A knight's or king's step: everything but an own piece is visited.
void Generator::single_step(Generation& g, int x, int y) {
  const Code c = board_.at(x, y);
  if (c != empty && (c < 0 ? -1 : 1) == g.own_sign) return;
  visit(g, x, y);
}

void Generator::rook_targets(Generation& g) {
  const int x1 = g.source.x;
  const int y1 = g.source.y;
  for (int x = x1 + 1; x <= 8; ++x)
    if (sliding_step(g, x, y1) == Ray::stop) break;
  for (int x = x1 - 1; x >= 1; --x)
    if (sliding_step(g, x, y1) == Ray::stop) break;
  for (int y = y1 + 1; y <= 8; ++y)
    if (sliding_step(g, x1, y) == Ray::stop) break;
  for (int y = y1 - 1; y >= 1; --y)
    if (sliding_step(g, x1, y) == Ray::stop) break;
}

// x is counted within 1..8; y runs until the ray meets the border.
void Generator::bishop_targets(Generation& g) {
  for (const Step ray : bishop_rays) {
    int y = g.source.y;
    for (int x = g.source.x + ray.dx; x >= 1 && x <= 8; x += ray.dx) {
      y += ray.dy;
      if (sliding_step(g, x, y) == Ray::stop) break;
    }
  }
}

void Generator::knight_targets(Generation& g) {
  for (const Step s : knight_steps) {
    const int x = g.source.x + s.dx;
    const int y = g.source.y + s.dy;
    if (x < 1 || x > 8 || y < 1 || y > 8) continue;
    single_step(g, x, y);
  }
}

void Generator::king_targets(Generation& g) {
  for (int x = g.source.x - 1; x <= g.source.x + 1; ++x)
    for (int y = g.source.y - 1; y <= g.source.y + 1; ++y) {
      if (board_.at(x, y) == off_board) continue;
      single_step(g, x, y);
    }
}

// Moves up: a double step from rank 2 or below when both squares ahead are empty.
void Generator::player_pawn_targets(Generation& g) {
  const int x1 = g.source.x;
  const int y1 = g.source.y;
  if (board_.at(x1, y1 + 1) == empty && visit(g, x1, y1 + 1) && y1 <= 2 &&
      board_.at(x1, y1 + 2) == empty)
    visit(g, x1, y1 + 2);
  if (board_.at(x1 + 1, y1 + 1) < 0) visit(g, x1 + 1, y1 + 1);
  if (board_.at(x1 - 1, y1 + 1) < 0) visit(g, x1 - 1, y1 + 1);
}

// Moves down: a double step from rank 7 or above when both squares ahead are empty.
void Generator::computer_pawn_targets(Generation& g) {
  const int x1 = g.source.x;
  const int y1 = g.source.y;
  if (board_.at(x1, y1 - 1) == empty && visit(g, x1, y1 - 1) && y1 >= 7 &&
      board_.at(x1, y1 - 2) == empty)
    visit(g, x1, y1 - 2);
  if (board_.at(x1 - 1, y1 - 1) > empty) visit(g, x1 - 1, y1 - 1);
  if (board_.at(x1 + 1, y1 - 1) > empty) visit(g, x1 + 1, y1 - 1);
}

}  // namespace schach
