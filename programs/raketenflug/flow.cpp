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

constexpr Text monitor_question = {3, 10, 0, "Benutzen Sie einen Color-Monitor (Y/N) "};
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
  shooter.startUp();
  shooter.runShooter();
}

void Shooter::runShooter() {
  monitorQuestion();
  while (titleCycle()) {
  }
  exitProgram();
}

void Shooter::monitorQuestion() {
  clearScreen();
  flushKeys();
  for (;;) {
    printText(monitor_question);
    const TypedKey k = waitKey();
    const int answer = std::toupper(k.ch);
    if (answer == 'N') {
      machine.video_bios().set_mode(pc::mode_graphics320_grey);
      useMonochromeSprites();
      return;
    }
    if (answer == 'Y') {
      machine.video_bios().set_mode(pc::mode_graphics320);
      colourMonitor = true;
      return;
    }
  }
}

void Shooter::chooseLevel(int number) {
  levelNumber = number;
  level = levels[number - 1];
}

bool Shooter::titleCycle() {
  setScheme(gamesStarted);
  clearScreen();
  flushKeys();
  if (const auto k = showTitle(); k && k->interrupted) return false;
  clearScreen();
  printText(instruction_page);
  showRecord();
  drawNumber(s.score, 0, 4);
  // Wait about nine seconds for a choice; without one a demo game begins.
  demoMode = false;
  for (bool waiting = true; waiting;) {
    waiting = false;
    int poll = 0;
    for (; poll < instruction_polls; ++poll) {
      if (const auto k = pollKey()) {
        if (k->interrupted) return false;
        if (k->ch >= '1' && k->ch <= '5')
          chooseLevel(k->ch - '0');
        else if (k->ch != enter_key)
          waiting = true;  // any other key begins the wait again
        break;
      }
      busyWait(instruction_delay_count, instruction_countdown_step);
    }
    if (poll == instruction_polls) demoMode = true;
  }
  clearScreen();
  startGame();
  ++gamesStarted;
  drawNumber(0, 0, 4);
  showRecord();
  PassResult result;
  do result = playPass();
  while (result == PassResult::goOn);
  if (result == PassResult::programEnd) return false;
  if (result == PassResult::gameOver) endOfGame();
  return true;
}

void Shooter::endOfGame() {
  s.timers.rocket = 500;
  while (s.timers.rocket > 0) awaitTick();
  drawNumber(s.score, 0, 4);
  showRecord();
  if (s.score > record) {
    record = s.score;
    blinkText(new_record_text, 5, Sound::record);
    showRecord();
    printText(congratulation_text);
    if (demoMode)
      typeDemoInitials();
    else
      enterInitials();
  } else {
    blinkText({colourOfBonusTexts, 3, 15, "SPIELENDE"}, 3, Sound::gameOver);
    s.timers.rocket = 4100;
    while (s.timers.rocket > 0) awaitTick();
  }
}

void Shooter::showRecord() {
  drawNumber(record, 256, 4);
  showInitials();
}

void Shooter::showInitials() {
  // A zero-terminated text: a stored code 0 ends the shown initials there.
  for (int i = 0; i < 3 && recordInitials[static_cast<std::size_t>(i)] != 0; ++i)
    drawChar(initials_x + 8 * i, initials_y, recordInitials[static_cast<std::size_t>(i)], 3);
}

void Shooter::enterInitials() {
  int cursor = 0;
  for (;;) {
    drawChar(initials_x + 8 * cursor, initials_y, '_', 3);
    const TypedKey k = waitKey();  // Ctrl-C is an ordinary character here
    if (k.ch == enter_key) break;
    if (k.ch == backspace_key) {
      if (cursor > 0) --cursor;
      continue;
    }
    recordInitials[static_cast<std::size_t>(cursor)] = k.ch;
    playSoundAndWait(Sound::initial);
    drawChar(initials_x + 8 * cursor, initials_y, k.ch, 3);
    if (++cursor < 3) continue;
    // Three typed: Enter confirms, any other key begins the entry again with that key.
    for (;;) {
      machine.charge(pc::bios_call_cost);
      if (!machine.keyboard_buffer().empty()) break;
      awaitTick();
    }
    if (machine.keyboard_buffer().peek()->ascii == enter_key) {
      pollKey();
      break;
    }
    cursor = 0;
  }
  pollKey();
}

