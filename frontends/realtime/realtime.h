#pragma once
// Real-time pacing for the frontends with a screen: virtual time follows the wall clock.
// A program that runs ahead sleeps (the frontend draws and reads keys meanwhile); one that
// falls far behind has the clock jump forward instead of racing to catch up.

#include <algorithm>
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
  // How far the program may run ahead at wall time `wall` (virtual time) without sleeping:
  // up to the frontend's next due event (a frame to show, a blink step), so that a program
  // that polls or waits in short slices wakes the frontend only for those. The pacer never
  // holds it closer to the wall clock than ahead_slack; 0 asks for just that.
  virtual pc::Ticks run_ahead_limit(Clock::time_point wall) const {
    (void)wall;
    return 0;
  }
};

// Converts between virtual time and the wall clock.
class Pacer {
 public:
  Pacer(pc::Ticks virtual_now, Clock::time_point wall_now) { resume(virtual_now, wall_now); }

  pc::Ticks virtual_at(Clock::time_point wall) const;
  Clock::time_point wall_at(pc::Ticks virtual_time) const;

  // The program has worked up to m.now(): sleeps while it is past the waiter's run-ahead
  // limit, moves the clock forward when it is far behind.
  void keep_pace(pc::Machine& m, Waiter& waiter) const;
  // The program waits until `until`: returns at once when that is within the run-ahead
  // limit, else sleeps until the wall clock gets there (or the limit passes it) or input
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

// When to show a change of the display: a change the program made ahead of the wall clock
// is shown when the wall clock gets there, unless it answers input, which is shown at once.
class ChangeTiming {
 public:
  // The program has worked up to m.now(); a new change of its display counts from there.
  void note(const pc::Machine& m) {
    const std::uint64_t generation = m.video().generation();
    if (generation == noted_generation_) return;
    noted_generation_ = generation;
    if (!waiting_) changed_at_ = m.now();
    waiting_ = true;
  }
  // Input was handed to the PC.
  void input() { answer_ = true; }
  // The program waits with nothing changed and no key left: there is nothing to answer.
  void waits(pc::Machine& m) {
    note(m);
    if (!waiting_ && m.keyboard_buffer().empty()) answer_ = false;
  }
  // The display as it is now has been shown.
  void shown() { waiting_ = answer_ = false; }
  bool waiting() const { return waiting_; }
  // From when on the waiting change may be shown.
  Clock::time_point due(const Pacer& pacer, Clock::time_point wall) const {
    return waiting_ && !answer_ ? std::max(wall, pacer.wall_at(changed_at_)) : wall;
  }

 private:
  std::uint64_t noted_generation_ = 0;
  bool waiting_ = false;
  bool answer_ = false;
  pc::Ticks changed_at_ = 0;
};

}  // namespace realtime
