// The worm game's options: difficulty, speed and sound, each asked by one key.
//
// Every poll without the right key draws a random number: the time taken to answer is
// what makes one game differ from the next.

#include "krixi/game.h"

namespace krixi {

void Krixi::ask_difficulty() {
  rt_.color(4);
  put(20, 8, "Wähle Schwierigkeitsgrad:");
  put(22, 8, "Leicht(1)   Schwierig (2)");
  for (;;) {
    const std::string key = rt_.inkey();
    if (key == "1" || key == "2") {
      difficulty_ = difficulties[static_cast<std::size_t>(key_value(key) - 1)];
      break;
    }
    rt_.rnd();
  }
  extra_life_room_ = difficulty_.extra_life_room;
  lives_ = difficulty_.lives;
}

void Krixi::ask_speed() {
  for (;;) {
    rt_.color(15);
    put(20, 8, "Wähle Geschwindigkeit 1-6");
    put(22, 7, "(1) Langsam     (6) Schnell");
    const int value = key_value(rt_.wait_key());
    if (value >= 1 && value <= static_cast<int>(speed_delays.size())) {
      step_delay_ = speed_delays[static_cast<std::size_t>(value - 1)];
      return;
    }
    rt_.beep();
  }
}

void Krixi::ask_sound() {
  rt_.color(14);
  put(20, 7, "Mit nervender Tonbegleitung?");
  put(22, 7, "(0) ohne Ton    (1) mit Ton");
  for (;;) {
    const int value = key_value(rt_.wait_key());
    if (value == 0 || value == 1) {
      sound_on_ = value;
      return;
    }
    rt_.beep();
  }
}

}  // namespace krixi
