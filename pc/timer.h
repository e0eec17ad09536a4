#pragma once
// The programmable interval timer (8253): channel 0 drives interrupt 8, channel 2 the speaker.

#include <array>
#include <cstdint>

#include "pc/time.h"

namespace pc {

inline constexpr std::uint16_t port_timer_channel0 = 0x40;
inline constexpr std::uint16_t port_timer_channel2 = 0x42;
inline constexpr std::uint16_t port_timer_control = 0x43;

class Timer {
 public:
  // Divisor 0 stands for 65536, as on the chip.
  std::uint32_t divisor(int channel) const { return channels_[channel_index(channel)].divisor; }
  Ticks period(int channel) const { return divisor(channel); }
  Ticks reload_time(int channel) const { return channels_[channel_index(channel)].loaded_at; }

  void write_control(std::uint8_t value, Ticks now);
  // Returns true when the write completed a new divisor.
  bool write_data(int channel, std::uint8_t value, Ticks now);
  std::uint8_t read_data(int channel, Ticks now);

  // Sets a channel's divisor directly (the BIOS and the runtime use this).
  void load(int channel, std::uint32_t divisor, Ticks now);
  std::uint16_t count(int channel, Ticks now) const;

 private:
  struct Channel {
    std::uint32_t divisor = pit_default_divisor;
    Ticks loaded_at = 0;
    int access = 3;  // 1 low byte, 2 high byte, 3 low then high
    bool expect_high = false;
    std::uint8_t low = 0;
    bool latched = false;
    std::uint16_t latch = 0;
    bool latch_high_next = false;
  };
  static std::size_t channel_index(int channel) {
    return channel == 2 ? 2 : (channel == 1 ? 1 : 0);
  }
  std::array<Channel, 3> channels_{};
};

}  // namespace pc
