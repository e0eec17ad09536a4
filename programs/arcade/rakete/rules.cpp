/*
 * Turns a typed key into a speed or a rocket move and looks up the matching delay and picture,
 * keeping no state between calls.
 */
#include "arcade/rakete/rules.h"

#include <algorithm>

#include "runtime/format.h"

namespace rakete {

std::optional<int> speed_for_key(std::string_view key) {
  auto value = static_cast<int>(runtime::val(key));
  if (value == 0) value = 1;
  if (value < 1 || value > static_cast<int>(flight_delays.size())) return std::nullopt;
  return value;
}

long flight_delay(int speed) {
  // speed must be 1 to 6, as speed_for_key returns it; 1 reads entry 0, 800 passes.
  return flight_delays[static_cast<std::size_t>(speed - 1)];
}

bool asteroid_offset_taken(int a) {
  return a >= 6 && a <= 75;
}

std::array<int, rocket_cells> rocket_picture(int facing) {
  if (facing == 0) return {flame, rocket_body, rocket_body, nose_right};
  return {nose_left, rocket_body, rocket_body, flame};
}

Steering steer(std::string_view key, int rocket_pos, int facing) {
  Steering s{facing, rocket_pos, facing};
  if (key.find('M') != std::string_view::npos) {
    s = {0, rocket_pos + 1, 0};
  } else if (key.find('K') != std::string_view::npos) {
    s = {1, rocket_pos - 1, 1};
  }
  // K at position 1 gives 0, which is raised back to 1, yet the rocket still turns.
  s.rocket_pos = std::max(s.rocket_pos, 1);
  return s;
}

}  // namespace rakete
