#include "frontends/terminal/terminal.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <vector>

#include "frontends/realtime/realtime.h"
#include "frontends/terminal/frame.h"
#include "frontends/terminal/input.h"
#include "frontends/terminal/output.h"
#include "frontends/terminal/tty.h"

namespace terminal {

namespace {

using Clock = realtime::Clock;

// At most this many frames a second: terminals are slower than windows.
constexpr auto frame_period = std::chrono::milliseconds(33);
// A working program lets the terminal look at its keys once a frame.
constexpr auto input_interval = frame_period;
// After a lone Esc byte, how long to wait for the rest of an escape sequence.
constexpr auto escape_wait = std::chrono::milliseconds(30);
// A terminal sends no key-up: a key counts as let go when it has not repeated for this long
// (hosts repeat 10-40 times a second once the first delay has passed).
constexpr auto release_after = std::chrono::milliseconds(100);
// Exit status of a run ended by a signal, as a shell reports it.
constexpr int signal_status_base = 128;

// Virtual time of the next change of the blink attribute's phase after `t`.
pc::Ticks next_blink_change(pc::Ticks t) {
  const double ticks_per_frame = pc::pit_input_hz / pc::refresh_hz;
  const auto frame = static_cast<long long>(static_cast<double>(t) / ticks_per_frame);
  const long long next = (frame / render::blink_frames + 1) * render::blink_frames;
  return static_cast<pc::Ticks>(std::ceil(static_cast<double>(next) * ticks_per_frame));
}

class TerminalDriver final : public pc::Driver, realtime::Waiter {
 public:
  TerminalDriver(pc::Machine& m, script::Runner* script, render::Phosphor phosphor)
      : screen_(detect_colour_mode(std::getenv("COLORTERM"), std::getenv("TERM"))),
        machine_(m),
        script_(script),
        phosphor_(phosphor),
        pacer_(m.now(), Clock::now()),
        size_(tty_.size()) {}

  void on_time(pc::Machine& m) override {
    check_signals();
    if (script_) script_->step(m);
    changes_.note(m);
    const auto wall = Clock::now();
    if (wall >= next_input_) {
      next_input_ = wall + input_interval;
      read_input(0);
      release_due(wall);
      refresh(wall);
    }
    pacer_.keep_pace(m, *this);
  }

  void on_screen_change(pc::Machine& m) override {
    if (script_) script_->screen_changed(m);
  }

  pc::Ticks on_idle(pc::Machine& m, pc::Ticks until) override {
    check_signals();
    if (script_) {
      if (script_->step(m)) return m.now();
      until = std::clamp(script_->deadline(m), m.now(), until);
    }
    changes_.waits(m);
    // Keys are looked at once a frame here; a sleep below wakes for them at once anyway.
    if (const auto wall = Clock::now(); wall >= next_input_) {
      next_input_ = wall + input_interval;
      input_ = false;
      read_input(0);
      if (input_) return m.now();
    }
    idle_ = true;
    idle_until_ = until;
    const pc::Ticks reached = pacer_.idle(m, until, *this);
    idle_ = false;
    return reached;
  }

  bool wait_until(Clock::time_point deadline) override {
    input_ = false;
    for (;;) {
      check_signals();
      const auto wall = Clock::now();
      release_due(wall);
      if (decoder_.pending() && wall >= escape_deadline_) feed(decoder_.flush(), wall);
      refresh(wall);
      if (input_) return true;
      if (wall >= deadline) return false;
      const auto wake = next_wake(wall, deadline);
      const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wake - wall).count();
      read_input(static_cast<int>(std::max<long long>(ms, 1)));
      if (input_) return true;
    }
  }

 private:
  void check_signals() {
    if (const int sig = Tty::stop_signal()) throw pc::Halt{signal_status_base + sig};
    if (Tty::take_continued()) {
      tty_.reapply();
      screen_.invalidate();
      dirty_ = true;
    }
    if (Tty::take_resized()) {
      size_ = tty_.size();
      screen_.invalidate();
      dirty_ = true;
    }
  }

