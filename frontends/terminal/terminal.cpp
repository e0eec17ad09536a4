#include "frontends/terminal/terminal.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <vector>

#include "frontends/halt.h"
#include "frontends/overlay/help.h"
#include "frontends/realtime/realtime.h"
#include "frontends/terminal/frame.h"
#include "frontends/terminal/input.h"
#include "frontends/terminal/output.h"
#include "frontends/terminal/tty.h"
#include "pc/cp437.h"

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
// While sound plays, the queue is topped up this often.
constexpr auto audio_interval = std::chrono::milliseconds(4);

// Without a sound device: the speaker's tones are only forgotten.
class SilentSpeaker final : public speaker_audio::Output {
 public:
  void pump(const pc::Speaker&, pc::Ticks) override {}
  void restart(pc::Ticks, bool) override {}
  void set_muted(bool) override {}
  void set_volume(double) override {}
  bool wants_pump(const pc::Speaker&) const override { return false; }
  std::uint64_t tone_cursor() const override { return ~std::uint64_t{0}; }
};

std::unique_ptr<speaker_audio::Output> open_audio(const Settings& settings) {
  std::unique_ptr<speaker_audio::Output> audio;
  if (settings.open_audio) audio = settings.open_audio();
  if (!audio) audio = std::make_unique<SilentSpeaker>();
  return audio;
}

// Virtual time of the next change of the blink attribute's phase after `t`.
pc::Ticks next_blink_change(pc::Ticks t) {
  const double ticks_per_frame = pc::pit_input_hz / pc::refresh_hz;
  const auto frame = static_cast<long long>(static_cast<double>(t) / ticks_per_frame);
  const long long next = (frame / render::blink_frames + 1) * render::blink_frames;
  return static_cast<pc::Ticks>(std::ceil(static_cast<double>(next) * ticks_per_frame));
}

