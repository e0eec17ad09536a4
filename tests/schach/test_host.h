#pragma once
// A host for the rules layer without a screen: it records the thinking mark and redraws
// and draws random numbers from a seeded generator or a fixed list.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "schach/board.h"
#include "schach/engine_host.h"

namespace schach::testing {

class TestHost final : public EngineHost {
 public:
  void show_thinking_mark() override { events += '*'; }
  void erase_thinking_mark() override { events += '.'; }
  void draw_square(Square s) override { drawn.push_back(s); }
  void draw_board() override { ++boards_drawn; }
  float random() override {
    if (next_fixed < fixed.size()) return fixed[next_fixed++];
    if (!fixed.empty()) return fixed.back();
    state = state * 1103515245u + 12345u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  }

  std::string events;  // '*' for each mark, '.' for each erase
  std::vector<Square> drawn;
  int boards_drawn = 0;
  std::vector<float> fixed;  // when set, these draws in turn, then the last one again
  std::size_t next_fixed = 0;
  std::uint32_t state = 12345;
};

// "E4" -> {5, 4}; rank "9" gives the border row.
inline Square sq(std::string_view name) {
  return {name[0] - 'A' + 1, name[1] - '0'};
}

inline std::string name_of(Square s) {
  return {static_cast<char>('A' + s.x - 1), static_cast<char>('0' + s.y)};
}

struct Placed {
  const char* square;
  Code code;
};

// An empty board with the given pieces.
inline Board board_with(std::initializer_list<Placed> pieces) {
  Board b;
  b.clear();
  for (const Placed& p : pieces) b.set(sq(p.square), p.code);
  return b;
}

}  // namespace schach::testing
