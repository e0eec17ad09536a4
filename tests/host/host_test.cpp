#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frontends/halt.h"
#include "host/registry.h"
#include "host/session.h"

namespace {

TEST(Registry, LooksUpNamesWithoutCaseOrBlanks) {
  host::Registry r;
  r.add("spiele", [](pc::Machine&) {});
  EXPECT_EQ(r.lookup("  SPIELE "), "SPIELE");
  EXPECT_EQ(r.lookup("Spiele"), "SPIELE");
  EXPECT_FALSE(r.lookup("spiel"));
  EXPECT_FALSE(r.lookup(""));
}

// Each test program records its start; state is per start, as in a fresh program.
std::vector<std::string>& starts() {
  thread_local std::vector<std::string> log;
  return log;
}

TEST(Session, ProgramsReplaceEachOtherUntilTheEndToDos) {
  starts().clear();
  host::Registry r;
  r.add("a", [](pc::Machine& m) {
    starts().push_back("A");
    m.dos().exec("b");
  });
  r.add("b", [](pc::Machine& m) {
    starts().push_back("B");
    if (starts().size() < 4) m.dos().exec("A");
    m.dos().terminate();
  });
  pc::Machine m(pc::MachineConfig{});
  m.set_catalog(&r);
  host::run_session(m, r, "a", {});
  EXPECT_EQ(starts(), (std::vector<std::string>{"A", "B", "A", "B"}));
}

TEST(Session, AnUntrappedErrorShowsOneLineAndEndsToDos) {
  host::Registry r;
  r.add("boom", [](pc::Machine&) { throw pc::ProgramError("Datei nicht gefunden"); });
  pc::Machine m(pc::MachineConfig{});
  m.set_catalog(&r);
  host::run_session(m, r, "boom", {});
  std::string row;
  for (int c = 0; c < 20; ++c)
    row += static_cast<char>(m.memory().read(0xB800, static_cast<std::uint16_t>((80 + c) * 2)));
  EXPECT_EQ(row, "Datei nicht gefunden");
}

TEST(Session, HaltFromTheFrontendEndsTheRun) {
  host::Registry r;
  r.add("loop", [](pc::Machine& m) {
    for (;;) m.wait(1000);
  });
  struct Stop : pc::Driver {
    void on_time(pc::Machine& m) override {
      if (m.now() > pc::ticks_from_s(1)) throw frontends::Halt{7};
    }
    pc::Ticks on_idle(pc::Machine& m, pc::Ticks until) override {
      on_time(m);
      return until;
    }
  } stop;
  pc::Machine m(pc::MachineConfig{});
  m.set_driver(&stop);
  m.set_catalog(&r);
  try {
    host::run_session(m, r, "loop", {});
    FAIL();
  } catch (const frontends::Halt& h) {
    EXPECT_EQ(h.status, 7);
  }
}

// The text rows of the 80-column screen, trailing blanks cut.
std::vector<std::string> screen_rows(pc::Machine& m) {
  std::vector<std::string> rows;
  for (int r = 0; r < pc::text_rows; ++r) {
    std::string row;
    for (int c = 0; c < 80; ++c)
      row +=
          static_cast<char>(m.memory().read(0xB800, static_cast<std::uint16_t>((r * 80 + c) * 2)));
    rows.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
  }
  return rows;
}

void type(pc::Machine& m, const std::string& text) {
  for (char c : text) {
    m.press_key(0, static_cast<std::uint8_t>(c));
    m.release_key(0);
  }
}

TEST(DosPrompt, DirAndHilfeListTheProgramsOneLineEach) {
  host::Registry r;
  r.add("knusp", [](pc::Machine&) {});
  r.add("uhr", [](pc::Machine&) {});
  host::SessionOptions options;
  options.describe = [](std::string_view name) {
    return name == "KNUSP" ? std::string("Labyrinth") : std::string();
  };
  for (const char* command : {"dir", "hilfe", "HELP"}) {
    pc::Machine m(pc::MachineConfig{});
    type(m, std::string(command) + "\rexit\r");
    EXPECT_EQ(host::dos_prompt(m, r, options), "") << command;
    const auto rows = screen_rows(m);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "knusp           Labyrinth"), rows.end())
        << command;
    EXPECT_NE(std::find(rows.begin(), rows.end(), "uhr"), rows.end()) << command;
  }
}

TEST(DosPrompt, AnUnknownNameIsSaidAndANameStartsTheProgram) {
  host::Registry r;
  r.add("uhr", [](pc::Machine&) {});
  pc::Machine m(pc::MachineConfig{});
  type(m, "gibts\r Uhr \r");
  EXPECT_EQ(host::dos_prompt(m, r), "UHR");
  const auto rows = screen_rows(m);
  EXPECT_NE(std::find(rows.begin(), rows.end(),
                      "Befehl oder Dateiname nicht gefunden (dir zeigt die Programme)"),
            rows.end());
}

}  // namespace
