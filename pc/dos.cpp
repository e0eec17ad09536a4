/*
 * Serves the programs' console, clock and program control calls on top of the Machine. Calls other
 * than terminate charge virtual time before they act, and that charge may run interrupts and let
 * the frontend in, so keys can arrive in the middle of a call. A program is ended or replaced by
 * throwing EndToDos or StartProgram, so code in between must let these pass.
 */
#include "pc/dos.h"

#include <cmath>

#include "pc/machine.h"

namespace pc {

void Dos::charge() {
  m_.charge(dos_call_cost);
}

// Looks at the oldest key only: a Ctrl-C behind other keys waits until they are read. It is popped
// before terminate() throws, so it does not stay in the buffer.
void Dos::check_break() {
  auto key = m_.keyboard_buffer().peek();
  if (key && key->ascii == ctrl_c) {
    m_.keyboard_buffer().pop();
    write_string("^C\r\n");
    terminate();
  }
}

void Dos::write_char(std::uint8_t ch) {
  charge();
  m_.video_bios().teletype(ch, m_.video().shown_page());
  check_break();
}

void Dos::write_string(std::string_view text) {
  charge();
  for (char ch : text)
    m_.video_bios().teletype(static_cast<std::uint8_t>(ch), m_.video().shown_page());
}

std::uint8_t Dos::read_char_raw() {
  charge();
  if (pending_scan_ != 0) {
    const std::uint8_t scan = pending_scan_;
    pending_scan_ = 0;
    return scan;
  }
  for (;;) {
    if (auto key = m_.keyboard_buffer().pop()) {
      // F1 has character 0 and scan code 59: this call returns 0 and the next one 59, before any
      // newer key.
      if (key->ascii == 0) pending_scan_ = key->scan;
      return key->ascii;
    }
    // idle() returns early on input, so 55 ms only limits how long one look lasts.
    m_.idle(m_.now() + ticks_from_ms(55));
  }
}

std::uint8_t Dos::read_char() {
  const std::uint8_t ch = read_char_raw();
  if (ch == ctrl_c) {
    write_string("^C\r\n");
    terminate();
  }
  return ch;
}

std::uint8_t Dos::read_char_echo() {
  const std::uint8_t ch = read_char();
  m_.video_bios().teletype(ch, m_.video().shown_page());
  return ch;
}

bool Dos::input_ready() {
  charge();
  check_break();
  return pending_scan_ != 0 || !m_.keyboard_buffer().empty();
}

TimeOfDay Dos::time() {
  charge();
  // Programs poll the clock far more often than it ticks: work it out once per tick.
  const std::uint32_t count = m_.bios_tick_count();
  if (count == time_count_) return time_;
  time_count_ = count;
  const double seconds = count / bios_tick_hz;
  const auto centis = static_cast<long>(seconds * 100.0);
  TimeOfDay t;
  // 13:45:30.25 is 4953025 hundredths, which splits into 25, 30, 45 and 13.
  t.hundredths = static_cast<int>(centis % 100);
  t.seconds = static_cast<int>((centis / 100) % 60);
  t.minutes = static_cast<int>((centis / 6000) % 60);
  t.hours = static_cast<int>((centis / 360000) % 24);
  time_ = t;
  return t;
}

void Dos::set_time(const TimeOfDay& t) {
  charge();
  const double seconds = t.hours * 3600.0 + t.minutes * 60.0 + t.seconds + t.hundredths / 100.0;
  m_.set_bios_tick_count(bios_ticks_at(seconds));
}

void Dos::terminate() {
  throw EndToDos{};
}

bool Dos::exec(std::string_view name) {
  charge();
  if (!m_.catalog()) return false;
  auto found = m_.catalog()->lookup(name);
  if (!found) return false;
  m_.wait(ticks_from_ms(program_load_ms));
  throw StartProgram{*found};
}

}  // namespace pc
