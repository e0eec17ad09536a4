// The worm game's play: a game of rooms, each worm step and what the head runs into,
// mushrooms, lost lives and leaving a room through the door.

#include "krixi/game.h"

namespace krixi {

// Obstacles must be on screen before room_start, which tests cells for the first mushroom. After a
// door nothing is built here, since leave_room has already drawn the next room; after a lost life
// the screen was cleared, so the status line and obstacles are written again.
void Krixi::play_game() {
  build_room(*screen_, room_, layout_.row_stride);
  for (;;) {
    room_start();
    switch (play_room()) {
      case RoomEnd::life_lost:
        status_line();
        build_room(*screen_, room_, layout_.row_stride);
        break;
      case RoomEnd::door:
        if (!leave_room()) return;
        break;
      case RoomEnd::game_over:
        return;
    }
  }
}

void Krixi::room_start() {
  worm_.start(room_);
  if (mushrooms_left_ < 0) mushrooms_left_ = 0;
  if (mushrooms_left_ > start_mushrooms) mushrooms_left_ = start_mushrooms;
  side_walls();
  border();
  // The count survives a lost life, so a worm lost after the doors opened finds them open again
  // and gets no mushroom. Doors come after the walls, which would overwrite three of them.
  if (mushrooms_left_ == 0) {
    open_doors(*screen_, layout_.row_stride);
  } else {
    place_first_mushroom();
  }
}

void Krixi::place_first_mushroom() {
  int offset = 0;
  do {
    const float rx = rt_.rnd();
    const float ry = rt_.rnd();
    offset = first_mushroom_offset(rx, ry, layout_.row_stride);
  } while (!first_mushroom_fits(*screen_, offset, layout_.row_stride));
  write_cell(*screen_, offset, mushroom_char, mushroom_attr);
}

// The first step is made at once, before any key is read.
RoomEnd Krixi::play_room() {
  std::optional<RoomEnd> end = move_step();
  while (!end) end = loop_step();
  return *end;
}

std::optional<RoomEnd> Krixi::loop_step() {
  const std::string key = rt_.inkey();
  // A key that arrives as several characters counts by its last one; the cast keeps codes above
  // 127 positive, apart from the -1 for no key.
  const int code = key.empty() ? -1 : static_cast<unsigned char>(key.back());
  rt_.busy_wait(1, step_work);
  rt_.busy_wait(step_delay_, busy_wait_pass);
  if (code == key_escape) rt_.run("SPIELE");
  worm_.steer(code);
  if (!worm_.leave_head(*screen_, layout_.row_stride, body_colour_)) return collision();
  return move_step();
}

// advance reads the new cell before draw_head covers it, so found is still what stood there. The
// tail is dropped only after an empty cell: the step that eats a mushroom keeps it.
std::optional<RoomEnd> Krixi::move_step() {
  const int found = worm_.advance(*screen_, layout_.row_stride);
  if (found == empty_char) {
    if (sound_on_ == 1) rt_.sound(500, 0.5);
    worm_.draw_head(*screen_, layout_.row_stride);
    worm_.drop_tail(*screen_, layout_.row_stride, max_length_);
    return std::nullopt;
  }
  worm_.draw_head(*screen_, layout_.row_stride);
  status_line();
  if (found == mushroom_char) {
    eat_mushroom();
    return std::nullopt;
  }
  if (found == door_char) return RoomEnd::door;
  return collision();
}

RoomEnd Krixi::collision() {
  return lose_life() ? RoomEnd::life_lost : RoomEnd::game_over;
}

void Krixi::eat_mushroom() {
  max_length_ =
      grown_max_length(max_length_, difficulty_.grow_per_room, room_, difficulty_.grow_base);
  // The search runs for the last mushroom too, though its cell then goes unused. The head is
  // already drawn, so its own cell cannot be picked.
  Cell next{};
  do {
    const float rx = rt_.rnd();
    const float ry = rt_.rnd();
    next = next_mushroom_cell(rx, ry);
  } while (screen_->peek(cell_offset(next.column, next.row, layout_.row_stride)) != empty_char);
  score_ += mushroom_score({lives_, extra_life_room_, room_, difficulty_.grow_base,
                            difficulty_.grow_per_room, max_length_, difficulty_.min_delay});
  tones(1900, 1950, 10, 0.5);
  mushrooms_left_ -= 1;
  status_line();
  if (mushrooms_left_ <= 0) {
    open_doors(*screen_, layout_.row_stride);
    tones(900, 990, 10, 0.5);
  } else {
    write_cell(*screen_, cell_offset(next.column, next.row, layout_.row_stride), mushroom_char,
               mushroom_attr);
  }
}

// Runs once per lost life and once per room left. Speeds and minimum delays are multiples of five,
// so it stops exactly on the limit: from 100 on Leicht, 14 calls reach 30.
void Krixi::speed_up() {
  if (step_delay_ > difficulty_.min_delay) step_delay_ -= delay_step;
}

bool Krixi::lose_life() {
  rt_.cursor(false);
  rt_.color(12);
  speed_up();
  put(12, 13, "WUERG !!!");
  lives_ -= 1;
  tones(250, 50, -5, 1.0);
  rt_.busy_wait(lost_life_wait, busy_wait_pass);
  // Discards up to ten keys typed during the pause, so they do not steer the next worm.
  for (int i = 0; i < polls_discarded; ++i) rt_.inkey();
  if (lives_ < 1) return false;
  rt_.cls();
  rt_.cursor(false);
  return true;
}

// The worm vanishes into the door tail first, the door cell last.
bool Krixi::leave_room() {
  speed_up();
  status_line();
  mushrooms_left_ = start_mushrooms;
  const Cell head = worm_.head();
  write_cell_attr_first(*screen_, cell_offset(head.column, head.row, layout_.row_stride), body_char,
                        lives_);
  const auto n = static_cast<int>(worm_.length());
  for (int j = 1; j <= n; ++j) {
    rt_.sound(3 * j + 220, 1.0);
    if (const auto tail = worm_.take_tail())
      write_cell(*screen_, cell_offset(tail->column, tail->row, layout_.row_stride), empty_char,
                 vanished_attr);
  }
  tones(100, 123, 1, 0.5);
  room_ += 1;
  max_length_ = start_max_length;
  // After room 11 room_ stays at 12, from which final_screen takes index 11, the last title.
  if (room_ > last_room) {
    victory();
    return false;
  }
  body_colour_ = body_colour_ >= last_body_colour ? first_body_colour : body_colour_ + 1;
  // Leicht starts at 2, so entering rooms 3, 6 and 9 gives a life; Schwierig starts at 4, which
  // gives rooms 5, 8 and 11.
  if (room_ > extra_life_room_) {
    extra_life_screen();
    extra_life_room_ += 3;
    lives_ += 1;
  }
  rt_.cls();
  rt_.cursor(false);
  border();
  status_line();
  build_room(*screen_, room_, layout_.row_stride);
  return true;
}

}  // namespace krixi
