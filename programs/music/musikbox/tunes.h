#pragma once
// The eleven stored tunes, A to K, as records: the marker, the title, (key, ticks) pairs,
// the end pair.

#include <array>
#include <span>
#include <string_view>

namespace musikbox {

// One note: a piano key number (1 A0, 40 middle C, 49 A4; 0 is a rest) and its length in
// timer ticks. The end pair (-1, -1) closes a record.
struct Pair {
  int key;
  int ticks;
};

inline constexpr int tune_marker = -2;
inline constexpr Pair end_pair = {-1, -1};

struct Tune {
  char letter;                 // the menu letter, A to K
  std::string_view menu_name;  // as the menu shows it, six characters
  int marker;                  // tune_marker
  std::string_view title;
  std::span<const Pair> pairs;  // the notes, the end pair last
};

extern const std::array<Tune, 11> tune_store;

}  // namespace musikbox
