// Any drawing string is drawn or refused with the value-out-of-range error; the strokes,
// the circle it is followed by and the fill from its end must stay within the screen.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "runtime/draw.h"
#include "runtime/errors.h"
#include "runtime/runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pc::Machine machine{pc::MachineConfig{}};
  runtime::Runtime rt(machine);
  rt.screen_graphics();
  const std::string_view commands(reinterpret_cast<const char*>(data), size);
  try {
    rt.draw(commands);
  } catch (const runtime::Error& e) {
    if (e.code() != runtime::ErrorCode::value_out_of_range) std::abort();
    return 0;
  }
  const int x = static_cast<int>(size % 320);
  const int y = static_cast<int>((size * 7) % 200);
  const double start = size > 0 ? (data[0] - 128) / 20.0 : 0.0;
  const double end = size > 1 ? (data[1] - 128) / 20.0 : 1.0;
  const double aspect = size > 2 ? (data[2] + 1) / 64.0 : 1.0;
  rt.circle(x, y, static_cast<int>(size % 400), static_cast<int>(size % 4), start, end, aspect);
  rt.paint(x, y, 2, 3);
  for (int py = 0; py < pc::graphics_height; ++py)
    for (int px = 0; px < pc::graphics_width; ++px)
      if (machine.video().pixel(px, py) < 0) std::abort();
  return 0;
}
