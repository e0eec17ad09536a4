// Key polling and the fourteen key traps: on, off and stopped.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"

namespace {

using runtime_test::Text;

class Keys : public Text {
 protected:
  // A key arrives in the BIOS buffer at the program's next touch of the PC.
  void press(std::uint8_t scan, std::uint8_t ascii = 0) {
    machine().press_key(scan, ascii);
    machine().release_key(scan);
    machine().charge(0);
  }
  std::vector<int> ran;
  void trap_records(int trap) {
    rt.on_key(trap, [this, trap] { ran.push_back(trap); });
  }
};

TEST_F(Keys, PollingGivesNothingACharacterOrZeroAndTheScanCode) {
  EXPECT_EQ(rt.inkey(), "");
  press(0x1E, 'a');
  EXPECT_EQ(rt.inkey(), "a");
  press(pc::scan::left);
  EXPECT_EQ(rt.inkey(), std::string({'\0', '\x4B'}));
}

TEST_F(Keys, WaitKeyWaitsAndClearKeysDiscards) {
  press(0x1E, 'a');
  press(0x30, 'b');
  rt.clear_keys();
  keys().type("q");
  const pc::Ticks before = machine().now();
  EXPECT_EQ(rt.wait_key(), "q");
  EXPECT_GT(machine().now(), before);
  EXPECT_EQ(row_text(1), "");  // no echo
}

TEST_F(Keys, AnOnTrapTakesItsKeyAndRunsBetweenStatements) {
  trap_records(runtime::trap_up);
  rt.key_on(runtime::trap_up);
  press(0x1E, 'a');
  press(pc::scan::up);
  press(0x30, 'b');
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(rt.inkey(), "a");  // the statement runs the trap first
  EXPECT_EQ(ran, std::vector<int>{runtime::trap_up});
  EXPECT_EQ(rt.inkey(), "b");  // the up key never reaches the buffer's reader
  EXPECT_EQ(rt.inkey(), "");
}

TEST_F(Keys, AnOffTrapLeavesTheKeyInTheBuffer) {
  trap_records(runtime::trap_f1);
  press(pc::scan::f1);
  EXPECT_EQ(rt.inkey(), std::string({'\0', '\x3B'}));
  rt.key_on(runtime::trap_f1);
  rt.key_off(runtime::trap_f1);
  press(pc::scan::f1);
  EXPECT_EQ(rt.inkey(), std::string({'\0', '\x3B'}));
  EXPECT_TRUE(ran.empty());
}

TEST_F(Keys, AStoppedTrapRemembersAPressAndRunsItWhenSwitchedOn) {
  trap_records(runtime::trap_f1 + 8);  // F9
  rt.key_on(9);
  rt.key_stop(9);
  press(pc::scan::f1 + 8);
  press(pc::scan::f1 + 8);  // remembered once
  EXPECT_EQ(rt.inkey(), "");
  EXPECT_TRUE(ran.empty());
  rt.key_on(9);
  EXPECT_EQ(ran, std::vector<int>{9});
  rt.inkey();
  EXPECT_EQ(ran, std::vector<int>{9});
}

TEST_F(Keys, SwitchingOffForgetsARememberedPress) {
  trap_records(runtime::trap_down);
  rt.key_stop(runtime::trap_down);
  press(pc::scan::down);
  rt.inkey();
  rt.key_off(runtime::trap_down);
  rt.key_on(runtime::trap_down);
  rt.inkey();
  EXPECT_TRUE(ran.empty());
}

TEST_F(Keys, WhileASubroutineRunsItsOwnTrapIsStoppedAndOthersRun) {
  rt.on_key(runtime::trap_f1, [this] {
    ran.push_back(1);
    if (ran.size() == 1) {
      press(pc::scan::f1);      // its own key: waits until the subroutine returns
      press(pc::scan::f1 + 1);  // F2 runs inside
      rt.inkey();
      ran.push_back(-1);
    }
  });
  trap_records(2);
  rt.key_on(1);
  rt.key_on(2);
  press(pc::scan::f1);
  rt.inkey();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, -1}));
  rt.inkey();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, -1, 1}));
}

TEST_F(Keys, StrasseStyleHoldAndReleaseRunsEachHandlerOnce) {
  for (int t = runtime::trap_up; t <= runtime::trap_down; ++t) {
    trap_records(t);
    rt.key_stop(t);
  }
  press(pc::scan::left);
  press(pc::scan::left);
  press(pc::scan::down);
  rt.busy_wait(10, pc::ticks_from_ms(1));
  for (int t = runtime::trap_up; t <= runtime::trap_down; ++t) rt.key_on(t);
  for (int t = runtime::trap_up; t <= runtime::trap_down; ++t) rt.key_stop(t);
  EXPECT_EQ(ran, (std::vector<int>{runtime::trap_left, runtime::trap_down}));
}

TEST_F(Keys, NumberPadDigitsAreNotCursorKeys) {
  trap_records(runtime::trap_up);
  rt.key_on(runtime::trap_up);
  press(pc::scan::up, '8');
  EXPECT_EQ(rt.inkey(), "8");
  EXPECT_TRUE(ran.empty());
}

// Fifteen keys typed ahead fill the BIOS buffer. A trapped key still reaches its trap,
// whether the trap is on (it runs) or stopped (it runs once switched on); the typed keys
// stay in their order, and only a further untrapped key is lost, with a beep.
TEST_F(Keys, AFullBufferLosesOnlyUntrappedKeys) {
  struct Case {
    int trap;
    bool stopped;
  };
  for (const Case c : {Case{10, false}, Case{9, true}, Case{runtime::trap_up, false},
                       Case{runtime::trap_down, true}}) {
    ran.clear();
    trap_records(c.trap);
    rt.key_on(c.trap);
    if (c.stopped) rt.key_stop(c.trap);
    for (int i = 0; i < pc::keyboard_buffer_keys; ++i)
      press(0x1E, static_cast<std::uint8_t>('a' + i));
    const std::uint64_t tones_before = machine().speaker().end_index();
    press(c.trap <= 10 ? static_cast<std::uint8_t>(pc::scan::f1 + c.trap - 1)
                       : (c.trap == runtime::trap_up ? pc::scan::up : pc::scan::down));
    EXPECT_EQ(machine().speaker().end_index(), tones_before) << "trap " << c.trap;
    press(0x2C, 'z');  // finds the buffer full
    EXPECT_EQ(machine().speaker().end_index(), tones_before + 1) << "trap " << c.trap;
    rt.statement();
    if (c.stopped) {
      EXPECT_TRUE(ran.empty()) << "trap " << c.trap;
      rt.key_on(c.trap);
    }
    EXPECT_EQ(ran, std::vector<int>{c.trap});
    std::string typed;
    for (std::string k = rt.inkey(); !k.empty(); k = rt.inkey()) typed += k;
    EXPECT_EQ(typed, "abcdefghijklmno") << "trap " << c.trap;
    rt.key_off(c.trap);
    machine().wait(pc::ticks_from_ms(200));  // the beep is over
  }
}

TEST_F(Keys, TrapNumbersAreChecked) {
  EXPECT_THROW(rt.key_on(0), runtime::Error);
  EXPECT_THROW(rt.key_on(15), runtime::Error);
}

}  // namespace
