#pragma once
// The choices of the intro: the difficulty and speed tables, the player titles and the
// value a key has as a number.

#include <array>
#include <cstddef>
#include <string_view>

namespace krixi {

struct Difficulty {
  int min_delay;        // the step delay goes no lower; taken off every mushroom's score
  int extra_life_room;  // the room number to pass for the next extra life
  int lives;
  int grow_base;      // added to the worm's maximum length per mushroom
  int grow_per_room;  // times the room number, added as well
};

// Key "1" Leicht, key "2" Schwierig.
inline constexpr std::array<Difficulty, 2> difficulties{{
    {30, 2, 5, 10, 3},
    {10, 4, 3, 20, 5},
}};

// Busy-wait iterations per worm step for the speed keys "1" (slowest) to "6".
inline constexpr std::array<int, 6> speed_delays{350, 300, 250, 200, 150, 100};

// The title earned by the room number reached, 1-12.
inline constexpr std::array<std::string_view, 12> player_titles{
    "PFLAUME", "SAFTSACK",     "NIETE", "ANFÄNGER",   "LEHRLING",  "GESELLE",
    "MEISTER", "GROSSMEISTER", "GENIE", "GROSSGENIE", "SUPERSTAR", "WAHNSINNSMACKER",
};

// A key's value as a number: a digit counts as itself, anything else as 0.
constexpr int key_value(std::string_view key) {
  return !key.empty() && key[0] >= '0' && key[0] <= '9' ? key[0] - '0' : 0;
}

// Characters of a UTF-8 text as it stands on the screen.
constexpr int text_length(std::string_view text) {
  int n = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// The column the rank line starts at.
constexpr int title_column(std::string_view title) {
  return (22 - text_length(title)) / 2;
}

}  // namespace krixi
