// The monkey's judgement: each kind of failure in a small program is found and named.

#include "tools/monkey/monkey.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>

#include "pc/control.h"

namespace {

void waits_for_keys(pc::Machine& m) {
  for (;;) {
    m.wait(pc::ticks_from_ms(10));
    m.keyboard_buffer().pop();
  }
}
void crashes_on_a_key(pc::Machine& m) {
  for (;;) {
    m.wait(pc::ticks_from_ms(10));
    if (m.keyboard_buffer().pop()) std::abort();
  }
}
void computes_forever(pc::Machine& m) {
  m.wait(pc::ticks_from_ms(10));
  volatile unsigned long n = 0;
  for (;;) n = n + 1;
}
void stops_with_an_error(pc::Machine& m) {
  m.wait(pc::ticks_from_s(2));
  throw pc::ProgramError("Syntaxfehler");
}
void writes_beside_the_pc(pc::Machine& m) {
  std::ofstream("NOTES.TXT") << "x";
  waits_for_keys(m);
}
void leaves_a_temporary_file(pc::Machine& m) {
  std::ofstream(m.disk().directory() / "KNUSPER.DAT.tmp-1") << "x";
  waits_for_keys(m);
}

// Shows every key it takes: a still screen only while nothing is typed.
void echoes_the_keys(pc::Machine& m) {
  std::uint16_t at = 0;
  for (;;) {
    m.wait(pc::ticks_from_ms(10));
    if (const auto key = m.keyboard_buffer().pop()) {
      m.poke(0xB800, at, key->ascii == 0 ? key->scan : key->ascii);
      at = static_cast<std::uint16_t>((at + 2) % 4000);
    }
  }
}

monkey::Outcome judge(host::Entry entry, pc::Ticks frozen_span = monkey::default_frozen_span) {
  host::Registry registry;
  registry.add("TEST", entry);
  monkey::Limits limits;
  limits.hang_seconds = 2;
  limits.frozen_span = frozen_span;
  return monkey::supervise(registry, monkey::Run{"TEST", 7, pc::ticks_from_s(30)}, limits);
}

TEST(Monkey, FindsEachKindOfFailure) {
  const struct {
    host::Entry entry;
    const char* finding;
  } cases[] = {
      {&crashes_on_a_key, "crash: signal"},
      {&computes_forever, "hang: no progress"},
      {&stops_with_an_error, "program error"},
      {&writes_beside_the_pc, "wrote outside the PC's directory: cwd/NOTES.TXT"},
      {&leaves_a_temporary_file, "left a temporary file"},
  };
  for (const auto& c : cases) {
    const monkey::Outcome out = judge(c.entry);
    EXPECT_FALSE(out.ok) << c.finding;
    EXPECT_NE(out.what.find(c.finding), std::string::npos) << out.what;
    std::error_code ec;
    std::filesystem::remove_all(out.kept, ec);
  }
}

// Keys keep coming and nothing on the screen or the speaker changes: frozen. A program that
// answers the keys is not, however long the run.
TEST(Monkey, FindsAProgramThatNoLongerReactsToKeys) {
  const monkey::Outcome frozen = judge(&waits_for_keys, pc::ticks_from_s(10));
  EXPECT_FALSE(frozen.ok);
  EXPECT_NE(frozen.what.find("frozen: neither the screen nor the speaker changed"),
            std::string::npos)
      << frozen.what;
  std::error_code ec;
  std::filesystem::remove_all(frozen.kept, ec);
  const monkey::Outcome alive = judge(&echoes_the_keys, pc::ticks_from_s(10));
  EXPECT_TRUE(alive.ok) << alive.what;
}

TEST(Monkey, APlayedSpanIsOkAndTheSameSeedPlaysTheSame) {
  const monkey::Outcome a = judge(&waits_for_keys);
  const monkey::Outcome b = judge(&waits_for_keys);
  EXPECT_TRUE(a.ok) << a.what;
  EXPECT_EQ(a.figures.emulated, pc::ticks_from_s(30));
  EXPECT_GT(a.figures.keys, 50u);
  EXPECT_EQ(a.figures.keys, b.figures.keys);
  EXPECT_EQ(a.figures.holds, b.figures.holds);
}

}  // namespace
