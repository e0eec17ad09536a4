#include <utility>
#include <vector>

#include "runtime/runtime.h"

namespace runtime {

namespace {

// The key each trap takes: F1-F10, then cursor up, left, right, down.
constexpr std::uint8_t trap_scan(int trap) {
  switch (trap) {
    case trap_up:
      return pc::scan::up;
    case trap_left:
      return pc::scan::left;
    case trap_right:
      return pc::scan::right;
    case trap_down:
      return pc::scan::down;
    default:
      return static_cast<std::uint8_t>(pc::scan::f1 + trap - trap_f1);
  }
}

// The trap a key belongs to, or 0. Only keys without a character count: the cursor keys
// of the number pad type digits while Num Lock is on.
int trap_of(const pc::Key& key) {
  if (key.ascii != 0) return 0;
  for (int t = 1; t <= trap_count; ++t)
    if (trap_scan(t) == key.scan) return t;
  return 0;
}

void check_trap(int trap) {
  if (trap < 1 || trap > trap_count) throw Error(ErrorCode::value_out_of_range, "key");
}

std::string key_text(const pc::Key& key) {
  if (key.ascii != 0) return std::string(1, static_cast<char>(key.ascii));
  return std::string{'\0', static_cast<char>(key.scan)};
}

}  // namespace

Runtime::KeyboardHook::KeyboardHook(pc::Machine& machine, Runtime& rt)
    : m_(machine), previous_(machine.vector(pc::keyboard_vector)) {
  m_.set_vector(pc::keyboard_vector, [this, &rt] {
    const pc::KeyboardController& controller = m_.keyboard();
    if (rt.take_trapped_press(controller.data(), controller.current_ascii())) return;
    if (previous_) previous_();
  });
}

Runtime::KeyboardHook::~KeyboardHook() {
  m_.set_vector(pc::keyboard_vector, previous_);
}

bool Runtime::take_trapped_press(std::uint8_t scan_code, std::uint8_t ascii) {
  if ((scan_code & pc::scan_release_bit) != 0) return false;
  const int t = trap_of(pc::Key{ascii, scan_code});
  if (t == 0) return false;
  Trap& trap = traps_[static_cast<std::size_t>(t)];
  if (trap.state == Trap::State::off) return false;
  trap.pending = true;
  trap_pending_ = true;
  return true;
}

// A key that came into the buffer while its trap was off is taken out when the trap is on
// or stopped, and remembered as a press; the other keys stay in the buffer in their order.
void Runtime::collect_trapped_keys() {
  pc::KeyboardBuffer& buffer = m_.keyboard_buffer();
  if (buffer.empty()) return;
  bool any = false;
  for (int t = 1; t <= trap_count; ++t)
    any = any || traps_[static_cast<std::size_t>(t)].state != Trap::State::off;
  if (!any) return;
  std::vector<pc::Key> kept;
  while (auto key = buffer.pop()) {
    const int t = trap_of(*key);
    if (t != 0 && traps_[static_cast<std::size_t>(t)].state != Trap::State::off) {
      traps_[static_cast<std::size_t>(t)].pending = true;
      trap_pending_ = true;
    } else {
      kept.push_back(*key);
    }
  }
  for (const pc::Key& k : kept) buffer.push(k);
}

// Runs the subroutine of every trap that is on and has a press waiting. A running
// subroutine's own trap counts as stopped: a new press of its key waits until it returns.
// Other traps may run inside it, at its own service calls.
void Runtime::run_traps() {
  // Every statement comes here: with no press waiting there is nothing to look at.
  if (!trap_pending_) return;
  trap_pending_ = false;
  for (int t = 1; t <= trap_count; ++t) {
    Trap& trap = traps_[static_cast<std::size_t>(t)];
    if (!trap.pending) continue;
    if (trap.state != Trap::State::on || trap.running || !trap.subroutine) {
      trap_pending_ = true;  // it runs once its trap is on again, or its subroutine returns
      continue;
    }
    trap.pending = false;
    struct Running {
      bool& flag;
      explicit Running(bool& f) : flag(f) { flag = true; }
      ~Running() { flag = false; }
      Running(const Running&) = delete;
      Running& operator=(const Running&) = delete;
    } running(trap.running);
    trap.subroutine();
  }
}

void Runtime::on_key(int trap, std::function<void()> subroutine) {
  statement();
  check_trap(trap);
  traps_[static_cast<std::size_t>(trap)].subroutine = std::move(subroutine);
}

void Runtime::key_on(int trap) {
  statement();
  check_trap(trap);
  traps_[static_cast<std::size_t>(trap)].state = Trap::State::on;
  // A press remembered while the trap was stopped runs now, before the next statement.
  run_traps();
}

void Runtime::key_off(int trap) {
  statement();
  check_trap(trap);
  Trap& t = traps_[static_cast<std::size_t>(trap)];
  t.state = Trap::State::off;
  t.pending = false;
}

void Runtime::key_stop(int trap) {
  statement();
  check_trap(trap);
  traps_[static_cast<std::size_t>(trap)].state = Trap::State::stopped;
}

std::string Runtime::inkey() {
  statement();
  if (auto key = m_.keyboard_buffer().pop()) return key_text(*key);
  return {};
}

std::string Runtime::wait_key() {
  for (;;) {
    statement();
    if (auto key = m_.keyboard_buffer().pop()) return key_text(*key);
    m_.idle(m_.now() + key_wait_slice);
  }
}

void Runtime::clear_keys() {
  statement();
  m_.keyboard_buffer().clear();
}

}  // namespace runtime
