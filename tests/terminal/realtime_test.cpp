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
  std::vector<Clock::time_point> deadlines;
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

}  // namespace
