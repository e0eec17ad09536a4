#pragma once
// Virtual time of the emulated PC, counted in input ticks of the timer chip.

#include <cmath>
#include <cstdint>

namespace pc {

using Ticks = std::uint64_t;

inline constexpr std::uint32_t pit_input_hz = 1'193'182;
// The BIOS timer tick with the chip's default divisor of 65536: about 18.2 Hz.
inline constexpr std::uint32_t pit_default_divisor = 65'536;
inline constexpr double bios_tick_hz = static_cast<double>(pit_input_hz) / pit_default_divisor;
// BIOS ticks in a day (the count wraps to 0 at midnight).
inline constexpr std::uint32_t bios_ticks_per_day = 0x1800B0;

constexpr Ticks ticks_from_us(double us) {
  return static_cast<Ticks>(us * pit_input_hz / 1e6 + 0.5);
}
constexpr Ticks ticks_from_ms(double ms) {
  return ticks_from_us(ms * 1000.0);
}
constexpr Ticks ticks_from_s(double s) {
  return ticks_from_us(s * 1e6);
}
constexpr double ms_from_ticks(Ticks t) {
  return static_cast<double>(t) * 1000.0 / pit_input_hz;
}
// Durations given in BIOS ticks (1/18.2 s), fractions allowed.
constexpr Ticks ticks_from_bios_ticks(double n) {
  return static_cast<Ticks>(n * pit_default_divisor + 0.5);
}
// The BIOS tick count for a time of day in seconds, rounded up so that reading the time
// back gives the second that was set.
inline std::uint32_t bios_ticks_at(double seconds_of_day) {
  return static_cast<std::uint32_t>(std::ceil(seconds_of_day * bios_tick_hz)) % bios_ticks_per_day;
}

}  // namespace pc
