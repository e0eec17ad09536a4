#pragma once
// The rules of the rocket game, apart from the screen: the speed table, where asteroids
// may rise, when the rocket touches one, and how a key steers it.

#include <array>
#include <optional>
#include <string_view>

namespace rakete {

// Characters (code page 437).
inline constexpr int asteroid = 2;
inline constexpr int rocket_body = 219;
inline constexpr int flame = 15;
inline constexpr int nose_right = 16;
inline constexpr int nose_left = 17;
inline constexpr int flame_attribute = 15;

// Busy-wait passes per step for the speeds 1 to 6.
inline constexpr std::array<long, 6> flight_delays{800, 600, 400, 300, 200, 1};

// The speed a key at the prompt chooses: a key whose numeric value is 0 (any non-digit,
// Enter, "0") counts as 1; "7" to "9" choose none and the prompt is repeated.
std::optional<int> speed_for_key(std::string_view key);
long flight_delay(int speed);

// An asteroid's column offset a (it stands in column a + 1) is drawn from 0-100 until it
// lies in 6-75.
bool asteroid_offset_taken(int a);

inline constexpr int rocket_cells = 4;
inline constexpr int rocket_start = 2;  // the rocket covers columns rocket_pos + 1 to + 4
inline constexpr int last_rocket_pos = 76;

// The four character codes of the rocket from its left end, for `facing` 0 (nose right) or
// 1 (nose left).
std::array<int, rocket_cells> rocket_picture(int facing);

// Whether an asteroid lies in one of the rocket's four cells of row 1; `char_at(k)` gives
// the character code in column k.
template <class CharAt>
bool rocket_hit(int rocket_pos, CharAt char_at) {
  for (int k = rocket_pos + 1; k <= rocket_pos + rocket_cells; ++k)
    if (char_at(k) == asteroid) return true;
  return false;
}

// What a key does to the rocket: "M" (the right cursor key's code) steers right, "K" (left)
// steers left; `draw_facing` is the direction the rocket is drawn in this step, before it
// moves. The position is held at 1 at the left edge.
struct Steering {
  int draw_facing;
  int rocket_pos;
  int facing;
};
Steering steer(std::string_view key, int rocket_pos, int facing);

// The flight ends when the rocket has moved past column 76.
inline bool flight_over(int rocket_pos) {
  return rocket_pos > last_rocket_pos;
}

}  // namespace rakete
