#pragma once
// A stage without the PC: a text page held in arrays, a coin that tosses a given sequence,
// and a record of what the play asked for, so that the rules can be checked cell by cell.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "knusp/play.h"

namespace knusp::testing {

class FakeStage : public Stage {
 public:
  explicit FakeStage(Geometry g = colour_geometry)
      : geo(g),
        codes(static_cast<std::size_t>(g.cells()), 32),
        attrs(static_cast<std::size_t>(g.cells()), 7),
        rules(*this, g) {}

  // A level drawn as the game draws it: the maze in grey, then the pieces.
  void draw() {
    for (int r = 1; r <= maze_rows; ++r) {
      const auto row = maze_row_codes(r);
      for (int c = 1; c <= maze_columns; ++c)
        put(geo.cell(r, c), row[static_cast<std::size_t>(c - 1)], 7);
    }
    rules.place_pieces();
  }

  int cell(int r, int c) const { return geo.cell(r, c); }
  int code_at(int r, int c) const { return codes[static_cast<std::size_t>(cell(r, c))]; }
  int attr_at(int r, int c) const { return attrs[static_cast<std::size_t>(cell(r, c))]; }

  int code(int k) override { return in(k) ? codes[static_cast<std::size_t>(k)] : 205; }
  int attr(int k) override { return in(k) ? attrs[static_cast<std::size_t>(k)] : 7; }
  void put(int k, int c, int a) override {
    if (!in(k)) {
      ++outside_writes;
      return;
    }
    codes[static_cast<std::size_t>(k)] = c;
    attrs[static_cast<std::size_t>(k)] = a;
  }
  float coin() override {
    if (coins.empty()) return 0.25f;
    const float c = coins[next_coin % coins.size()];
    ++next_coin;
    return c;
  }
  void delay(double count) override { delays.push_back(count); }
  void sound(double, double) override { ++tones; }
  void play(std::string_view music) override { music_played.emplace_back(music); }
  void show_score(int score) override { scores_shown.push_back(score); }
  void show_lives(int count) override { lives_shown.push_back(count); }
  void erase_life(int index) override { lives_erased.push_back(index); }
  void next_level() override {
    ++levels_drawn;
    draw();
  }
  // With turn_change set, every lost life passes the turn to a player on a fresh level.
  bool turn_passes() override { return turn_change; }
  bool after_lost_life() override {
    ++lives_lost;
    if (turn_change) draw();
    return turn_change;
  }

  bool in(int k) const { return k >= 0 && k < geo.cells(); }

  Geometry geo;
  std::vector<int> codes;
  std::vector<int> attrs;
  std::vector<float> coins;
  std::size_t next_coin = 0;
  std::vector<double> delays;
  int tones = 0;
  std::vector<std::string> music_played;
  std::vector<int> scores_shown;
  std::vector<int> lives_shown;
  std::vector<int> lives_erased;
  int levels_drawn = 0;
  int lives_lost = 0;
  bool turn_change = false;
  int outside_writes = 0;
  Play rules;
};

}  // namespace knusp::testing
