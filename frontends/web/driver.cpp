#include "frontends/web/driver.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "frontends/overlay/help.h"
#include "frontends/realtime/realtime.h"
#include "frontends/render/renderer.h"
#include "frontends/script/keys.h"
#include "frontends/sound/samples.h"
#include "frontends/web/keymap.h"
#include "pc/cp437.h"

// The page's side (page/pre.js keeps the state these work on).
// Sleeps up to `ms`; a key event wakes it at once. With stack switching the page makes this
// import suspend the module until the returned promise settles (page/jspi.js).
#if FARNGLOCKE_WEB_JSPI
EM_JS(void, web_sleep, (double ms), { return Module.farnglocke.sleep(ms); });
#else
EM_ASYNC_JS(void, web_sleep, (double ms), { await Module.farnglocke.sleep(ms); });
#endif
// The next key event as "d|u code key flags" (flags: s c a g) or "t text" (typed text no key
// explains: an input method, a phone's keyboard), 0 when there is none.
EM_JS(int, web_take_key, (char* buffer, int size), {
  const e = Module.farnglocke.takeKey();
  if (!e) return 0;
  stringToUTF8(e, buffer, size);
  return 1;
});
EM_JS(void, web_present, (const unsigned char* rgba, int r, int g, int b),
      { Module.farnglocke.present(HEAPU8.subarray(rgba, rgba + 640 * 400 * 4), r, g, b); });
EM_JS(void, web_screen_text, (const char* text),
      { Module.farnglocke.screenText(UTF8ToString(text)); });
// The running program's name and its keys (lines joined by line feeds) for the help.
EM_JS(void, web_program, (const char* name, const char* keys),
      { Module.farnglocke.program(UTF8ToString(name), UTF8ToString(keys)); });
// The output's sample rate while sound can play (after the first click or key, not muted), else 0.
EM_JS(int, web_audio_rate, (), { return Module.farnglocke.audioRate(); });
// 1 while the player has paused the page (Alt+Pause, the pause button).
EM_JS(int, web_paused, (), { return Module.farnglocke.paused ? 1 : 0; });
EM_JS(void, web_audio_play, (const short* samples, int count),
      { Module.farnglocke.play(HEAP16.subarray(samples >> 1, (samples >> 1) + count)); });

