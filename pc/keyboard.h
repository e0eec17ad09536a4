#pragma once
// The keyboard controller (port 60h, interrupt request 1) and the BIOS keyboard buffer.

#include <cstdint>
#include <deque>
#include <optional>

#include "pc/memory.h"
#include "pc/time.h"

namespace pc {

inline constexpr std::uint16_t port_keyboard_data = 0x60;
inline constexpr std::uint8_t scan_release_bit = 0x80;
inline constexpr int keyboard_buffer_keys = 15;
// The BIOS's beep for a key that finds the buffer full.
inline constexpr double buffer_full_beep_hz = 2'000.0;
inline constexpr Ticks buffer_full_beep_length = ticks_from_ms(80);

// Scan codes of the keys the programs name.
namespace scan {
inline constexpr std::uint8_t esc = 1;
inline constexpr std::uint8_t backspace = 14;
inline constexpr std::uint8_t tab = 15;
inline constexpr std::uint8_t enter = 28;
inline constexpr std::uint8_t ctrl = 29;
inline constexpr std::uint8_t left_shift = 42;
inline constexpr std::uint8_t right_shift = 54;
inline constexpr std::uint8_t alt = 56;
inline constexpr std::uint8_t space = 57;
inline constexpr std::uint8_t caps_lock = 58;
inline constexpr std::uint8_t f1 = 59;  // F1-F10 are 59-68
inline constexpr std::uint8_t f10 = 68;
inline constexpr std::uint8_t num_lock = 69;
inline constexpr std::uint8_t scroll_lock = 70;
inline constexpr std::uint8_t home = 71;
inline constexpr std::uint8_t up = 72;
inline constexpr std::uint8_t page_up = 73;
inline constexpr std::uint8_t left = 75;
inline constexpr std::uint8_t right = 77;
inline constexpr std::uint8_t end = 79;
inline constexpr std::uint8_t down = 80;
inline constexpr std::uint8_t page_down = 81;
inline constexpr std::uint8_t ins = 82;
inline constexpr std::uint8_t del = 83;
inline constexpr std::uint8_t c = 46;
}  // namespace scan

// Shift flags at 0:0417.
inline constexpr std::uint8_t shift_right = 0x01;
inline constexpr std::uint8_t shift_left = 0x02;
inline constexpr std::uint8_t shift_ctrl = 0x04;
inline constexpr std::uint8_t shift_alt = 0x08;
inline constexpr std::uint8_t shift_scroll_lock = 0x10;
inline constexpr std::uint8_t shift_num_lock = 0x20;
inline constexpr std::uint8_t shift_caps_lock = 0x40;

// A BIOS key: the character (0 for cursor, function and editing keys) and the scan code.
struct Key {
  std::uint8_t ascii = 0;
  std::uint8_t scan = 0;
  std::uint16_t word() const { return static_cast<std::uint16_t>(ascii | (scan << 8)); }
};

class KeyboardController {
 public:
  // From the frontend. `ascii` is the character the key types on the host's layout
  // (code page 437), 0 for keys that type none.
  void press(std::uint8_t scan_code, std::uint8_t ascii) {
    events_.push_back(Key{ascii, scan_code});
  }
  void release(std::uint8_t scan_code) {
    events_.push_back(Key{0, static_cast<std::uint8_t>(scan_code | scan_release_bit)});
  }

  bool irq_pending() const { return !events_.empty() && !in_service_; }
  // Makes the oldest event the one port 60h shows; called before interrupt 9 runs.
  void begin_service();
  void end_service();
  std::uint8_t data() const { return current_.scan; }  // port 60h
  std::uint8_t current_ascii() const { return current_.ascii; }
  bool idle() const { return events_.empty(); }

 private:
  std::deque<Key> events_;
  Key current_;
  bool in_service_ = false;
};

// The keyboard part of the BIOS: the 15-key buffer in the BIOS data area.
class KeyboardBuffer {
 public:
  explicit KeyboardBuffer(Memory& memory);
  bool push(Key key);  // false when full
  std::optional<Key> peek() const;
  std::optional<Key> pop();
  void clear();
  bool empty() const;
  std::uint8_t shift_flags() const { return memory_.read(bios_data_segment, bda::shift_flags); }
  void set_shift_flags(std::uint8_t flags) {
    memory_.write(bios_data_segment, bda::shift_flags, flags);
  }

  // The BIOS's interrupt 9 work for one scan code from port 60h. False when the key found
  // the buffer full and was lost.
  bool handle_scan(std::uint8_t scan_code, std::uint8_t ascii);

 private:
  std::uint16_t head() const;
  std::uint16_t tail() const;
  Memory& memory_;
};

}  // namespace pc
