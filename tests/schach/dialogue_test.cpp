// The whole program on a PC, fed with keys, up to the start of the menu. The messages that
// end a game stand on the screen only until the menu clears it, so they are read here at
// the moment the menu is started.
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>

#include "frontends/halt.h"
#include "pc/control.h"
#include "pc/machine.h"
#include "schach/schach.h"

namespace schach::testing {
namespace {

// Types one key whenever the program waits with an empty keyboard buffer; stops the run
// when the program waits long after the last key.
class Keys final : public pc::Driver {
 public:
  explicit Keys(std::string_view text) {
    for (char ch : text) keys_.push_back(ch);
  }
  void on_time(pc::Machine&) override {}
  pc::Ticks on_idle(pc::Machine& m, pc::Ticks until) override {
    if (!keys_.empty() && m.keyboard_buffer().empty()) {
      const auto ch = static_cast<std::uint8_t>(keys_.front());
      keys_.pop_front();
      m.press_key(ch == 27 ? pc::scan::esc : (ch == 13 ? pc::scan::enter : 0x10), ch);
      m.release_key(ch == 27 ? pc::scan::esc : (ch == 13 ? pc::scan::enter : 0x10));
      last_key_ = m.now();
      return m.now();
    }
    if (m.now() > last_key_ + pc::ticks_from_s(600)) throw frontends::Halt{1};
    return until;
  }

 private:
  std::deque<char> keys_;
  pc::Ticks last_key_ = 0;
};

class Menu final : public pc::ProgramCatalog {
 public:
  std::optional<std::string> lookup(std::string_view name) const override {
    if (name == "SPIELE" || name == "spiele") return "SPIELE";
    return std::nullopt;
  }
};

struct Ending {
  std::string started;  // the program started at the end, "" when the run was stopped
  std::string screen;   // 25 rows of 80 characters
  std::string row(int r, int from = 1, int count = 80) const {
    return screen.substr(static_cast<std::size_t>((r - 1) * 80 + from - 1),
                         static_cast<std::size_t>(count));
  }
};

Ending play(std::string_view keys) {
  pc::Machine machine{pc::MachineConfig{}};
  Keys feeder(keys);
  Menu menu;
  machine.set_driver(&feeder);
  machine.set_catalog(&menu);
  Ending game;
  try {
    schach::run(machine);
  } catch (const pc::StartProgram& start) {
    game.started = start.name;
  } catch (const frontends::Halt&) {
  }
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c)
      game.screen +=
          static_cast<char>(machine.video_bios().cell(machine.video().shown_page(), r, c).ch);
  return game;
}

TEST(SchachDialogue, MateWhenThePlayerWalksIntoAPawn) {
  // The computer's pawn on E4 attacks D3.
  const Ending game = play("n\rHans\r24\rj\re2e4e1e2e2d3");
  EXPECT_EQ(game.started, "SPIELE");
  EXPECT_EQ(game.row(4, 64, 16), "MATT Hans       ");
  EXPECT_EQ(game.row(2, 64, 16), "OK              ");  // the move into the attack was taken
}

TEST(SchachDialogue, SelfPlayEndsWithTheResignation) {
  const Ending game = play("n\rHans\r1\rj\re2e4S");
  EXPECT_EQ(game.started, "SPIELE");
  EXPECT_EQ(game.row(4, 64, 16), "Ich gebe auf    ");
  EXPECT_EQ(game.row(1, 64, 12), "SELBST-SPIEL");
}

TEST(SchachDialogue, EscapeLeavesOnlyAsTheFirstKeyOfAMove) {
  const Ending game = play(
      "\rEva\r3\r\rE\x1b"
      "2\x1b");
  EXPECT_EQ(game.started, "");  // still waiting for the target square
  EXPECT_EQ(game.row(1, 64, 8), " E 2 -  ");
  EXPECT_EQ(play("\rEva\r3\r\r\x1b").started, "SPIELE");
}

}  // namespace
}  // namespace schach::testing
