// A session recorded at the PC's key seam replays exactly under the headless runner, even
// when the keys came from a frontend that ran in real time.

#include "frontends/script/record.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "frontends/halt.h"
#include "frontends/headless/headless.h"
#include "frontends/script/control.h"
#include "frontends/script/script.h"
#include "pc/machine.h"

namespace {

namespace fs = std::filesystem;

constexpr pc::Ticks session_length = pc::ticks_from_s(20);

// Waits for keys as the runtime does (a statement, a look into the buffer, a slice of
// waiting that a key ends early) with bursts of busy work between, and notes each key
// with the moment and the time of day it was taken.
void key_taker(pc::Machine& m, std::vector<std::string>& log) {
  while (m.now() < session_length) {
    m.charge(pc::ticks_from_us(50));
    if (const auto key = m.keyboard_buffer().pop()) {
      log.push_back(std::to_string(m.now()) + " " + std::to_string(key->ascii) + " " +
                    std::to_string(m.bios_tick_count()));
      for (int i = 0; i < 30; ++i) m.charge(pc::ticks_from_us(100));
    }
    m.idle(m.now() + pc::ticks_from_ms(55));
  }
}

// Stands in for the window: keys arrive while the program waits (that wait then ends at
// a moment of the wall clock) or while it works, and now and then the clock jumps.
class RealTimeLike : public pc::Driver {
 public:
  explicit RealTimeLike(unsigned seed) : rng_(seed) {}
  void on_time(pc::Machine& m) override {
    const auto r = rng_() % 100;
    if (r < 3) type(m);
    if (r == 50) m.skip(pc::ticks_from_ms(300));
  }
  pc::Ticks on_idle(pc::Machine& m, pc::Ticks until) override {
    switch (rng_() % 4) {
      case 0:  // a key at the start of the wait
        type(m);
        return m.now();
      case 1:  // a key during it
        type(m);
        return m.now() + (until - m.now()) * (rng_() % 1000) / 1000;
      default:
        return until;
    }
  }

 private:
  void type(pc::Machine& m) {
    if (held_) {
      m.release_key(held_);
      held_ = 0;
      return;
    }
    const auto letter = static_cast<std::uint8_t>('a' + rng_() % 26);
    held_ = static_cast<std::uint8_t>(0x10 + letter % 16);
    m.press_key(held_, letter);
  }
  std::mt19937 rng_;
  std::uint8_t held_ = 0;
};

TEST(Record, ARealTimeSessionReplaysExactly) {
  const fs::path file =
      fs::temp_directory_path() / ("farnglocke_record_" + std::to_string(::getpid()) + ".script");
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
    std::vector<std::string> original, replayed;
    {
      pc::MachineConfig config;
      config.start_seconds_of_day = 12 * 3600 + 34 * 60 + 56.789;
      pc::Machine m(config);
      RealTimeLike frontend(seed);
      script::Recorder recorder(file, {"KEYTAKER", config.start_seconds_of_day, false});
      m.set_driver(&frontend);
      m.set_input_watcher(&recorder);
      key_taker(m, original);
      m.set_input_watcher(nullptr);
      ASSERT_TRUE(recorder.finish(m.now()));
    }
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const auto commands = script::parse(text.str());
    const auto start = script::start_line(commands);
    ASSERT_TRUE(start && start->seconds_of_day);
    pc::MachineConfig config;
    config.start_seconds_of_day = *start->seconds_of_day;
    pc::Machine m(config);
    std::ostringstream readings;
    script::Runner runner(commands, readings);
    headless::Driver driver(runner);
    m.set_driver(&driver);
    try {
      key_taker(m, replayed);
    } catch (const frontends::Halt& halt) {
      EXPECT_EQ(halt.status, 0);
    }
    m.set_driver(nullptr);
    EXPECT_GT(original.size(), 20u) << seed;
    EXPECT_EQ(replayed, original) << seed;
  }
  fs::remove(file);
}

// Replays as the window and the terminal do: the script's deadline bounds each wait, and
// a wait is never ended at a moment of the script's choosing.
class DeadlineOnly : public pc::Driver {
 public:
  explicit DeadlineOnly(script::Runner& runner) : runner_(runner) {}
  void on_time(pc::Machine& m) override { runner_.step(m); }
  pc::Ticks on_idle(pc::Machine& m, pc::Ticks until) override {
    if (++idles_ > max_idles) throw frontends::Halt{99};  // stuck: time no longer moves
    if (runner_.step(m)) return m.now();
    return std::clamp(runner_.deadline(m), m.now(), until);
  }

 private:
  static constexpr int max_idles = 1'000'000;
  script::Runner& runner_;
  int idles_ = 0;
};

TEST(Record, AReplayInARealTimeFrontendGoesOn) {
  pc::Machine m(pc::MachineConfig{});
  std::ostringstream readings;
  script::Runner runner(script::parse("wake 10ms\nhold 0x1e 0x61\nwake 1s\nrelease 0x1e\n"
                                      "at 2s\nprogram\n"),
                        readings);
  DeadlineOnly frontend(runner);
  m.set_driver(&frontend);
  m.set_program("KEYTAKER");
  int status = -1;
  try {
    m.wait(pc::ticks_from_s(5));  // a wait that only time ends
  } catch (const frontends::Halt& halt) {
    status = halt.status;
  }
  m.set_driver(nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(readings.str(), "KEYTAKER\n");
}

TEST(Record, TimesAndStartLinesReadBackExactly) {
  for (pc::Ticks t : {pc::Ticks{0}, pc::Ticks{1}, pc::Ticks{1193181}, pc::Ticks{987654321},
                      pc::ticks_from_s(3600) + 7})
    EXPECT_EQ(script::parse_time(script::exact_time(t), 1), t) << t;
  for (double s : {0.0, 0.03, 45296.789, 86399.99}) {
    const auto line = script::format_start_line({"KNUSP", s, true});
    const auto back = script::start_line(script::parse(line));
    ASSERT_TRUE(back) << line;
    EXPECT_EQ(back->program, "KNUSP");
    EXPECT_EQ(back->mono, true);
    EXPECT_EQ(static_cast<std::uint32_t>(*back->seconds_of_day * pc::bios_tick_hz),
              static_cast<std::uint32_t>(s * pc::bios_tick_hz))
        << line;
  }
}

TEST(Control, JsonStringsAreEscaped) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"Grüße ☻", "\"Grüße ☻\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\\b", "\"a\\\\b\""},
      {"\x01\t\n\x7f", "\"\\u0001\\t\\n\\u007f\""},
      {"bad \xff\xc3", "\"bad \xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const auto& c : cases) EXPECT_EQ(script::json_string(c.in), c.out) << c.in;
}

}  // namespace
