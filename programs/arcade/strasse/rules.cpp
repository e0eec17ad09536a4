/*
 * Works out the road line of a step, the car's moves and the crash cells without touching the
 * screen. The caller keeps step count, phase and car and passes them in. road_centre feeds
 * road_line, whose result feeds road_text, and next_phase prepares the following step.
 */
#include "arcade/strasse/rules.h"

#include <algorithm>
#include <cmath>

namespace strasse {

namespace {

constexpr int burst_distance = 3;
constexpr int last_scrolling_row = 24;

}  // namespace

float road_centre(int step_count, float phase) {
  return 40.0f + (5.0f + 0.003f * static_cast<float>(step_count)) * std::sin(phase);
}

RoadLine road_line(float centre, int a, int b) {
  const int width = a + b;
  const auto wanted = static_cast<int>(std::nearbyint(centre - static_cast<float>(a)));
  // The upper limit leaves one character for the right roadside: with a = 5 and b = 7, left stays
  // within 1 to 67.
  const int left = std::clamp(wanted, 1, screen_columns - width - 1);
  return {left, width, screen_columns - width - left};
}

std::string road_text(const RoadLine& line) {
  std::string text(static_cast<std::size_t>(line.left), static_cast<char>(roadside));
  text.append(static_cast<std::size_t>(line.width), static_cast<char>(road));
  text.append(static_cast<std::size_t>(line.right), static_cast<char>(roadside));
  return text;
}

float next_phase(float phase, int step_count) {
  // The angle grows faster as steps add up: by 0.2002 at step 1, by 0.4 at step 1000.
  return phase + static_cast<float>(step_count) / 5000.0f + 0.2f;
}

Move move_left(Car car) {
  if (car.column <= 1) return {car, false, car};
  // The screen has scrolled one row since the car was drawn, so its old body is now at row - 1.
  return {{car.row, car.column - 1}, true, {car.row - 1, car.column}};
}

Move move_right(Car car) {
  if (car.column >= screen_columns) return {car, false, car};
  return {{car.row, car.column + 1}, true, {car.row - 1, car.column}};
}

Move move_up(Car car) {
  if (!(car.row - 1 > top_car_row - 1)) return {car, false, car};
  const Car moved{car.row - 1, car.column};
  // From row 10 the car goes to 9, where the old body has scrolled to; row 8 holds the old car
  // top.
  return {moved, true, {moved.row - 1, moved.column}};
}

Move move_down(Car car) {
  if (!(car.row + 1 < bottom_car_row + 1)) return {car, false, car};
  const Car moved{car.row + 1, car.column};
  // From row 10 the car goes to 11 while the old body has scrolled to 9, hence moved.row - 2.
  return {moved, true, {moved.row - 2, moved.column}};
}

std::vector<Car> burst_cells(Car car) {
  std::vector<Car> cells;
  for (int d = 1; d <= burst_distance; ++d) {
    const Car around[] = {{car.row - d, car.column - d}, {car.row - d, car.column},
                          {car.row - d, car.column + d}, {car.row, car.column - d},
                          {car.row, car.column + d},     {car.row + d, car.column - d},
                          {car.row + d, car.column},     {car.row + d, car.column + d}};
    for (const Car& cell : around) {
      // In column 1 the three left cells of each ring drop out, leaving 15 of 24.
      if (cell.row >= 1 && cell.row <= last_scrolling_row && cell.column >= 1 &&
          cell.column <= screen_columns) {
        cells.push_back(cell);
      }
    }
  }
  return cells;
}

}  // namespace strasse
