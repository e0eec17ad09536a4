/*
 * Runs the virtual clock and ties the devices to it. charge() adds time and, once next_event_ is
 * reached, enters service(), which delivers keyboard and timer interrupts and gives the driver its
 * turn; idle() lets time jump instead. Whatever changes when something is due must go through
 * set_next_event or update_next_event, or charge() will pass it by. Handlers run on the caller's
 * stack, one at a time, with in_interrupt_ set.
 */
#include "pc/machine.h"

#include <algorithm>
#include <cmath>

namespace pc {

namespace {

// Sets a flag for the lifetime of a scope (an interrupt handler running).
class FlagGuard {
 public:
  explicit FlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
  // Runs also when a handler leaves by an exception, as Dos::terminate() makes it do; a flag left
  // set would stop deliver_interrupts() for good.
  ~FlagGuard() { flag_ = false; }
  FlagGuard(const FlagGuard&) = delete;
  FlagGuard& operator=(const FlagGuard&) = delete;

 private:
  bool& flag_;
};

}  // namespace

// memory_ is declared, and so built, before the members that take a reference to it;
// KeyboardBuffer already writes to it in its constructor.
Machine::Machine(const MachineConfig& config)
    : video_(memory_, config.adapter),
      keyboard_buffer_(memory_),
      disk_(config.directory, config.files),
      character_rom_(config.character_rom),
      video_bios_(*this),
      dos_(*this),
      next_timer_(pit_default_divisor) {
  std::uint8_t equipment = 0x01 | 0x0C;  // diskette drive, and the usual memory bits
  equipment |= config.adapter == Adapter::mono ? equipment_video_mono : equipment_video_80x25;
  memory_.write(bios_data_segment, bda::equipment, equipment);
  // Brings the start time into one day: 90000 seconds becomes 3600, and a negative time becomes
  // midnight.
  const double seconds = std::fmod(std::max(0.0, config.start_seconds_of_day), 86400.0);
  set_bios_tick_count(bios_ticks_at(seconds));
  bios_timer_handler_ = [this] { bios_timer_tick(); };
  bios_keyboard_handler_ = [this] { bios_keyboard(); };
  timer_handler_ = bios_timer_handler_;
  keyboard_handler_ = bios_keyboard_handler_;
  video_bios_.set_mode(config.adapter == Adapter::mono ? mode_mono80 : mode_text80);
  // Power-on is time zero, whatever setting the mode may have cost.
  now_ = 0;
  update_next_event();
}

std::uint8_t Machine::peek(std::uint16_t segment, std::uint16_t offset) {
  charge(memory_access_cost);
  return memory_.read(segment, offset);
}

void Machine::poke(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
  charge(memory_access_cost);
  memory_.write(segment, offset, value);
}

std::uint8_t Machine::in(std::uint16_t port) {
  charge(port_access_cost);
  switch (port) {
    case port_timer_channel0:
      return timer_.read_data(0, now_);
    case port_timer_channel2:
      return timer_.read_data(2, now_);
    case port_keyboard_data:
      return keyboard_.data();
    case port_system_control:
      return port61_;
    case port_video_status:
      return video_.status(now_);
    case port_colour_select:
      return video_.colour_select();
    default:
      return 0xFF;
  }
}

void Machine::out(std::uint16_t port, std::uint8_t value) {
  charge(port_access_cost);
  switch (port) {
    case port_timer_channel0:
      if (timer_.write_data(0, value, now_)) {
        // A completed write restarts the tick from now, so the old due time is dropped and the
        // next event worked out again.
        next_timer_ = now_ + timer_.period(0);
        update_next_event();
      }
      break;
    case port_timer_channel2:
      if (timer_.write_data(2, value, now_)) speaker_changed();
      break;
    case port_timer_control:
      timer_.write_control(value, now_);
      break;
    case port_system_control:
      port61_ = value;
      speaker_changed();
      break;
    case port_colour_select:
      video_.set_colour_select(value);
      break;
    case port_pic_command:
      break;  // end of interrupt: handlers never nest here
    default:
      break;
  }
}

void Machine::speaker_changed() {
  // The speaker sounds only with both gate and data bits set. Its pitch is the timer's input rate
  // over channel 2's divisor, so doubling the divisor halves the pitch.
  const bool on =
      (port61_ & (speaker_gate_bit | speaker_data_bit)) == (speaker_gate_bit | speaker_data_bit);
  if (on) {
    speaker_.drive(now_, static_cast<double>(pit_input_hz) / timer_.divisor(2));
  } else {
    speaker_.drive(now_, std::nullopt);
  }
}

InterruptHandler Machine::vector(int number) const {
  return number == timer_vector ? timer_handler_ : keyboard_handler_;
}

void Machine::set_vector(int number, InterruptHandler handler) {
  if (number == timer_vector) timer_handler_ = std::move(handler);
  if (number == keyboard_vector) keyboard_handler_ = std::move(handler);
}

// Gives the BIOS's own handler even after set_vector() has replaced it, so it can still be called
// or put back.
const InterruptHandler& Machine::bios_vector(int number) const {
  return number == timer_vector ? bios_timer_handler_ : bios_keyboard_handler_;
}

void Machine::watch_key(std::uint8_t scan_code, std::uint8_t ascii, bool down) {
  if (!watcher_) return;
  // The time at which the wait ends is not known yet, so the key is kept and idle() reports it
  // with that time.
  if (in_driver_wait_) {
    keys_in_wait_.push_back({scan_code, ascii, down});
  } else {
    watcher_->key(now_, scan_code, ascii, down, false);
  }
}

void Machine::press_key(std::uint8_t scan_code, std::uint8_t ascii) {
  watch_key(scan_code, ascii, true);
  keyboard_.press(scan_code, ascii);
  // Makes the very next charge, even one of 0, enter service().
  set_next_event(now_);
}

void Machine::release_key(std::uint8_t scan_code) {
  watch_key(scan_code, 0, false);
  keyboard_.release(scan_code);
  set_next_event(now_);
}

void Machine::update_next_event() {
  set_next_event(keyboard_.irq_pending() ? now_ : std::min(next_timer_, next_sync_));
}

void Machine::run_vector(int number) {
  FlagGuard guard(in_interrupt_);
  const InterruptHandler& handler = number == timer_vector ? timer_handler_ : keyboard_handler_;
  if (handler) handler();
}

void Machine::deliver_interrupts() {
  if (in_interrupt_) return;
  for (;;) {
    if (keyboard_.irq_pending()) {
      keyboard_.begin_service();
      run_vector(keyboard_vector);
      keyboard_.end_service();
    } else if (now_ >= next_timer_) {
      // Moves on by whole periods before the handler runs, so late ticks are made up one by one
      // and a handler that reprograms channel 0 keeps its new due time. With period 100, a tick
      // due at 1000 and the clock at 1250, the handler runs three times and the next tick is due
      // at 1300, if the handlers take no time.
      next_timer_ += timer_.period(0);
      run_vector(timer_vector);
    } else {
      break;
    }
  }
}

void Machine::service() {
  if (watch_screen_) {
    if (video_.generation() != watched_generation_) {
      // Stored before the call, so a charge made inside on_screen_change() does not report the
      // same change again.
      watched_generation_ = video_.generation();
      if (driver_) driver_->on_screen_change(*this);
    }
    if (now_ < next_due_) return;
  }
  if (in_interrupt_) {
    // An interrupt due now has to wait for the running handler; update_next_event() sets the true
    // due time after it returns.
    set_next_event(now_ + driver_sync_interval);
    return;
  }
  deliver_interrupts();
  if (driver_ && now_ >= next_sync_) {
    // Set before on_time(), or a charge made by the driver would call it again at once. Keys it
    // feeds are delivered right after.
    next_sync_ = now_ + driver_sync_interval;
    driver_->on_time(*this);
    deliver_interrupts();
  }
  update_next_event();
}

void Machine::idle(Ticks until) {
  // A wait inside a handler just moves the clock: no interrupt can run and the driver is not
  // called.
  if (in_interrupt_) {
    now_ = std::max(now_, until);
    return;
  }
  deliver_interrupts();
  if (until <= now_) {
    charge(0);
    return;
  }
  // Stops at the next timer tick so its handler runs on time. At 100, waiting until 900 with a
  // tick due at 500, this call goes no further than 500 and wait_until() calls again.
  const Ticks target = std::min(until, std::max(next_timer_, now_ + 1));
  keys_in_wait_.clear();
  Ticks reached = target;
  if (driver_) {
    FlagGuard guard(in_driver_wait_);
    reached = driver_->on_idle(*this, target);
  }
  // The driver may have moved the clock itself (a skip); time never runs back.
  now_ = std::max(now_, std::min(reached, target));
  if (watcher_) {
    // The watcher hears of the early end first, then of the keys, all at the time the wait ended.
    if (now_ < target || !keys_in_wait_.empty()) watcher_->woke(now_);
    for (const WatchedKey& k : keys_in_wait_) watcher_->key(now_, k.scan, k.ascii, k.down, true);
  }
  keys_in_wait_.clear();
  next_sync_ = now_ + driver_sync_interval;
  deliver_interrupts();
  update_next_event();
}

void Machine::skip(Ticks duration) {
  if (watcher_) watcher_->skipped(now_, duration);
  // The part of a tick left over is carried on: two skips of one and a half ticks add 1 and then 2
  // to the time of day.
  const Ticks total = duration + skipped_remainder_;
  const Ticks bios_ticks = total / pit_default_divisor;
  skipped_remainder_ = total % pit_default_divisor;
  set_bios_tick_count(
      static_cast<std::uint32_t>((bios_tick_count() + bios_ticks) % bios_ticks_per_day));
  now_ += duration;
  // Drops the missed ticks but keeps the timer's rhythm. With period 100, a tick due at 1050 and
  // the clock now at 1320, it is 270 late, so the next comes at 1320 + 100 - 70 = 1350.
  if (next_timer_ < now_)
    next_timer_ = now_ + timer_.period(0) - (now_ - next_timer_) % timer_.period(0);
  next_sync_ = now_;
  update_next_event();
}

std::uint32_t Machine::bios_tick_count() const {
  // The count lies in memory as two words, low word first: 70000 is 4464 and then 1.
  return static_cast<std::uint32_t>(
      memory_.read16(linear(bios_data_segment, bda::timer_count)) |
      (memory_.read16(linear(bios_data_segment, bda::timer_count + 2)) << 16));
}

void Machine::set_bios_tick_count(std::uint32_t count) {
  memory_.write16(linear(bios_data_segment, bda::timer_count), static_cast<std::uint16_t>(count));
  memory_.write16(linear(bios_data_segment, bda::timer_count + 2),
                  static_cast<std::uint16_t>(count >> 16));
}

void Machine::bios_timer_tick() {
  std::uint32_t count = bios_tick_count() + 1;
  if (count >= bios_ticks_per_day) {
    count = 0;
    memory_.write(bios_data_segment, bda::timer_overflow, 1);
  }
  set_bios_tick_count(count);
}

// A key that finds the buffer full is lost with a short beep. The beep sounds only over
// silence, so it never cuts into a program's own tones.
void Machine::bios_keyboard() {
  // Releases and shift keys also count as handled, so only a lost key press gets past this line.
  if (keyboard_buffer_.handle_scan(keyboard_.data(), keyboard_.current_ascii())) return;
  if (speaker_.silent_from(now_))
    speaker_.schedule(now_, now_ + buffer_full_beep_length, buffer_full_beep_hz);
}

}  // namespace pc
