#pragma once
// State of the graphics services: the last point and the drawing-string settings.

namespace runtime {

struct GraphicsState {
  double last_x = 160;  // the last point referenced (the screen's centre after a mode change)
  double last_y = 100;
  int draw_scale = 4;  // drawing strings move scale/4 pixels a unit
  int draw_colour = 3;
  int foreground = 3;
};

}  // namespace runtime
