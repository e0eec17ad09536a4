/*
 * Carries key events from the frontend to the program in two stages. KeyboardController queues raw
 * events and shows them one at a time, bracketed by begin_service and end_service. KeyboardBuffer
 * then turns a scan code into a shift flag or a stored key. The buffer's head, tail and key words
 * live in emulated memory, so code that touches those addresses shares this state.
 */
#include "pc/keyboard.h"

namespace pc {

// Call only while irq_pending() is true, since front() on an empty deque is undefined. Until
// end_service() later events stay queued and raise no interrupt.
void KeyboardController::begin_service() {
  current_ = events_.front();
  events_.pop_front();
  in_service_ = true;
}

void KeyboardController::end_service() {
  in_service_ = false;
}

KeyboardBuffer::KeyboardBuffer(Memory& memory) : memory_(memory) {
  memory_.write16(linear(bios_data_segment, bda::kbd_head), bda::kbd_buffer_start);
  memory_.write16(linear(bios_data_segment, bda::kbd_tail), bda::kbd_buffer_start);
}

std::uint16_t KeyboardBuffer::head() const {
  return memory_.read16(linear(bios_data_segment, bda::kbd_head));
}
std::uint16_t KeyboardBuffer::tail() const {
  return memory_.read16(linear(bios_data_segment, bda::kbd_tail));
}

static std::uint16_t next_slot(std::uint16_t p) {
  p = static_cast<std::uint16_t>(p + 2);
  return p >= bda::kbd_buffer_end ? bda::kbd_buffer_start : p;
}

bool KeyboardBuffer::push(Key key) {
  const std::uint16_t t = tail();
  const std::uint16_t n = next_slot(t);
  // One slot stays free, because a tail that caught up with the head would read as an empty
  // buffer. A full buffer therefore refuses the new key and keeps the older ones.
  if (n == head()) return false;
  memory_.write16(linear(bios_data_segment, t), key.word());
  memory_.write16(linear(bios_data_segment, bda::kbd_tail), n);
  return true;
}

std::optional<Key> KeyboardBuffer::peek() const {
  const std::uint16_t h = head();
  if (h == tail()) return std::nullopt;
  const std::uint16_t w = memory_.read16(linear(bios_data_segment, h));
  // The low byte is the character and the high byte the scan code: 'a' with scan code 30 is stored
  // as 0x1E61.
  return Key{static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8)};
}

std::optional<Key> KeyboardBuffer::pop() {
  auto k = peek();
  if (k) memory_.write16(linear(bios_data_segment, bda::kbd_head), next_slot(head()));
  return k;
}

void KeyboardBuffer::clear() {
  memory_.write16(linear(bios_data_segment, bda::kbd_head), tail());
}

bool KeyboardBuffer::empty() const {
  return head() == tail();
}

bool KeyboardBuffer::handle_scan(std::uint8_t scan_code, std::uint8_t ascii) {
  const bool released = (scan_code & scan_release_bit) != 0;
  // 0xAA is 42 with the release bit set, so it clears the left shift flag that 0x2A set.
  const std::uint8_t code = scan_code & 0x7F;
  std::uint8_t flags = shift_flags();
  bool kept = true;
  auto hold = [&](std::uint8_t bit) {
    flags =
        released ? static_cast<std::uint8_t>(flags & ~bit) : static_cast<std::uint8_t>(flags | bit);
  };
  switch (code) {
    case scan::left_shift:
      hold(shift_left);
      break;
    case scan::right_shift:
      hold(shift_right);
      break;
    case scan::ctrl:
      hold(shift_ctrl);
      break;
    case scan::alt:
      hold(shift_alt);
      break;
    case scan::scroll_lock:
      // Lock keys flip on the press alone; acting on the release too would undo it.
      if (!released) flags ^= shift_scroll_lock;
      break;
    case scan::num_lock:
      if (!released) flags ^= shift_num_lock;
      break;
    case scan::caps_lock:
      if (!released) flags ^= shift_caps_lock;
      break;
    default:
      if (!released) kept = push(Key{ascii, code});
      break;
  }
  set_shift_flags(flags);
  return kept;
}

}  // namespace pc
