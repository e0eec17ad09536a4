// Program start and end, random numbers, the clock, bytes in memory, busy waits, errors.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "fixture.h"
#include "runtime/errors.h"

namespace {

using runtime_test::Text;

class Catalog : public pc::ProgramCatalog {
 public:
  std::optional<std::string> lookup(std::string_view name) const override {
    std::string n;
    for (char c : name)
      if (c != ' ') n += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (n == "SPIELE" || n == "KNUSP") return n;
    return std::nullopt;
  }
};

class Services : public Text {
 protected:
  Services() { machine().set_catalog(&catalog); }
  Catalog catalog;
};

TEST_F(Services, RunStartsARegisteredProgramByName) {
  try {
    rt.run("spiele");
    FAIL();
  } catch (const pc::StartProgram& s) {
    EXPECT_EQ(s.name, "SPIELE");
  }
}

TEST_F(Services, RunOfAnUnknownNameIsATrappableError) {
  EXPECT_FALSE(rt.attempt([&] { rt.run("fehlt"); }));
  ASSERT_TRUE(rt.last_error());
  EXPECT_EQ(rt.last_error()->code(), runtime::ErrorCode::no_such_program);
  EXPECT_FALSE(rt.attempt([&] { rt.run(""); }));
}

TEST_F(Services, RestartStartsTheRunningProgramAgain) {
  machine().set_program("KNUSP");
  EXPECT_THROW(rt.restart(), pc::StartProgram);
  EXPECT_THROW(rt.end(), pc::EndToDos);
}

TEST_F(Services, RandomNumbersRepeatAfterEveryStartAndStayBelowOne) {
  std::vector<float> first;
  for (int i = 0; i < 1000; ++i) first.push_back(rt.rnd());
  runtime::Runtime again(machine());
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(again.rnd(), first[static_cast<std::size_t>(i)]);
    ASSERT_GE(first[static_cast<std::size_t>(i)], 0.0f);
    ASSERT_LT(first[static_cast<std::size_t>(i)], 1.0f);
  }
  EXPECT_GT(std::set<float>(first.begin(), first.end()).size(), 990u);
  double sum = 0;
  for (float f : first) sum += f;
  EXPECT_NEAR(sum / 1000, 0.5, 0.05);
}

TEST_F(Services, ASeedGivesItsOwnSequence) {
  rt.randomize(12345);
  const float a = rt.rnd();
  rt.randomize(12346);
  const float b = rt.rnd();
  rt.randomize(12345);
  EXPECT_EQ(rt.rnd(), a);
  EXPECT_NE(a, b);
}

TEST_F(Services, TheClockReadsAndSets) {
  rt.set_time("13:45:10");
  EXPECT_EQ(rt.time_string(), "13:45:10");
  EXPECT_EQ(rt.seconds_of_day(), 13 * 3600 + 45 * 60 + 10);
  rt.busy_wait(2000, pc::ticks_from_ms(1));
  EXPECT_EQ(rt.time_string(), "13:45:12");
  rt.set_time("7");
  EXPECT_EQ(rt.time_string(), "07:00:00");
  for (const char* bad : {"24:00:00", "12:60", "ab", "12:30:00:00", ""})
    EXPECT_THROW(rt.set_time(bad), runtime::Error) << bad;
}

TEST_F(Services, BusyWaitsLetTimePassIdly) {
  const pc::Ticks before = machine().now();
  rt.busy_wait(500, pc::ticks_from_ms(1));
  EXPECT_NEAR(pc::ms_from_ticks(machine().now() - before), 500.0, 1.0);
  rt.busy_wait(-5, pc::ticks_from_ms(1));
}

TEST_F(Services, PeekAndPokeReachMemory) {
  EXPECT_EQ(rt.peek(0, 0x410) & 0x30, 0x20);  // colour adapter, 80 columns
  rt.poke(0xB800, 0, 'Q');
  rt.poke(0xB800, 1, 0x1F);
  EXPECT_EQ(rt.screen_char(1, 1), 'Q');
  EXPECT_EQ(rt.screen_attr(1, 1), 0x1F);
  EXPECT_THROW(rt.poke(0xB800, 0, 256), runtime::Error);
}

TEST_F(Services, EachServiceCostsALittleTime) {
  const pc::Ticks before = machine().now();
  rt.cls();
  EXPECT_GE(machine().now() - before, runtime::statement_cost);
}

TEST(Errors, CarryNumberTextAndStatement) {
  const runtime::Error e(runtime::ErrorCode::file_not_found, "open");
  EXPECT_EQ(e.number(), 53);
  EXPECT_EQ(e.statement(), "open");
  EXPECT_EQ(std::string(e.what()), "Datei nicht gefunden (Fehler 53 in open)");
  EXPECT_EQ(runtime::error_text(runtime::ErrorCode::disk_not_ready), "Laufwerk nicht bereit");
}

}  // namespace