  // Waits up to `timeout_ms` for key bytes and hands the keys to the PC.
  void read_input(int timeout_ms) {
    pollfd p{tty_.fd(), POLLIN, 0};
    const int r = ::poll(&p, 1, timeout_ms);
    if (r <= 0) return;  // nothing, or a signal (looked at by the caller)
    const auto wall = Clock::now();
    if (p.revents & POLLIN) {
      char buffer[256];
      const ssize_t n = ::read(tty_.fd(), buffer, sizeof buffer);
      if (n > 0) {
        feed(decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n))), wall);
        if (decoder_.pending()) escape_deadline_ = wall + escape_wait;
        return;
      }
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    }
    // The terminal went away.
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL) || (p.revents & POLLIN))
      throw pc::Halt{signal_status_base + SIGHUP};
  }

  void feed(const std::vector<keys::PcKey>& keys, Clock::time_point wall) {
    for (const keys::PcKey& k : keys) {
      input_ = true;
      changes_.input();
      machine_.press_key(k.scan, k.ascii);
      if (k.scan == 0) {
        machine_.release_key(0);
        continue;
      }
      // A repeat keeps the key down a while longer.
      auto it =
          std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.scan == k.scan; });
      if (it == held_.end()) {
        held_.push_back({k.scan, wall + release_after});
      } else {
        it->release_at = wall + release_after;
      }
    }
  }

  void release_due(Clock::time_point wall) {
    for (auto it = held_.begin(); it != held_.end();) {
      if (it->release_at <= wall) {
        machine_.release_key(it->scan);
        input_ = true;
        it = held_.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Virtual time that is over at wall time `wall`: the program may have run ahead of it.
  pc::Ticks settled_time(Clock::time_point wall) const {
    return std::min(pacer_.virtual_at(wall), idle_ ? idle_until_ : machine_.now());
  }

  // A change waits for its frame; otherwise the program may go on to the next due event: a
  // blink step, a held key to let go, the end of an escape sequence.
  pc::Ticks run_ahead_limit(Clock::time_point wall) const override {
    if (changes_.waiting() || dirty_ || machine_.video().generation() != shown_generation_)
      return pacer_.virtual_at(std::max(next_frame_, wall));
    Clock::time_point next = pacer_.wall_at(next_blink_change(pacer_.virtual_at(wall)));
    for (const Held& h : held_) next = std::min(next, h.release_at);
    if (decoder_.pending()) next = std::min(next, escape_deadline_);
    return pacer_.virtual_at(std::max(next, wall));
  }

  void refresh(Clock::time_point wall) {
    // No speaker here: only the script's readings keep tones.
    machine_.speaker().discard_before(script_ ? script_->tones_read()
                                              : machine_.speaker().end_index());
    const pc::Ticks t = settled_time(wall);
    const pc::Video& v = machine_.video();
    const std::uint64_t generation = v.generation();
    const int blink = v.graphics() ? 0 : render::Renderer::phase(t) & 1;
    changes_.note(machine_);
    if ((generation == shown_generation_ && blink == shown_blink_ && !dirty_) ||
        wall < next_frame_ || (!dirty_ && wall < changes_.due(pacer_, wall)))
      return;
    const std::string out = screen_.update(compose(machine_, t, size_.cols, size_.rows, phosphor_));
    shown_generation_ = generation;
    shown_blink_ = blink;
    dirty_ = false;
    changes_.shown();
    if (out.empty()) return;
    tty_.write(out);
    next_frame_ = wall + frame_period;
  }

  Clock::time_point next_wake(Clock::time_point wall, Clock::time_point deadline) const {
    Clock::time_point wake = deadline;
    for (const Held& h : held_) wake = std::min(wake, h.release_at);
    if (decoder_.pending()) wake = std::min(wake, escape_deadline_);
    const pc::Video& v = machine_.video();
    if (v.generation() != shown_generation_ || dirty_)
      wake = std::min(wake, std::max(next_frame_, dirty_ ? wall : changes_.due(pacer_, wall)));
    if (!v.graphics())
      wake = std::min(wake,
                      std::max(next_frame_, pacer_.wall_at(next_blink_change(settled_time(wall)))));
    return std::max(wake, wall);
  }

  struct Held {
    std::uint8_t scan;
    Clock::time_point release_at;
  };

  Tty tty_;
  Screen screen_;
  InputDecoder decoder_;
  pc::Machine& machine_;
  script::Runner* script_;
  render::Phosphor phosphor_;
  realtime::Pacer pacer_;
  realtime::ChangeTiming changes_;
  TerminalSize size_;
  std::vector<Held> held_;
  Clock::time_point escape_deadline_{}, next_frame_{}, next_input_{};
  std::uint64_t shown_generation_ = ~std::uint64_t{0};
  int shown_blink_ = -1;
  bool dirty_ = true;
  bool idle_ = false;
  pc::Ticks idle_until_ = 0;
  bool input_ = false;
};

}  // namespace

std::unique_ptr<pc::Driver> create(pc::Machine& machine, script::Runner* script,
                                   render::Phosphor phosphor) {
  return std::make_unique<TerminalDriver>(machine, script, phosphor);
}

}  // namespace terminal
