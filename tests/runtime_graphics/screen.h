#pragma once
// A graphics screen ready for drawing, and ways to look at its pixels.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "runtime/runtime.h"

namespace graphics_test {

class Graphics : public ::testing::Test {
 protected:
  void SetUp() override { rt.screen_graphics(); }

  int at(int x, int y) const { return machine.video().pixel(x, y); }
  // How many pixels of the whole screen have `colour`.
  int count(int colour) const {
    int n = 0;
    for (int y = 0; y < pc::graphics_height; ++y)
      for (int x = 0; x < pc::graphics_width; ++x) n += at(x, y) == colour;
    return n;
  }
  // The set pixels (colour not 0), in reading order.
  std::vector<std::pair<int, int>> lit() const {
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < pc::graphics_height; ++y)
      for (int x = 0; x < pc::graphics_width; ++x)
        if (at(x, y) != 0) out.emplace_back(x, y);
    return out;
  }

  pc::Machine machine{pc::MachineConfig{}};
  runtime::Runtime rt{machine};
};

using Points = std::vector<std::pair<int, int>>;

}  // namespace graphics_test
