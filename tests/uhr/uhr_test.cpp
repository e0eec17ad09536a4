#include "uhr/uhr.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "assets/font.h"
#include "frontends/halt.h"
#include "pc/machine.h"

namespace {

// The digit shapes as column ranges (1-10) per line 3-14, written out independently of the
// program's own picture table.
constexpr std::array<std::array<const char*, 10>, 12> stroke_ranges = {{
    {"4-7", "6", "4-7", "4-7", "1-2", "1-10", "4-8", "1-10", "2-9", "2-9"},
    {"2-3,8-9", "5-6", "3-4,7-8", "2-3,8-9", "1-2", "1-2", "2-3", "9-10", "1-2,9-10", "1-2,9-10"},
    {"1-2,9-10", "4-6", "2-3,8-9", "1-2,9-10", "1-2", "1-2", "1-2", "9-10", "1-2,9-10", "1-2,9-10"},
    {"1-2,9-10", "3-6", "8-9", "9-10", "1-2", "1-2", "1-2", "9-10", "1-2,9-10", "1-2,9-10"},
    {"1-2,9-10", "2-3,5-6", "8-9", "9-10", "1-2", "1-2", "1-2", "9-10", "1-2,9-10", "1-2,9-10"},
    {"1-2,9-10", "5-6", "7-8", "5-9", "1-2,6-7", "1-7", "1-6", "8-9", "1-2,9-10", "2-10"},
    {"1-2,9-10", "5-6", "5-6", "5-9", "1-2,6-7", "7-8", "1-8", "7-8", "2-9", "9-10"},
    {"1-2,9-10", "5-6", "3-4", "9-10", "1-10", "8-9", "1-2,8-9", "4-9", "1-2,9-10", "9-10"},
    {"1-2,9-10", "5-6", "2-3", "9-10", "6-7", "9-10", "1-2,9-10", "5-6", "1-2,9-10", "9-10"},
    {"1-2,9-10", "5-6", "1-2", "1-2,9-10", "6-7", "8-9", "1-2,9-10", "4-5", "1-2,9-10", "9-10"},
    {"2-3,8-9", "5-6", "1-2", "2-3,8-9", "6-7", "2-3,7-8", "2-3,8-9", "3-4", "1-2,9-10", "9-10"},
    {"4-7", "1-10", "1-10", "4-7", "6-7", "3-7", "4-7", "2-3", "2-9", "2-9"},
}};

bool stroke_at(int digit, int line, int column) {
  if (line < 3 || line > 14) return false;
  std::string ranges =
      stroke_ranges[static_cast<std::size_t>(line - 3)][static_cast<std::size_t>(digit)];
  std::size_t pos = 0;
  while (pos < ranges.size()) {
    const std::size_t comma = ranges.find(',', pos);
    const std::string part = ranges.substr(pos, comma - pos);
    const std::size_t dash = part.find('-');
    const int a = std::stoi(part.substr(0, dash));
    const int b = dash == std::string::npos ? a : std::stoi(part.substr(dash + 1));
    if (column >= a && column <= b) return true;
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  return false;
}

// Lets the clock run for a while, then stops it.
struct StopAfter : pc::Driver {
  explicit StopAfter(pc::Ticks t) : end(t) {}
  void on_time(pc::Machine& m) override {
    if (m.now() >= end) throw frontends::Halt{0};
  }
  pc::Ticks on_idle(pc::Machine& m, pc::Ticks until) override {
    on_time(m);
    return std::min(until, end);
  }
  pc::Ticks end;
};

void run_clock(pc::Machine& m, double seconds) {
  StopAfter stop(pc::ticks_from_s(seconds));
  m.set_driver(&stop);
  try {
    uhr::run(m);
  } catch (const frontends::Halt&) {
  }
  m.set_driver(nullptr);
}

pc::MachineConfig at(int h, int mi, int s) {
  pc::MachineConfig c;
  c.character_rom = assets::character_rom();
  c.start_seconds_of_day = h * 3600.0 + mi * 60.0 + s + 0.5;
  return c;
}

int cell(pc::Machine& m, int row, int column) {
  return m.memory().read(0xB800, static_cast<std::uint16_t>(((row - 1) * 80 + column - 1) * 2));
}

class UhrDigits : public ::testing::TestWithParam<std::array<int, 3>> {};

TEST_P(UhrDigits, EveryDigitMatchesItsGlyphCellByCell) {
  const auto [h, mi, s] = GetParam();
  pc::Machine m(at(h, mi, s));
  run_clock(m, 0.3);
  const int digits[6] = {h / 10, h % 10, mi / 10, mi % 10, s / 10, s % 10};
  const int columns[6] = {1, 12, 28, 41, 57, 69};
  for (int i = 0; i < 6; ++i)
    for (int line = 1; line <= 15; ++line)
      for (int col = 1; col <= 10; ++col)
        ASSERT_EQ(cell(m, line + 3, columns[i] + col - 1),
                  stroke_at(digits[i], line, col) ? 177 : 32)
            << "digit " << digits[i] << " line " << line << " column " << col;
  for (const auto& [row, col] : {std::pair{9, 25}, {9, 53}, {14, 25}, {14, 53}}) {
    EXPECT_EQ(cell(m, row, col), 219);
    EXPECT_EQ(
        m.memory().read(0xB800, static_cast<std::uint16_t>(((row - 1) * 80 + col - 1) * 2 + 1)),
        0xCF);
  }
}

INSTANTIATE_TEST_SUITE_P(Times, UhrDigits,
                         ::testing::Values(std::array<int, 3>{1, 23, 45},
                                           std::array<int, 3>{6, 7, 8}, std::array<int, 3>{9, 0, 0},
                                           std::array<int, 3>{23, 59, 59}));

TEST(Uhr, OnlyChangedDigitsAreRedrawnInTheSameColour) {
  // 10:00:58.5: the seconds change after 0.5 s, the minutes after 1.5 s, the hours never.
  pc::Machine m(at(10, 0, 58));
  struct MarkThenStop : StopAfter {
    using StopAfter::StopAfter;
    void on_time(pc::Machine& machine) override {
      if (!marked && machine.now() >= pc::ticks_from_s(0.3)) {
        marked = true;
        machine.memory().write(0xB800, static_cast<std::uint16_t>((3 * 80) * 2),
                               'X');  // row 4 column 1
        colour = machine.memory().read(0xB800, static_cast<std::uint16_t>((6 * 80 + 56) * 2 + 1));
      }
      StopAfter::on_time(machine);
    }
    bool marked = false;
    int colour = 0;
  } driver(pc::ticks_from_s(2.0));
  m.set_driver(&driver);
  try {
    uhr::run(m);
  } catch (const frontends::Halt&) {
  }
  EXPECT_EQ(cell(m, 4, 1), 'X');                             // the hours were not drawn again
  EXPECT_EQ(cell(m, 6, 41), stroke_at(1, 3, 1) ? 177 : 32);  // the minutes show 01
  EXPECT_EQ(cell(m, 6, 46), 177);
  EXPECT_EQ(m.memory().read(0xB800, static_cast<std::uint16_t>((5 * 80 + 45) * 2 + 1)),
            driver.colour);
  EXPECT_GE(driver.colour, 1);
  EXPECT_LE(driver.colour, 7);
}

}  // namespace