class TerminalDriver final : public pc::Driver, realtime::Waiter {
 public:
  TerminalDriver(pc::Machine& m, script::Runner* script, const Settings& settings)
      : screen_(detect_colour_mode(std::getenv("COLORTERM"), std::getenv("TERM"))),
        machine_(m),
        script_(script),
        phosphor_(settings.phosphor),
        pacer_(m.now(), Clock::now()),
        size_(tty_.size()),
        notices_(settings.notices ? *settings.notices : own_notices_),
        volume_(std::clamp(settings.volume, 0, 100)),
        muted_(settings.mute),
        audio_(open_audio(settings)) {
    audio_->set_volume(volume_ / 100.0);
    audio_->set_muted(muted_);
    audio_->restart(m.now(), true);
  }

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
    if (const int sig = Tty::stop_signal()) throw frontends::Halt{signal_status_base + sig};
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
        for (const Command c : decoder_.take_commands()) obey(c);
        return;
      }
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    }
    // The terminal went away.
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL) || (p.revents & POLLIN))
      throw frontends::Halt{signal_status_base + SIGHUP};
  }

  // The terminal's own keys.
  void obey(Command c) {
    switch (c) {
      case Command::quit:
        throw frontends::Halt{0};
      case Command::help:
        help_shown_ = !help_shown_;
        break;
      case Command::mute:
        muted_ = !muted_;
        audio_->set_muted(muted_);
        notices_.post(overlay::mute_notice(muted_));
        break;
      case Command::quieter:
      case Command::louder:
        volume_ = overlay::stepped_volume(volume_, c == Command::louder);
        audio_->set_volume(volume_ / 100.0);
        notices_.post(overlay::volume_notice(volume_, muted_));
        break;
    }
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
    const pc::Ticks t = settled_time(wall);
    audio_->pump(machine_.speaker(), t);
    std::uint64_t keep =
        std::min<std::uint64_t>(audio_->tone_cursor(), machine_.speaker().end_index());
    if (script_) keep = std::min(keep, script_->tones_read());
    machine_.speaker().discard_before(keep);
    const pc::Video& v = machine_.video();
    const std::uint64_t generation = v.generation();
    const int blink = v.graphics() ? 0 : render::Renderer::phase(t) & 1;
    std::string notice = notices_.line(wall);
    const bool overlay_same = notice == shown_notice_ && help_shown_ == shown_help_;
    changes_.note(machine_);
    if ((generation == shown_generation_ && blink == shown_blink_ && !dirty_ && overlay_same) ||
        wall < next_frame_ || (!dirty_ && overlay_same && wall < changes_.due(pacer_, wall)))
      return;
    Frame frame = compose(machine_, t, size_.cols, size_.rows, phosphor_);
    if (help_shown_) draw_help(frame);
    if (!notice.empty()) draw_status_line(frame, notice);
    const std::string out = screen_.update(frame);
    shown_generation_ = generation;
    shown_blink_ = blink;
    shown_notice_ = std::move(notice);
    shown_help_ = help_shown_;
    dirty_ = false;
    changes_.shown();
    if (out.empty()) return;
    tty_.write(out);
    next_frame_ = wall + frame_period;
  }

  // The key overview, a box in the middle of the screen.
  void draw_help(Frame& f) const {
    std::vector<std::string> lines =
        overlay::help_lines(machine_.program(), overlay::Frontend::terminal);
    std::size_t widest = 0;
    std::vector<std::u32string> text;
    for (const std::string& l : lines) {
      std::u32string u;
      for (std::size_t pos = 0; pos < l.size();) u += pc::cp437::next_utf8(l, pos);
      widest = std::max(widest, u.size());
      text.push_back(std::move(u));
    }
    const int w = std::min(f.cols, static_cast<int>(widest) + 2);
    const int h = std::min(f.rows, static_cast<int>(text.size()) + 2);
    const int x0 = (f.cols - w) / 2, y0 = (f.rows - h) / 2;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        Cell& c = f.at(y0 + y, x0 + x);
        c = Cell{};
        c.fg = help_text_colour;
        c.bg = help_box_colour;
        const auto line = static_cast<std::size_t>(y - 1);
        const auto column = static_cast<std::size_t>(x - 1);
        if (y >= 1 && line < text.size() && x >= 1 && column < text[line].size())
          c.ch = text[line][column];
      }
    }
  }

  // A notice on the terminal's last row: below the PC's screen where the terminal is taller,
  // over its last row for a few seconds otherwise (the row comes back with the next frame).
  static void draw_status_line(Frame& f, const std::string& notice) {
    std::u32string u;
    for (std::size_t pos = 0; pos < notice.size();) u += pc::cp437::next_utf8(notice, pos);
    const int row = f.rows - 1;
    for (int x = 0; x < f.cols; ++x) {
      Cell& c = f.at(row, x);
      c = Cell{};
      c.fg = help_box_colour;
      c.bg = help_text_colour;
      const auto i = static_cast<std::size_t>(x - 1);
      if (x >= 1 && i < u.size()) c.ch = u[i];
    }
  }

  Clock::time_point next_wake(Clock::time_point wall, Clock::time_point deadline) const {
    Clock::time_point wake = deadline;
    if (audio_->wants_pump(machine_.speaker())) wake = std::min(wake, wall + audio_interval);
    const auto notice_change = notices_.next_change(wall);
    if (notice_change != Clock::time_point::max()) wake = std::min(wake, notice_change);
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

  static constexpr render::Rgb help_box_colour{0x00, 0x00, 0xAA};
  static constexpr render::Rgb help_text_colour{0xFF, 0xFF, 0xFF};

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
  overlay::Notices own_notices_;
  overlay::Notices& notices_;
  std::string shown_notice_;
  bool help_shown_ = false, shown_help_ = false;
  int volume_ = 100;
  bool muted_ = false;
  std::unique_ptr<speaker_audio::Output> audio_;
};

}  // namespace

std::unique_ptr<pc::Driver> create(pc::Machine& machine, script::Runner* script,
                                   const Settings& settings) {
  return std::make_unique<TerminalDriver>(machine, script, settings);
}

}  // namespace terminal
