#include "pc/timer.h"

namespace pc {

void Timer::write_control(std::uint8_t value, Ticks now) {
  const int channel = value >> 6;
  if (channel == 3) return;  // read-back is not on the 8253
  Channel& ch = channels_[channel_index(channel)];
  const int access = (value >> 4) & 3;
  if (access == 0) {  // counter latch
    ch.latch = count(channel, now);
    ch.latched = true;
    ch.latch_high_next = false;
    return;
  }
  ch.access = access;
  ch.expect_high = false;
}

bool Timer::write_data(int channel, std::uint8_t value, Ticks now) {
  Channel& ch = channels_[channel_index(channel)];
  switch (ch.access) {
    case 1:
      load(channel, value, now);
      return true;
    case 2:
      load(channel, static_cast<std::uint32_t>(value) << 8, now);
      return true;
    default:
      if (!ch.expect_high) {
        ch.low = value;
        ch.expect_high = true;
        return false;
      }
      ch.expect_high = false;
      load(channel, ch.low | (static_cast<std::uint32_t>(value) << 8), now);
      return true;
  }
}

std::uint8_t Timer::read_data(int channel, Ticks now) {
  Channel& ch = channels_[channel_index(channel)];
  const std::uint16_t value = ch.latched ? ch.latch : count(channel, now);
  if (ch.access == 1) {
    ch.latched = false;
    return static_cast<std::uint8_t>(value);
  }
  if (ch.access == 2) {
    ch.latched = false;
    return static_cast<std::uint8_t>(value >> 8);
  }
  if (!ch.latch_high_next) {
    ch.latch_high_next = true;
    return static_cast<std::uint8_t>(value);
  }
  ch.latch_high_next = false;
  ch.latched = false;
  return static_cast<std::uint8_t>(value >> 8);
}

void Timer::load(int channel, std::uint32_t divisor, Ticks now) {
  Channel& ch = channels_[channel_index(channel)];
  ch.divisor = divisor == 0 ? pit_default_divisor : divisor;
  ch.loaded_at = now;
}

std::uint16_t Timer::count(int channel, Ticks now) const {
  const Channel& ch = channels_[channel_index(channel)];
  const Ticks elapsed = (now - ch.loaded_at) % ch.divisor;
  return static_cast<std::uint16_t>(ch.divisor - elapsed);
}

}  // namespace pc
