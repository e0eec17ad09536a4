#pragma once
// Real-time pacing for the frontends with a screen: virtual time follows the wall clock.
// A program that runs ahead sleeps (the frontend draws and reads keys meanwhile); one that
// falls far behind has the clock jump forward instead of racing to catch up.

#include <chrono>

#include "pc/machine.h"

namespace realtime {

using Clock = std::chrono::steady_clock;

// How far the program may run ahead of the wall clock before it sleeps.
inline constexpr pc::Ticks ahead_slack = pc::ticks_from_ms(2);
// How far it may fall behind before the clock jumps.
inline constexpr pc::Ticks skip_behind = pc::ticks_from_ms(250);

// The frontend's part of a wait.
class Waiter {
 public:
  virtual ~Waiter() = default;
  // Sleeps until `deadline` or until input has been handed to the PC, drawing and playing
  // meanwhile; never spins. Returns true when input arrived.
  virtual bool wait_until(Clock::time_point deadline) = 0;
};

// Converts between virtual time and the wall clock.
class Pacer {
 public:
  Pacer(pc::Ticks virtual_now, Clock::time_point wall_now) { resume(virtual_now, wall_now); }

  pc::Ticks virtual_at(Clock::time_point wall) const;
  Clock::time_point wall_at(pc::Ticks virtual_time) const;

  // The program has worked up to m.now(): sleeps while it is ahead, moves the clock
  // forward when it is far behind.
  void keep_pace(pc::Machine& m, Waiter& waiter) const;
  // The program waits until `until`: sleeps until the wall clock gets there or input
  // arrives. Returns how far virtual time may go (between m.now() and `until`).
  pc::Ticks idle(const pc::Machine& m, pc::Ticks until, Waiter& waiter) const;

  // From now on virtual time `virtual_now` is wall time `wall_now` (the start, the end of
  // a pause).
  void resume(pc::Ticks virtual_now, Clock::time_point wall_now) {
    virtual_anchor_ = virtual_now;
    wall_anchor_ = wall_now;
  }

 private:
  pc::Ticks virtual_anchor_ = 0;
  Clock::time_point wall_anchor_;
};

}  // namespace realtime
