#include "frontends/realtime/realtime.h"

#include <algorithm>

namespace realtime {

namespace {

constexpr std::int64_t ns_per_s = 1'000'000'000;

// Whole seconds and the rest apart, so that long runs never overflow.
std::int64_t ticks_from_ns(std::int64_t ns) {
  return ns / ns_per_s * pc::pit_input_hz + ns % ns_per_s * pc::pit_input_hz / ns_per_s;
}
std::int64_t ns_from_ticks(std::int64_t ticks) {
  return ticks / pc::pit_input_hz * ns_per_s +
         ticks % pc::pit_input_hz * ns_per_s / pc::pit_input_hz;
}

}  // namespace

pc::Ticks Pacer::virtual_at(Clock::time_point wall) const {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wall - wall_anchor_).count();
  const std::int64_t v = static_cast<std::int64_t>(virtual_anchor_) + ticks_from_ns(ns);
  return static_cast<pc::Ticks>(std::max<std::int64_t>(v, 0));
}

Clock::time_point Pacer::wall_at(pc::Ticks virtual_time) const {
  const std::int64_t d =
      static_cast<std::int64_t>(virtual_time) - static_cast<std::int64_t>(virtual_anchor_);
  return wall_anchor_ +
         std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(ns_from_ticks(d)));
}

void Pacer::keep_pace(pc::Machine& m, Waiter& waiter) const {
  const auto wall = Clock::now();
  const pc::Ticks target = virtual_at(wall);
  if (m.now() > std::max(target + ahead_slack, waiter.run_ahead_limit(wall))) {
    // Input during the sleep lets the program go on at once; the next call sleeps again.
    waiter.wait_until(wall_at(m.now()));
  } else if (target > m.now() + skip_behind) {
    m.skip(target - m.now());
  }
}

pc::Ticks Pacer::idle(const pc::Machine& m, pc::Ticks until, Waiter& waiter) const {
  for (;;) {
    const auto wall = Clock::now();
    const pc::Ticks target = virtual_at(wall);
    if (target >= until) return until;
    const pc::Ticks limit = waiter.run_ahead_limit(wall);
    if (until <= limit) return until;
    // The limit moves on when the wall clock reaches it (the frontend's due event).
    Clock::time_point deadline = wall_at(until);
    if (limit > target) deadline = std::min(deadline, wall_at(limit));
    if (waiter.wait_until(deadline)) return std::clamp(virtual_at(Clock::now()), m.now(), until);
  }
}

}  // namespace realtime
