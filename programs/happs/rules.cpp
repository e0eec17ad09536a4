/*
 * Decides the moves, scoring and clock of the eating game without touching the screen or keeping
 * state. In a turn the polled key passes through next_move_key, neighbour finds the target cell,
 * and move_outcome judges the character there before item_for supplies points and sound.
 */
#include "happs/rules.h"

#include "runtime/format.h"

namespace happs {

const Item* item_for(int code) {
  for (const Item& item : items)
    if (item.code == code) return &item;
  return nullptr;
}

int item_points(int code) {
  const Item* item = item_for(code);
  return item != nullptr ? item->points : 0;
}

bool field_cell_redrawn(Cell cell) {
  return cell == Cell{2, 2} || cell == player_start || cell.row == 1 || cell.row == 21 ||
         cell.column == 1 || cell.column == 79;
}

bool bonus_cell_redrawn(Cell cell) {
  return cell == Cell{2, 2} || cell == player_start || cell.row == 1 || cell.row == 20 ||
         cell.column == 1 || cell.column == 80;
}

bool in_edge_zone(Cell cell) {
  return cell.row <= 2 || cell.row >= 20 || cell.column <= 2 || cell.column >= 78;
}

std::string next_move_key(std::string_view polled, std::string_view move_key) {
  std::string key(move_key);
  // The tests run in sequence, so with several letters present the last match wins: "HP" gives
  // "2".
  if (polled.find('H') != std::string_view::npos) key = "8";
  if (polled.find('K') != std::string_view::npos) key = "4";
  if (polled.find('M') != std::string_view::npos) key = "6";
  if (polled.find('P') != std::string_view::npos) key = "2";
  return key;
}

Cell neighbour(Cell cell, std::string_view move_key) {
  if (move_key == "8") return {cell.row - 1, cell.column};
  if (move_key == "2") return {cell.row + 1, cell.column};
  if (move_key == "4") return {cell.row, cell.column - 1};
  if (move_key == "6") return {cell.row, cell.column + 1};
  return cell;
}

MoveOutcome move_outcome(int neighbour_code, std::string_view move_key, int player_row) {
  // Must precede the row test below, since the exit in row 1 is entered by moving up from row 2.
  if (neighbour_code == exit_mark) return MoveOutcome::exit;
  if (neighbour_code == full_block) return MoveOutcome::refused;
  // Row 1 holds the clock and the points; it is entered only through the exit.
  if (move_key == "8" && player_row == 2) return MoveOutcome::refused;
  return MoveOutcome::moved;
}

int time_left(std::string_view time_of_day, int time_frozen) {
  // While frozen the time string is not read at all; otherwise "00:00:45" leaves 15.
  if (time_frozen == 1) return stage_seconds;
  const auto minutes = static_cast<int>(runtime::val(time_of_day.substr(3, 2)));
  const auto seconds = static_cast<int>(runtime::val(time_of_day.substr(6, 2)));
  return stage_seconds - 60 * minutes - seconds;
}

bool stage_won(bool exit_reached, int points, int level) {
  // Points carry over between stages, so the bar is cumulative: level 2 needs 300 in total.
  return exit_reached && points >= points_per_level * level;
}

}  // namespace happs
