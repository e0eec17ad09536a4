#pragma once
// The rules of the road game, apart from the screen: the points per step, the road line
// of each step, the car's moves and the crash burst.

#include <string>
#include <vector>

namespace strasse {

// Characters (code page 437).
inline constexpr int roadside = 177;
inline constexpr int road = 32;
inline constexpr int star = 15;
inline constexpr int face = 2;
inline constexpr int car_body = 157;
inline constexpr int car_top = 249;
inline constexpr int burst = 42;

inline constexpr int screen_columns = 80;
inline constexpr int top_car_row = 4;
inline constexpr int bottom_car_row = 20;
inline constexpr int start_car_row = 10;
inline constexpr int start_car_column = 40;

inline constexpr int start_collisions = 10;
inline constexpr int bonus_step = 3000;
inline constexpr int bonus_collisions = 5;
inline constexpr int star_points = 200;

// Points a step brings: the lower the car, the more (2 at row 4 up to 10 at row 20).
inline int step_points(int car_row) {
  return car_row / 2;
}

// One road line: the left roadside, the road and the right roadside, in characters.
struct RoadLine {
  int left;
  int width;
  int right;
};

// The road's centre for the step: it swings around column 40, wider as the steps go on.
float road_centre(int step_count, float phase);
// The line from the centre and the two random half widths a and b (3-12 each). Every line
// is 80 characters with both roadsides at least one character wide, however far the bends
// swing out after a long drive.
RoadLine road_line(float centre, int a, int b);
std::string road_text(const RoadLine& line);
// The next bend angle.
float next_phase(float phase, int step_count);

// The car's position and the cell a cursor key blanks (where the old body stands once the
// screen has scrolled); a refused move blanks nothing.
struct Car {
  int row;
  int column;
};
struct Move {
  Car car;
  bool blank;
  Car blanked;
};
// Up and down stop at rows 4 and 20; left and right stop at the screen's edges (the
// roadside always lies before them).
Move move_left(Car car);
Move move_right(Car car);
Move move_up(Car car);
Move move_down(Car car);

// The cells of the crash burst around the car, at distances 1 to 3, in drawing order;
// cells beyond the screen's rows 1-24 and columns 1-80 are left out.
std::vector<Car> burst_cells(Car car);

}  // namespace strasse
