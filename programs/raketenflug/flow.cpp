// Flow: the monitor question, the title cycle with the instruction page and the level
// choice, the end of a game with the record and its initials, and the demo autopilot.

#include <cctype>
#include <cstdlib>

#include "raketenflug/raketenflug.h"
#include "raketenflug/shooter.h"

namespace raketenflug {

namespace {

constexpr std::uint8_t enter_key = 13;
constexpr std::uint8_t backspace_key = 8;
constexpr int instruction_polls = 65536;
constexpr int instruction_delay_count = 20;
constexpr int initials_pause_count = 65536;
constexpr int initials_x = 296, initials_y = 10;
constexpr char demo_initials[] = "ZUX";

constexpr Text monitor_question_text = {3, 10, 0, "Benutzen Sie einen Color-Monitor (Y/N) "};
constexpr Text new_record_text = {3, 3, 0, "NEUER REKORD  !!!"};
constexpr Text congratulation_text = {3, 4, 0,
                                      "GRATULIERE !!!    \r\n"
                                      "Ihre Initialien ......\r\n"
                                      "Dann ENTER druecken.     \r\n"};
constexpr Text instruction_page = {3, 2, 0,
                                   "Ihre Punkte                   Rekord\r\n"
                                   " ______________________________________\r\n"
                                   "\r\n"
                                   "              Einweisung\r\n"
                                   " ______________________________________\r\n"
                                   "\r\n"
                                   "   ENTER             - START\r\n"
                                   "   1,2,3,4,5         - NEUER LEVEL\r\n"
                                   "   CURSOR HOCH/TIEF  - RAKETE H/T\r\n"
                                   "   CURSOR LINKS/RECH.- RAKETE L/RECHTS\r\n"
                                   "   LEERTASTE         - SCHUSS\r\n"
                                   "   SCROLL LOCK       - PAUSE/WEITER\r\n"
                                   "   Q                 - ANHALTEN\r\n"
                                   "   CTRL-C            - ENDE\r\n"
                                   " ______________________________________\r\n"
                                   "\r\n"
                                   // Forty characters: the line itself moves on to the next row.
                                   "Waehle 1-5 fuer neuen Spiel-Level      ,\r\n"
                                   " (1 =Schnell, 3 =Normal, 5 =Langsam)\r\n"
                                   "              - ODER -\r\n"
                                   "ENTER zum Starten m. derzeitigem Level\r\n"
                                   " ______________________________________"};

}  // namespace

void run(pc::Machine& machine) {
  // The game needs the colour adapter's graphics screen; on the monochrome adapter there is
  // nothing it could show.
  if (machine.video().adapter() == pc::Adapter::mono) machine.dos().terminate();
  Shooter shooter(machine);
  HardwareGuard guard(shooter);
  shooter.start_up();
  shooter.run_shooter();
}

void Shooter::run_shooter() {
  monitor_question();
  while (title_cycle()) {
  }
  exit_program();
}

void Shooter::monitor_question() {
  clear_screen();
  flush_keys();
  for (;;) {
    print_text(monitor_question_text);
    const TypedKey k = wait_key();
    const int answer = std::toupper(k.ch);
    if (answer == 'N') {
      machine.video_bios().set_mode(pc::mode_graphics320_grey);
      use_monochrome_sprites();
      return;
    }
    if (answer == 'Y') {
      machine.video_bios().set_mode(pc::mode_graphics320);
      colour_monitor = true;
      return;
    }
  }
}

void Shooter::choose_level(int number) {
  level_number = number;
  level = levels[number - 1];
}

bool Shooter::title_cycle() {
  set_scheme(games_started);
  clear_screen();
  flush_keys();
  if (const auto k = show_title(); k && k->interrupted) return false;
  clear_screen();
  print_text(instruction_page);
  show_record();
  draw_number(s.score, 0, 4);
  // Wait about nine seconds for a choice; without one a demo game begins.
  demo_mode = false;
  for (bool waiting = true; waiting;) {
    waiting = false;
    int poll = 0;
    for (; poll < instruction_polls; ++poll) {
      if (const auto k = poll_key()) {
        if (k->interrupted) return false;
        if (k->ch >= '1' && k->ch <= '5')
          choose_level(k->ch - '0');
        else if (k->ch != enter_key)
          waiting = true;  // any other key begins the wait again
        break;
      }
      busy_wait(instruction_delay_count, instruction_countdown_step);
    }
    if (poll == instruction_polls) demo_mode = true;
  }
  clear_screen();
  start_game();
  ++games_started;
  draw_number(0, 0, 4);
  show_record();
  PassResult result;
  do result = play_pass();
  while (result == PassResult::go_on);
  if (result == PassResult::program_end) return false;
  if (result == PassResult::game_over) end_of_game();
  return true;
}

void Shooter::end_of_game() {
  s.timers.rocket = 500;
  while (s.timers.rocket > 0) await_tick();
  draw_number(s.score, 0, 4);
  show_record();
  if (s.score > record) {
    record = s.score;
    blink_text(new_record_text, 5, Sound::record);
    show_record();
    print_text(congratulation_text);
    if (demo_mode)
      type_demo_initials();
    else
      enter_initials();
  } else {
    blink_text({colour_of_bonus_texts, 3, 15, "SPIELENDE"}, 3, Sound::game_over);
    s.timers.rocket = 4100;
    while (s.timers.rocket > 0) await_tick();
  }
}

void Shooter::show_record() {
  draw_number(record, 256, 4);
  show_initials();
}

void Shooter::show_initials() {
  // A zero-terminated text: a stored code 0 ends the shown initials there.
  for (int i = 0; i < 3 && record_initials[static_cast<std::size_t>(i)] != 0; ++i)
    draw_char(initials_x + 8 * i, initials_y, record_initials[static_cast<std::size_t>(i)], 3);
}

void Shooter::enter_initials() {
  int cursor = 0;
  for (;;) {
    draw_char(initials_x + 8 * cursor, initials_y, '_', 3);
    const TypedKey k = wait_key();  // Ctrl-C is an ordinary character here
    if (k.ch == enter_key) break;
    if (k.ch == backspace_key) {
      if (cursor > 0) --cursor;
      continue;
    }
    record_initials[static_cast<std::size_t>(cursor)] = k.ch;
    play_sound_and_wait(Sound::initial);
    draw_char(initials_x + 8 * cursor, initials_y, k.ch, 3);
    if (++cursor < 3) continue;
    // Three typed: Enter confirms, any other key begins the entry again with that key.
    for (;;) {
      machine.charge(pc::bios_call_cost);
      if (!machine.keyboard_buffer().empty()) break;
      await_tick();
    }
    if (machine.keyboard_buffer().peek()->ascii == enter_key) {
      poll_key();
      break;
    }
    cursor = 0;
  }
  poll_key();
}

void Shooter::type_demo_initials() {
  for (int i = 0; i < 3; ++i) draw_char(initials_x + 8 * i, initials_y, ' ', 3);
  for (int i = 0; i < 3; ++i) {
    const auto ch = static_cast<std::uint8_t>(demo_initials[i]);
    record_initials[static_cast<std::size_t>(i)] = ch;
    draw_char(initials_x + 8 * i, initials_y, ch, 3);
    play_sound_and_wait(Sound::initial);
    busy_wait(initials_pause_count, initials_countdown_step);
  }
}

void Shooter::run_autopilot() {
  const Object& r = rocket();
  const int rx = r.x, ry = r.y;
  std::uint8_t wanted = 0;
  if (s.start_delay != 0) {
    // Entry: down one side of the screen to the bottom line, then turn and fire.
    if (s.pilot_entry_keys == 0) {
      bool clear = true;
      for (int k = 0; k < 83; ++k)
        clear = clear && screen_byte(36 + 2 * k, 4) == 0 && screen_byte(36 + 2 * k, 5) == 0;
      s.pilot_entry_keys = clear ? key::left : key::right;
      s.pilot_entry_column = clear ? 0 : 74;
    }
    if (rx != s.pilot_entry_column) {
      wanted = s.pilot_entry_keys;
    } else if (ry != 183) {
      wanted = key::down;
    } else {
      const bool from_left = s.pilot_entry_keys == key::left;
      s.pilot_entry_keys = 0;
      wanted = static_cast<std::uint8_t>((from_left ? key::right : key::left) | key::space);
      s.pilot_target = from_left ? 0 : 8;
      s.pilot_step = from_left ? 1 : -1;
      s.pilot_fallback = from_left ? 0 : enemy_count - 1;
      s.pilot_aim = static_cast<std::uint8_t>(enemy(s.pilot_target).x);
      s.pilot_retarget = 1;
    }
  } else {
    int aim = s.pilot_aim;
    bool settled = false;
    if (rx == s.pilot_aim) {
      // 1. Danger: a low bomb just above the rocket.
      int offset = -1;
      for (int i = first_bomb; i < first_bomb + bomb_count && offset < 0; ++i) {
        const Object& b = objects[static_cast<std::size_t>(i)];
        const int d = b.x + 1 - rx;
        if ((b.flags & flag::active) && b.y >= 172 && d >= 0 && d <= 6) offset = d;
      }
      if (offset >= 0) {
        s.pilot_retarget = 0;
        aim = (offset >= 3 && rx >= 3) ? rx - 3 : (rx + 3 >= 75 ? 72 : rx + 3);
        settled = true;
      } else if (shot().flags & flag::active) {
        aim = rx;
        settled = true;
      } else if (s.explosion_head != 0) {
        if (s.enemies_left == 15) {
          s.pilot_target = s.pilot_fallback = enemy_count - 1;
          s.pilot_step = -1;
        }
        aim = rx;
        settled = true;
      } else {
        s.pilot_retarget = 1;
      }
    }
    if (!settled) {
      // 3. The next enemy of the walk.
      if (s.pilot_retarget) {
        int slot = s.pilot_target;
        while (slot >= 0 && slot < enemy_count && !(enemy(slot).flags & flag::active)) {
          // A walk begun before the entry chose its direction (a pause ran the start delay
          // out) has no step: it leaves the slots at once instead of standing still forever.
          if (s.pilot_step == 0) slot = -1;
          slot += s.pilot_step;
        }
        if (slot < 0 || slot >= enemy_count) slot = s.pilot_fallback;
        s.pilot_target = static_cast<std::uint8_t>(slot);
        aim = enemy(slot).x;
      }
      // 4. Something in the way beside the rocket: stay.
      bool blocked = false;
      if (aim >= rx) {
        for (int line = ry; line <= ry + 20; line += 2)
          blocked = blocked || screen_byte(line, rx + 6) != 0;
      } else {
        for (int line = ry - 6; line <= ry + 14; line += 2)
          blocked = blocked || screen_byte(line, rx - 1) != 0;
      }
      if (blocked) aim = rx;
    }
    // 5.
    s.pilot_aim = static_cast<std::uint8_t>(aim);
    if (aim > rx) wanted = key::right;
    if (aim < rx) wanted = key::left;
    if (!(shot().flags & flag::active) && std::abs(aim - rx) < 4) wanted |= key::space;
  }
  // Esc stays as the player holds it, so a demo game can be left like any other.
  s.held_keys = static_cast<std::uint8_t>((s.held_keys & key::esc) | wanted);
}

}  // namespace raketenflug
