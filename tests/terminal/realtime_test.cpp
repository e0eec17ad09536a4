#include "frontends/realtime/realtime.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using realtime::Clock;

class FakeWaiter : public realtime::Waiter {
 public:
  bool wait_until(Clock::time_point deadline) override {
    deadlines.push_back(deadline);
    std::this_thread::sleep_until(deadline);
    return false;
  }
  pc::Ticks run_ahead_limit(Clock::time_point) const override { return limit; }
  std::vector<Clock::time_point> deadlines;
  pc::Ticks limit = 0;
};

TEST(Pacer, ConvertsBothWaysOverLongRuns) {
  const auto wall = Clock::now();
  const realtime::Pacer p(1000, wall);
  for (double s : {0.0, 0.001, 1.0, 3600.0 * 30}) {
    const auto t =
        wall + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
    const pc::Ticks v = p.virtual_at(t);
    EXPECT_NEAR(static_cast<double>(v), 1000 + s * pc::pit_input_hz, 2.0) << s;
    EXPECT_LT(std::chrono::abs(p.wall_at(v) - t), std::chrono::microseconds(2)) << s;
  }
}

TEST(Pacer, FarBehindTheClockJumps) {
  pc::Machine m{pc::MachineConfig{}};
  const realtime::Pacer p(0, Clock::now() - std::chrono::seconds(2));
  FakeWaiter w;
  p.keep_pace(m, w);
  EXPECT_GE(m.now(), pc::ticks_from_s(2));
  EXPECT_TRUE(w.deadlines.empty());
}

TEST(Pacer, AheadOfTheClockSleepsUntilItCatchesUp) {
  pc::Machine m{pc::MachineConfig{}};
  m.wait(pc::ticks_from_ms(30));
  const auto start = Clock::now();
  const realtime::Pacer p(0, start);
  FakeWaiter w;
  p.keep_pace(m, w);
  ASSERT_EQ(w.deadlines.size(), 1u);
  EXPECT_LT(std::chrono::abs(w.deadlines[0] - (start + std::chrono::milliseconds(30))),
            std::chrono::microseconds(5));
}

TEST(Pacer, IdleSleepsToTheWaitsEnd) {
  pc::Machine m{pc::MachineConfig{}};
  const auto start = Clock::now();
  const realtime::Pacer p(m.now(), start);
  FakeWaiter w;
  const pc::Ticks until = m.now() + pc::ticks_from_ms(20);
  EXPECT_EQ(p.idle(m, until, w), until);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(20));
  // Already late: no sleep at all.
  FakeWaiter w2;
  const realtime::Pacer late(0, start - std::chrono::seconds(1));
  EXPECT_EQ(late.idle(m, until, w2), until);
  EXPECT_TRUE(w2.deadlines.empty());
}

// A program that waits in short slices runs ahead to the frontend's next due event without
// sleeping, then sleeps until the wall clock reaches that event, not past each slice.
TEST(Pacer, IdleRunsAheadToTheLimitThenSleepsToIt) {
  pc::Machine m{pc::MachineConfig{}};
  const auto start = Clock::now();
  const realtime::Pacer p(m.now(), start);
  FakeWaiter w;
  w.limit = pc::ticks_from_ms(100);
  EXPECT_EQ(p.idle(m, pc::ticks_from_ms(55), w), pc::ticks_from_ms(55));
  EXPECT_TRUE(w.deadlines.empty());
  w.limit = pc::ticks_from_ms(30);
  EXPECT_EQ(p.idle(m, pc::ticks_from_ms(55), w), pc::ticks_from_ms(55));
  ASSERT_GE(w.deadlines.size(), 1u);
  EXPECT_LT(std::chrono::abs(w.deadlines[0] - p.wall_at(w.limit)), std::chrono::microseconds(5));
}

TEST(Pacer, WorkWithinTheLimitGoesOnWithoutSleeping) {
  pc::Machine m{pc::MachineConfig{}};
  m.wait(pc::ticks_from_ms(30));
  const realtime::Pacer p(0, Clock::now());
  FakeWaiter w;
  w.limit = pc::ticks_from_ms(40);
  p.keep_pace(m, w);
  EXPECT_TRUE(w.deadlines.empty());
}

// A change made ahead of the wall clock is shown when the clock gets there; one that answers
// input at once.
TEST(ChangeTiming, AChangeAheadWaitsForTheClockUnlessItAnswersInput) {
  pc::Machine m{pc::MachineConfig{}};
  const auto start = Clock::now();
  const realtime::Pacer p(0, start);
  realtime::ChangeTiming changes;
  changes.note(m);  // the screen as it was at the start
  changes.shown();
  changes.note(m);
  EXPECT_FALSE(changes.waiting());
  m.wait(pc::ticks_from_ms(100));
  m.memory().write(0xB800, 0, 'A');
  changes.note(m);
  m.memory().write(0xB800, 2, 'B');  // later changes keep the first one's time
  m.wait(pc::ticks_from_ms(50));
  changes.note(m);
  ASSERT_TRUE(changes.waiting());
  EXPECT_LT(std::chrono::abs(changes.due(p, start) - p.wall_at(pc::ticks_from_ms(100))),
            std::chrono::microseconds(5));
  changes.input();
  EXPECT_EQ(changes.due(p, start), start);
  changes.shown();
  EXPECT_FALSE(changes.waiting());
}

}  // namespace