namespace web {

namespace {

using Clock = realtime::Clock;

// A working program lets the page look at its key events this often,
constexpr auto event_interval = std::chrono::milliseconds(4);
// and gives the browser a turn this often, so the page never freezes.
constexpr auto yield_interval = std::chrono::milliseconds(16);
// Pictures are sent at most this often.
constexpr auto frame_period = std::chrono::microseconds(16'667);
// While sound plays, samples are sent this often.
constexpr auto sound_interval = std::chrono::milliseconds(10);
// A modest level, as in the window.
constexpr double sound_amplitude = 0.2;
// Without anything to do, the idle PC still looks around this often.
constexpr auto longest_sleep = std::chrono::milliseconds(250);
// A paused page looks this often whether it goes on.
constexpr double pause_poll_ms = 100;

pc::Ticks next_phase_change(pc::Ticks t) {
  const double ticks_per_frame = pc::pit_input_hz / pc::refresh_hz;
  const auto frame = static_cast<long long>(static_cast<double>(t) / ticks_per_frame);
  const long long next = (frame / render::cursor_blink_frames + 1) * render::cursor_blink_frames;
  return static_cast<pc::Ticks>(std::ceil(static_cast<double>(next) * ticks_per_frame));
}

struct KeyEvent {
  bool down = false;
  std::string_view code, key;
  Modifiers mods;
};

// "d|u code key flags": the key itself may be a space or a '|', so the fields are split
// from both ends.
std::optional<KeyEvent> parse_key(std::string_view text) {
  const auto first = text.find(' ');
  const auto last = text.rfind(' ');
  if (text.size() < 2 || first == std::string_view::npos || last == first) return std::nullopt;
  KeyEvent e;
  e.down = text[0] == 'd';
  const std::string_view rest = text.substr(first + 1, last - first - 1);
  const auto split = rest.find(' ');
  if (split == std::string_view::npos) return std::nullopt;
  e.code = rest.substr(0, split);
  e.key = rest.substr(split + 1);
  const std::string_view flags = text.substr(last + 1);
  e.mods.shift = flags.find('s') != std::string_view::npos;
  e.mods.ctrl = flags.find('c') != std::string_view::npos;
  e.mods.alt = flags.find('a') != std::string_view::npos;
  e.mods.alt_gr = flags.find('g') != std::string_view::npos;
  return e;
}

class WebDriver final : public pc::Driver, realtime::Waiter {
 public:
  explicit WebDriver(pc::Machine& m) : machine_(m), pacer_(m.now(), Clock::now()) {}

  void on_time(pc::Machine& m) override;
  pc::Ticks on_idle(pc::Machine& m, pc::Ticks until) override;
  bool wait_until(Clock::time_point deadline) override;

 private:
  void sleep(Clock::duration d);
  void hold_while_paused();
  void take_keys();
  void type_text(std::string_view utf8);
  void refresh(Clock::time_point wall);
  void pump_sound(pc::Ticks settled);
  pc::Ticks settled_time(Clock::time_point wall) const;
  Clock::time_point next_wake(Clock::time_point wall, Clock::time_point deadline) const;

  pc::Machine& machine_;
  realtime::Pacer pacer_;
  render::Renderer renderer_;
  render::Picture picture_, shown_;
  bool have_shown_ = false;
  std::uint64_t shown_generation_ = ~std::uint64_t{0};
  int shown_phase_ = -1;
  std::string shown_program_;
  std::optional<sound::SpeakerSamples> sound_;
  Clock::time_point next_frame_{}, next_events_{}, last_yield_ = Clock::now();
  bool idle_ = false;
  pc::Ticks idle_until_ = 0;
  bool input_ = false;
};

pc::Ticks WebDriver::settled_time(Clock::time_point wall) const {
  if (!idle_) return machine_.now();
  return std::clamp(pacer_.virtual_at(wall), machine_.now(), idle_until_);
}

void WebDriver::sleep(Clock::duration d) {
  web_sleep(std::chrono::duration<double, std::milli>(d).count());
  last_yield_ = Clock::now();
  hold_while_paused();
}

// While paused the PC's clock stands: nothing runs, no sound is owed, and virtual time
// goes on from where it stood.
void WebDriver::hold_while_paused() {
  if (!web_paused()) return;
  while (web_paused()) web_sleep(pause_poll_ms);
  sound_.reset();
  pacer_.resume(machine_.now(), Clock::now());
  last_yield_ = Clock::now();
}

void WebDriver::on_time(pc::Machine& m) {
  auto wall = Clock::now();
  if (wall >= next_events_) {
    next_events_ = wall + event_interval;
    take_keys();
    refresh(wall);
  }
  // A long computation (a chess search) still lets the page draw and take keys.
  if (wall - last_yield_ >= yield_interval) {
    sleep(Clock::duration::zero());
    take_keys();
  }
  pacer_.keep_pace(m, *this);
}

pc::Ticks WebDriver::on_idle(pc::Machine& m, pc::Ticks until) {
  input_ = false;
  take_keys();
  if (input_) return m.now();
  idle_ = true;
  idle_until_ = until;
  const pc::Ticks reached = pacer_.idle(m, until, *this);
  idle_ = false;
  return reached;
}

Clock::time_point WebDriver::next_wake(Clock::time_point wall, Clock::time_point deadline) const {
  Clock::time_point wake = std::min(deadline, wall + longest_sleep);
  const pc::Video& v = machine_.video();
  if (v.generation() != shown_generation_) wake = std::min(wake, next_frame_);
  if (!v.graphics())
    wake = std::min(wake,
                    std::max(next_frame_, pacer_.wall_at(next_phase_change(settled_time(wall)))));
  if (sound_ && (sound_->sounding() || sound_->audible_ahead(machine_.speaker())))
    wake = std::min(wake, wall + sound_interval);
  return std::max(wake, wall);
}

bool WebDriver::wait_until(Clock::time_point deadline) {
  for (;;) {
    const auto wall = Clock::now();
    refresh(wall);
    if (wall >= deadline) return false;
    input_ = false;
    sleep(next_wake(wall, deadline) - wall);
    take_keys();
    if (input_) return true;
  }
}

void WebDriver::take_keys() {
  std::array<char, 512> buffer{};
  while (web_take_key(buffer.data(), static_cast<int>(buffer.size()))) {
    const std::string_view event = buffer.data();
    if (event.starts_with("t ")) {
      type_text(event.substr(2));
      continue;
    }
    const auto e = parse_key(event);
    if (!e) continue;
    const std::uint8_t scan = scan_for_code(e->code);
    if (scan == 0) continue;
    if (!e->down) {
      machine_.release_key(scan);
      input_ = true;
      continue;
    }
    if (const auto ch = char_for_key(e->code, e->key, e->mods)) {
      machine_.press_key(scan, *ch);
      input_ = true;
    }
  }
}

// Text without a key: each character is typed as the key the PC would use for it.
void WebDriver::type_text(std::string_view utf8) {
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t c = pc::cp437::next_utf8(utf8, pos);
    const auto ch = pc::cp437::from_unicode(c);
    if (!ch) continue;
    const auto key = keys::key_for_char(*ch);
    const std::uint8_t scan = key ? key->scan : 0;
    machine_.press_key(scan, *ch);
    machine_.release_key(scan);
    input_ = true;
  }
}

void WebDriver::pump_sound(pc::Ticks settled) {
  const int rate = web_audio_rate();
  if (rate <= 0) {
    // No sound yet (before the first click or key) or muted: nothing is owed later.
    sound_.reset();
  } else if (!sound_ || sound_->sample_rate() != rate) {
    sound_.emplace(rate, sound_amplitude, settled);
  }
  std::uint64_t keep = machine_.speaker().end_index();
  if (sound_) {
    const auto samples = sound_->render(machine_.speaker(), settled);
    // Silence is not sent: the page starts its next sound a little ahead of the output anyway.
    if (!samples.empty() && sound_->sounding())
      web_audio_play(samples.data(), static_cast<int>(samples.size()));
    keep = sound_->tone_cursor();
  } else {
    // Tones already over are not needed any more.
    const pc::Speaker& s = machine_.speaker();
    keep = s.first_index();
    while (keep < s.end_index() && s.at(keep).end <= settled) ++keep;
  }
  machine_.speaker().discard_before(keep);
}

void WebDriver::refresh(Clock::time_point wall) {
  const pc::Ticks t = settled_time(wall);
  pump_sound(t);
  if (machine_.program() != shown_program_) {
    shown_program_ = machine_.program();
    std::string keys;
    for (const std::string& line : overlay::program_key_lines(shown_program_)) keys += line + "\n";
    web_program(shown_program_.c_str(), keys.c_str());
  }
  const pc::Video& v = machine_.video();
  const std::uint64_t generation = v.generation();
  const int phase = v.graphics() ? 0 : render::Renderer::phase(t);
  if ((generation == shown_generation_ && phase == shown_phase_) || wall < next_frame_) return;
  renderer_.render(machine_, t, picture_);
  shown_generation_ = generation;
  shown_phase_ = phase;
  // Only a picture that differs is sent (a program may rewrite the same screen).
  if (have_shown_ && picture_.rgba == shown_.rgba && picture_.border == shown_.border) return;
  std::swap(picture_, shown_);
  have_shown_ = true;
  web_present(shown_.rgba.data(), shown_.border.r, shown_.border.g, shown_.border.b);
  std::string text;
  for (const auto& line : render::screen_lines(machine_)) text += line + "\n";
  web_screen_text(text.c_str());
  next_frame_ = wall + frame_period;
}

}  // namespace

std::unique_ptr<pc::Driver> create(pc::Machine& machine) {
  return std::make_unique<WebDriver>(machine);
}

}  // namespace web