void Shooter::typeDemoInitials() {
  for (int i = 0; i < 3; ++i) drawChar(initials_x + 8 * i, initials_y, ' ', 3);
  for (int i = 0; i < 3; ++i) {
    const auto ch = static_cast<std::uint8_t>(demo_initials[i]);
    recordInitials[static_cast<std::size_t>(i)] = ch;
    drawChar(initials_x + 8 * i, initials_y, ch, 3);
    playSoundAndWait(Sound::initial);
    busyWait(initials_pause_count, initials_countdown_step);
  }
}

void Shooter::runAutopilot() {
  const Object& r = rocket();
  const int rx = r.x, ry = r.y;
  std::uint8_t wanted = 0;
  if (s.startDelay != 0) {
    // Entry: down one side of the screen to the bottom line, then turn and fire.
    if (s.pilotEntryKeys == 0) {
      bool clear = true;
      for (int k = 0; k < 83; ++k)
        clear = clear && screenByte(36 + 2 * k, 4) == 0 && screenByte(36 + 2 * k, 5) == 0;
      s.pilotEntryKeys = clear ? key::left : key::right;
      s.pilotEntryColumn = clear ? 0 : 74;
    }
    if (rx != s.pilotEntryColumn) {
      wanted = s.pilotEntryKeys;
    } else if (ry != 183) {
      wanted = key::down;
    } else {
      const bool fromLeft = s.pilotEntryKeys == key::left;
      s.pilotEntryKeys = 0;
      wanted = static_cast<std::uint8_t>((fromLeft ? key::right : key::left) | key::space);
      s.pilotTarget = fromLeft ? 0 : 8;
      s.pilotStep = fromLeft ? 1 : -1;
      s.pilotFallback = fromLeft ? 0 : enemy_count - 1;
      s.pilotAim = static_cast<std::uint8_t>(enemy(s.pilotTarget).x);
      s.pilotRetarget = 1;
    }
  } else {
    int aim = s.pilotAim;
    bool settled = false;  // steps 3 and 4 are left out
    if (rx == s.pilotAim) {
      // 1. Danger: a low bomb just above the rocket.
      int offset = -1;
      for (int i = first_bomb; i < first_bomb + bomb_count && offset < 0; ++i) {
        const Object& b = objects[static_cast<std::size_t>(i)];
        const int d = b.x + 1 - rx;
        if ((b.flags & flag::active) && b.y >= 172 && d >= 0 && d <= 6) offset = d;
      }
      if (offset >= 0) {
        s.pilotRetarget = 0;
        aim = (offset >= 3 && rx >= 3) ? rx - 3 : (rx + 3 >= 75 ? 72 : rx + 3);
        settled = true;
      } else if (shot().flags & flag::active) {
        aim = rx;
        settled = true;
      } else if (s.explosionHead != 0) {
        if (s.enemiesLeft == 15) {
          s.pilotTarget = s.pilotFallback = enemy_count - 1;
          s.pilotStep = -1;
        }
        aim = rx;
        settled = true;
      } else {
        s.pilotRetarget = 1;
      }
    }
    if (!settled) {
      // 3. The next enemy of the walk.
      if (s.pilotRetarget) {
        int slot = s.pilotTarget;
        while (slot >= 0 && slot < enemy_count && !(enemy(slot).flags & flag::active)) {
          // A walk begun before the entry chose its direction (a pause ran the start delay
          // out) has no step: it leaves the slots at once instead of standing still forever.
          if (s.pilotStep == 0) slot = -1;
          slot += s.pilotStep;
        }
        if (slot < 0 || slot >= enemy_count) slot = s.pilotFallback;
        s.pilotTarget = static_cast<std::uint8_t>(slot);
        aim = enemy(slot).x;
      }
      // 4. Something in the way beside the rocket: stay.
      bool blocked = false;
      if (aim >= rx) {
        for (int line = ry; line <= ry + 20; line += 2)
          blocked = blocked || screenByte(line, rx + 6) != 0;
      } else {
        for (int line = ry - 6; line <= ry + 14; line += 2)
          blocked = blocked || screenByte(line, rx - 1) != 0;
      }
      if (blocked) aim = rx;
    }
    // 5.
    s.pilotAim = static_cast<std::uint8_t>(aim);
    if (aim > rx) wanted = key::right;
    if (aim < rx) wanted = key::left;
    if (!(shot().flags & flag::active) && std::abs(aim - rx) < 4) wanted |= key::space;
  }
  // Esc stays as the player holds it, so a demo game can be left like any other.
  s.heldKeys = static_cast<std::uint8_t>((s.heldKeys & key::esc) | wanted);
}

}  // namespace raketenflug
