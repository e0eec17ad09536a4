#include "frontends/window/window.h"

#include <SDL.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "frontends/halt.h"
#include "frontends/overlay/help.h"
#include "frontends/overlay/notices.h"
#include "frontends/overlay/paint.h"
#include "frontends/realtime/realtime.h"
#include "frontends/speaker_audio/speaker_audio.h"
#include "frontends/window/keymap.h"
#include "frontends/window/layout.h"
#include "frontends/window/present.h"

namespace window {

namespace {

using Clock = realtime::Clock;

// While sound plays, the queue is topped up this often.
constexpr auto audio_interval = std::chrono::milliseconds(4);
// While the window sleeps on its X server: how often SDL's other event sources are looked
// at anyway, and for how long after an event at every frame.
constexpr auto full_pump_period = std::chrono::seconds(1);
constexpr auto pump_often_after_event = std::chrono::milliseconds(500);
constexpr int min_window_w = 320;
constexpr int min_window_h = 240;

// SDL itself, set up for low cost: software drawing into the window's own surface (cheap on
// plain X11, and far cheaper than OpenGL through a software rasteriser), nearest-pixel
// scaling. An SDL_RENDER_DRIVER in the environment still wins.
class SdlVideo {
 public:
  SdlVideo() {
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Only the display the environment names is tried (an SDL_VIDEODRIVER set still wins),
    // so a display that is not there fails plainly instead of falling to another driver.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* x11 = std::getenv("DISPLAY");
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (wayland && *wayland) {
      SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "wayland,x11", SDL_HINT_DEFAULT);
    } else if (x11 && *x11) {
      SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_DEFAULT);
    } else if (!(asked && *asked)) {
      throw std::runtime_error(
          "cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    }
    // The title is UTF-8; X11 converts it through the locale's character type.
    std::setlocale(LC_CTYPE, "");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      const std::string where = wayland && *wayland ? std::string(" on ") + wayland
                                : x11 && *x11       ? std::string(" on the display ") + x11
                                                    : std::string();
      const std::string error = SDL_GetError();
      SDL_Quit();  // what the failed start set up
      throw std::runtime_error("cannot open a window" + where + ": " + error);
    }
    // A driver that shows nothing is taken only when asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !(asked && *asked)) {
      SDL_Quit();
      throw std::runtime_error("cannot open a window: no display (only SDL's " + driver +
                               " driver)");
    }
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  ~SdlVideo() { SDL_Quit(); }
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
};

struct SdlDelete {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
  void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
};

// The user's pictures folder: XDG_PICTURES_DIR from user-dirs.dirs, else ~/Pictures, else home.
std::filesystem::path pictures_folder() {
  const char* home_env = std::getenv("HOME");
  const std::filesystem::path home = home_env && *home_env ? home_env : ".";
  const char* config_env = std::getenv("XDG_CONFIG_HOME");
  const std::filesystem::path config =
      config_env && *config_env ? std::filesystem::path(config_env) : home / ".config";
  std::ifstream dirs(config / "user-dirs.dirs");
  std::string line;
  while (std::getline(dirs, line)) {
    const std::string key = "XDG_PICTURES_DIR=\"";
    if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value.rfind("$HOME", 0) == 0) value = home.string() + value.substr(5);
    if (std::filesystem::is_directory(value)) return value;
  }
  if (std::filesystem::is_directory(home / "Pictures")) return home / "Pictures";
  return home;
}

std::string timestamp() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
  return text;
}

// Milliseconds since the process started (for the start-up figure).
double ms_since_process_start() {
  std::ifstream stat("/proc/self/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = all.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(all.substr(close + 2));
  std::string field;
  for (int i = 3; i <= 22 && rest >> field; ++i) {
  }
  timespec boot{};
  clock_gettime(CLOCK_BOOTTIME, &boot);
  const double start_s = std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
  return (static_cast<double>(boot.tv_sec) + static_cast<double>(boot.tv_nsec) * 1e-9 - start_s) *
         1000.0;
}

// Virtual time of the next change of the blink phases after `t`.
pc::Ticks next_phase_change(pc::Ticks t) {
  const double ticks_per_frame = pc::pit_input_hz / pc::refresh_hz;
  const auto frame = static_cast<long long>(static_cast<double>(t) / ticks_per_frame);
  const long long next = (frame / render::cursor_blink_frames + 1) * render::cursor_blink_frames;
  return static_cast<pc::Ticks>(std::ceil(static_cast<double>(next) * ticks_per_frame));
}

class WindowDriver final : public pc::Driver, realtime::Waiter, KeySink {
 public:
  WindowDriver(pc::Machine& m, const Settings& settings, script::Runner* script);
  ~WindowDriver() override;
  WindowDriver(const WindowDriver&) = delete;
  WindowDriver& operator=(const WindowDriver&) = delete;

  void on_time(pc::Machine& m) override;
  pc::Ticks on_idle(pc::Machine& m, pc::Ticks until) override;
  void on_screen_change(pc::Machine& m) override {
    if (script_) script_->screen_changed(m);
  }
  bool wait_until(Clock::time_point deadline) override;
  void press(std::uint8_t scan, std::uint8_t ascii) override {
    machine_.press_key(scan, ascii);
    input_ = true;
    changes_.input();
  }
  void release(std::uint8_t scan) override {
    machine_.release_key(scan);
    input_ = true;
    changes_.input();
  }

 private:
  // Handles the events there are; true when there were any.
  bool pump_events();
  // Sleeps up to `ms` for events and handles those that come.
  void wait_for_events(Clock::time_point wall, int ms);
  // Handles the events there are, asking SDL only when some may have come. `sent` says
  // whether the X server sent something, when a wait has just found out.
  void look_at_events(Clock::time_point wall, std::optional<bool> sent = std::nullopt);
  void handle(const SDL_Event& e);
  bool frontend_key(const SDL_KeyboardEvent& k);
  void hold_while_paused();
  void refresh(Clock::time_point wall);
  // Shows shown_, of which only `changed` is new (everything after an expose).
  void present(Rect changed = whole_picture);
  pc::Ticks settled_time(Clock::time_point wall) const;
  pc::Ticks run_ahead_limit(Clock::time_point wall) const override;
  Clock::time_point next_wake(Clock::time_point wall, Clock::time_point deadline) const;
  void screenshot();
  void change_volume(bool louder);
  void open_controller(int device_index);
  // Draws or takes away the notice and the help box when they changed.
  void update_overlay(Clock::time_point wall);
  void update_title();
  void trim();

  // Declared in order of set-up; torn down in reverse.
  SdlVideo sdl_;
  std::unique_ptr<SDL_Window, SdlDelete> window_;
  std::unique_ptr<X11Link> x11_;  // null unless an X server shows the window
  std::optional<Presenter> screen_;
  speaker_audio::SpeakerAudio audio_;
  KeyTranslator keys_{*this};
  PadKeys pad_{*this};
  std::vector<std::unique_ptr<SDL_GameController, SdlDelete>> controllers_;

  pc::Machine& machine_;
  Settings settings_;
  script::Runner* script_;
  realtime::Pacer pacer_;
  ShownPicture shown_;
  std::uint64_t shown_generation_ = ~std::uint64_t{0};
  int shown_phase_ = -1;
  bool expose_ = true;
  Clock::duration frame_period_;
  Clock::time_point next_frame_{}, next_events_{};
  // When SDL's other event sources are looked at next while the window sleeps on X11, and
  // until when every frame (an input method may answer a key a moment later).
  Clock::time_point next_full_pump_{}, pump_often_until_{};
  bool idle_ = false;
  pc::Ticks idle_until_ = 0;
  bool input_ = false;
  realtime::ChangeTiming changes_;
  bool paused_ = false;
  bool muted_ = false;
  int volume_ = 100;
  overlay::Notices own_notices_;
  overlay::Notices& notices_;
  bool help_shown_ = false;
  // The lines over the picture as last shown, their box, and the picture with them on it.
  std::vector<std::string> overlay_lines_;
  overlay::Box overlay_box_;
  render::Picture composed_;
  std::uint64_t overlay_generation_ = ~std::uint64_t{0};  // the notices' when looked at last
  Clock::time_point overlay_next_change_{};
  std::string title_;
  std::string title_program_;  // what title_ was made of
  bool title_paused_ = false, title_muted_ = false;
  // Figures for FARNGLOCKE_FRONTEND_STATS.
  bool stats_ = std::getenv("FARNGLOCKE_FRONTEND_STATS") != nullptr;
  double first_frame_ms_ = -1;
  std::uint64_t frames_ = 0;
};

WindowDriver::WindowDriver(pc::Machine& m, const Settings& settings, script::Runner* script)
    : machine_(m),
      settings_(settings),
      script_(script),
      pacer_(m.now(), Clock::now()),
      notices_(settings.notices ? *settings.notices : own_notices_) {
  shown_.set_phosphor(settings.phosphor);
  // A 4:3 window of about four fifths of the screen's height.
  SDL_Rect usable{0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(0, &usable);
  double scale = std::min(usable.w * 0.8 / 640.0, usable.h * 0.8 / 480.0);
  int w = static_cast<int>(640 * std::max(scale, 1.0));
  int h = settings.aspect == Aspect::square ? w * 5 / 8 : w * 3 / 4;
  if (settings.integer_scaling) {
    // Whole steps of the picture's 400 lines, as wide as the shape wants.
    const int k = std::max(1, static_cast<int>(std::floor(usable.h * 0.8 / 400.0)));
    h = 400 * k;
    w = settings.aspect == Aspect::square ? 640 * k : h * 4 / 3;
  }
  window_.reset(SDL_CreateWindow("FARNGLOCKE", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                 SDL_WINDOW_RESIZABLE));
  if (!window_) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
  SDL_SetWindowMinimumSize(window_.get(), min_window_w, min_window_h);
  x11_ = X11Link::open(window_.get());
  screen_.emplace(window_.get(), x11_.get());
  SDL_DisplayMode mode{};
  const int refresh =
      SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
  frame_period_ =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / refresh));
  SDL_StartTextInput();
  volume_ = std::clamp(settings.volume, 0, 100);
  audio_.set_volume(volume_ / 100.0);
  muted_ = settings.mute;
  std::vector<KeyTranslator::Remap> remaps;
  for (const Settings::KeyMapping& km : settings.key_map) {
    const SDL_Scancode host = SDL_GetScancodeFromName(km.host.c_str());
    const auto pc = keys::key_for_setting(km.pc);
    if (host == SDL_SCANCODE_UNKNOWN || !pc) {
      std::cerr << "farnglocke: [keys]: no key named '"
                << (host == SDL_SCANCODE_UNKNOWN ? km.host : km.pc) << "'; that line is left out\n";
      continue;
    }
    remaps.push_back({host, *pc});
  }
  keys_.set_remaps(std::move(remaps));
  for (int i = 0; i < SDL_NumJoysticks(); ++i) open_controller(i);
  audio_.set_muted(muted_);
  audio_.restart(m.now(), true);
  update_title();
}

WindowDriver::~WindowDriver() {
  if (stats_) {
    std::cerr << "window (" << screen_->name() << "): first frame " << std::lround(first_frame_ms_)
              << " ms after start, " << frames_ << " frames shown, " << audio_.underruns()
              << " sound underruns, sound " << (audio_.open() ? "on" : "off") << "\n";
  }
}

// Virtual time that is over at wall time `wall`: the program may have run ahead of it.
pc::Ticks WindowDriver::settled_time(Clock::time_point wall) const {
  if (paused_) return machine_.now();
  return std::min(pacer_.virtual_at(wall), idle_ ? idle_until_ : machine_.now());
}

// A change waits for its frame; otherwise the program may go on to the next blink step (the
// window wakes there anyway, and 7.5 times a second at most in graphics).
pc::Ticks WindowDriver::run_ahead_limit(Clock::time_point wall) const {
  if (paused_) return 0;
  if (changes_.waiting() || expose_ || machine_.video().generation() != shown_generation_)
    return pacer_.virtual_at(std::max(next_frame_, wall));
  return next_phase_change(pacer_.virtual_at(wall));
}

void WindowDriver::trim() {
  std::uint64_t keep = audio_.tone_cursor();
  if (script_) keep = std::min(keep, script_->tones_read());
  machine_.speaker().discard_before(keep);
}

void WindowDriver::on_time(pc::Machine& m) {
  if (script_) script_->step(m);
  changes_.note(m);
  const auto wall = Clock::now();
  if (wall >= next_events_) {
    next_events_ = wall + frame_period_;
    look_at_events(wall);
    hold_while_paused();
    refresh(wall);
  }
  pacer_.keep_pace(m, *this);
}

pc::Ticks WindowDriver::on_idle(pc::Machine& m, pc::Ticks until) {
  if (script_) {
    if (script_->step(m)) return m.now();
    until = std::clamp(script_->deadline(m), m.now(), until);
  }
  changes_.waits(m);
  // Events are looked at once a frame here; a sleep below wakes for them at once anyway.
  if (const auto wall = Clock::now(); wall >= next_events_) {
    next_events_ = wall + frame_period_;
    input_ = false;
    look_at_events(wall);
    hold_while_paused();
    if (input_) return m.now();
  }
  idle_ = true;
  idle_until_ = until;
  const pc::Ticks reached = pacer_.idle(m, until, *this);
  idle_ = false;
  return reached;
}

Clock::time_point WindowDriver::next_wake(Clock::time_point wall,
                                          Clock::time_point deadline) const {
  Clock::time_point wake = deadline;
  const pc::Video& v = machine_.video();
  if (v.generation() != shown_generation_ || expose_)
    wake = std::min(wake, std::max(next_frame_, expose_ ? wall : changes_.due(pacer_, wall)));
  if (!v.graphics() && !paused_) {
    const pc::Ticks t = settled_time(wall);
    wake = std::min(wake, std::max(next_frame_, pacer_.wall_at(next_phase_change(t))));
  }
  if (audio_.wants_pump(machine_.speaker())) wake = std::min(wake, wall + audio_interval);
  wake = std::min(wake, notices_.next_change(wall));
  return std::max(wake, wall);
}

bool WindowDriver::wait_until(Clock::time_point deadline) {
  for (;;) {
    auto wall = Clock::now();
    refresh(wall);
    if (wall >= deadline) return false;
    const auto wake = next_wake(wall, deadline);
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wake - wall).count();
    input_ = false;
    wait_for_events(wall, static_cast<int>(std::max<long long>(ms, 1)));
    next_events_ = Clock::now() + frame_period_;  // the wait has just looked at them
    if (paused_) {
      hold_while_paused();
      return false;
    }
    if (input_) return true;
  }
}

bool WindowDriver::pump_events() {
  SDL_Event e;
  bool any = false;
  while (SDL_PollEvent(&e)) {
    handle(e);
    any = true;
  }
  keys_.end_of_events();
  return any;
}

void WindowDriver::wait_for_events(Clock::time_point wall, int ms) {
  if (!x11_) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, ms)) {
      handle(e);
      pump_events();
    }
    return;
  }
  // The X server wakes us; SDL's other sources are looked at each frame while they may have
  // something (an open controller, an input method after a key) and once a second else
  // (a controller plugged in).
  const bool often = !controllers_.empty() || wall < pump_often_until_;
  if (often)
    ms = std::min(
        ms, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(frame_period_).count()));
  look_at_events(Clock::now(), x11_->wait(ms));
}

void WindowDriver::look_at_events(Clock::time_point wall, std::optional<bool> sent) {
  if (x11_) {
    // Nothing from the X server and SDL's other sources not due: nothing to ask SDL.
    const bool others_due =
        !controllers_.empty() || wall < pump_often_until_ || wall >= next_full_pump_;
    if (!others_due && !(sent ? *sent : x11_->wait(0))) return;
    next_full_pump_ = wall + full_pump_period;
  }
  if (pump_events()) pump_often_until_ = wall + pump_often_after_event;
}

void WindowDriver::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      throw frontends::Halt{0};
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          throw frontends::Halt{0};
        case SDL_WINDOWEVENT_FOCUS_LOST:
          keys_.release_all();
          pad_.release_all();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
          expose_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
      if (frontend_key(e.key) || paused_) break;
      keys_.key_down(e.key);
      break;
    case SDL_KEYUP:
      if (!paused_) keys_.key_up(e.key);
      break;
    case SDL_TEXTINPUT:
      if (!paused_) keys_.text(e.text.text, static_cast<std::uint16_t>(SDL_GetModState()));
      break;
    case SDL_CONTROLLERDEVICEADDED:
      open_controller(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      pad_.release_all();
      std::erase_if(controllers_, [&](const auto& c) {
        return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c.get())) == e.cdevice.which;
      });
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (!paused_)
        pad_.button(static_cast<SDL_GameControllerButton>(e.cbutton.button),
                    e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (!paused_) pad_.axis(static_cast<SDL_GameControllerAxis>(e.caxis.axis), e.caxis.value);
      break;
    default:
      break;
  }
}

// The window's own keys, none of which the programs use: Alt+Enter, F12, Ctrl+F1, Ctrl+F7,
// Ctrl+F8, Ctrl+F9, Alt+Pause.
bool WindowDriver::frontend_key(const SDL_KeyboardEvent& k) {
  const SDL_Scancode code = k.keysym.scancode;
  const std::uint16_t mod = k.keysym.mod;
  if (code == SDL_SCANCODE_F1 && (mod & KMOD_CTRL)) {
    if (!k.repeat) help_shown_ = !help_shown_;
    return true;
  }
  if ((code == SDL_SCANCODE_F7 || code == SDL_SCANCODE_F9) && (mod & KMOD_CTRL)) {
    change_volume(code == SDL_SCANCODE_F9);
    return true;
  }
  if ((code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) && (mod & KMOD_ALT)) {
    if (!k.repeat) {
      const bool full = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
      SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      expose_ = true;
    }
    return true;
  }
  if (code == SDL_SCANCODE_F12) {
    if (!k.repeat) screenshot();
    return true;
  }
  if (code == SDL_SCANCODE_F8 && (mod & KMOD_CTRL)) {
    if (!k.repeat) {
      muted_ = !muted_;
      audio_.set_muted(muted_);
      notices_.post(overlay::mute_notice(muted_));
    }
    return true;
  }
  if (code == SDL_SCANCODE_PAUSE && (mod & KMOD_ALT)) {
    if (!k.repeat) {
      paused_ = !paused_;
      notices_.set_paused(paused_);
      if (paused_) {
        keys_.release_all();
        pad_.release_all();
      }
    }
    return true;
  }
  return false;
}

// Alt+Pause stops the clock: nothing runs until it is pressed again (or the window closes).
void WindowDriver::hold_while_paused() {
  if (!paused_) return;
  audio_.restart(machine_.now(), true);
  while (paused_) {
    const auto wall = Clock::now();
    update_title();
    if (expose_) present();
    update_overlay(wall);
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(
                        std::min(notices_.next_change(wall), wall + std::chrono::seconds(1)) - wall)
                        .count();
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, static_cast<int>(std::max<long long>(ms, 1)))) handle(e);
  }
  pacer_.resume(machine_.now(), Clock::now());
  audio_.restart(machine_.now(), true);
  update_title();
}

void WindowDriver::refresh(Clock::time_point wall) {
  const pc::Ticks t = settled_time(wall);
  audio_.pump(machine_.speaker(), t);
  trim();
  const pc::Video& v = machine_.video();
  const std::uint64_t generation = v.generation();
  const int phase = v.graphics() ? 0 : render::Renderer::phase(t);
  changes_.note(machine_);
  if ((generation != shown_generation_ || phase != shown_phase_ || expose_) &&
      wall >= next_frame_ && (expose_ || wall >= changes_.due(pacer_, wall))) {
    // Only the rows that may have changed are drawn again, and only the part that differs
    // is sent (a program may rewrite the same screen).
    const Rect changed = shown_.update(machine_, t);
    shown_generation_ = generation;
    shown_phase_ = phase;
    changes_.shown();
    if (expose_ || !is_empty(changed)) {
      present(expose_ ? whole_picture : changed);
      next_frame_ = wall + frame_period_;
    }
  }
  update_overlay(wall);
  update_title();
}

void WindowDriver::present(Rect changed) {
  const bool full = expose_ || changed == whole_picture;
  expose_ = false;
  int w = 0, h = 0;
  screen_->output_size(w, h);
  const Rect r = fit_picture(w, h, settings_.integer_scaling, settings_.aspect);
  if (overlay_lines_.empty()) {
    screen_->show(shown_.picture(), r, changed, full);
  } else {
    // The lines go over a copy of the changed rows and of their own box; shown_ stays the
    // PC's picture.
    const Rect box{overlay_box_.x, overlay_box_.y, overlay_box_.w, overlay_box_.h};
    const Rect area = full ? whole_picture : united(changed, box);
    const auto row_bytes = static_cast<std::ptrdiff_t>(render::picture_width) * 4;
    const render::Picture& pc_picture = shown_.picture();
    std::copy(pc_picture.rgba.begin() + area.y * row_bytes,
              pc_picture.rgba.begin() + (area.y + area.h) * row_bytes,
              composed_.rgba.begin() + area.y * row_bytes);
    composed_.border = pc_picture.border;
    overlay::paint(composed_.rgba, render::picture_width, render::picture_height, overlay_box_,
                   overlay_lines_, machine_.character_rom());
    screen_->show(composed_, r, area, full);
  }
  ++frames_;
  if (first_frame_ms_ < 0 && stats_) first_frame_ms_ = ms_since_process_start();
}

void WindowDriver::screenshot() {
  // The picture saved is the display now; the window shows it whole at its next frame.
  if (!is_empty(shown_.update(machine_, settled_time(Clock::now())))) expose_ = true;
  const std::filesystem::path folder = pictures_folder();
  std::filesystem::path file = folder / ("farnglocke-" + timestamp() + ".png");
  for (int n = 2; std::filesystem::exists(file); ++n)
    file = folder / ("farnglocke-" + timestamp() + "-" + std::to_string(n) + ".png");
  if (render::write_png(file, shown_.picture())) {
    std::cerr << "farnglocke: screenshot saved to " << file.string() << "\n";
    notices_.post("screenshot saved to " + file.string());
  } else {
    std::cerr << "farnglocke: cannot write the screenshot " << file.string() << "\n";
    notices_.post("cannot write the screenshot " + file.string());
  }
}

void WindowDriver::change_volume(bool louder) {
  volume_ = overlay::stepped_volume(volume_, louder);
  audio_.set_volume(volume_ / 100.0);
  notices_.post(overlay::volume_notice(volume_, muted_));
}

void WindowDriver::open_controller(int device_index) {
  if (!SDL_IsGameController(device_index)) return;
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
  for (const auto& c : controllers_)
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c.get())) == id) return;
  if (SDL_GameController* c = SDL_GameControllerOpen(device_index)) controllers_.emplace_back(c);
}

void WindowDriver::update_overlay(Clock::time_point wall) {
  // Nothing over the picture, nothing to be shown and no notice posted since: as it was.
  if (overlay_lines_.empty() && !help_shown_ && notices_.generation() == overlay_generation_ &&
      wall < overlay_next_change_)
    return;
  overlay_generation_ = notices_.generation();
  overlay_next_change_ = notices_.next_change(wall);
  std::vector<std::string> lines;
  overlay::Box box;
  if (help_shown_) {
    lines = overlay::help_lines(machine_.program(), overlay::Frontend::window);
    // A notice takes the overview's title line meanwhile.
    if (std::string notice = notices_.line(wall); !notice.empty())
      lines.front() = std::move(notice);
    box = overlay::help_box(lines, render::picture_width, render::picture_height);
  } else if (std::string notice = notices_.line(wall); !notice.empty()) {
    lines.push_back(std::move(notice));
    box = overlay::notice_box(render::picture_width, render::picture_height);
  }
  if (lines == overlay_lines_) return;
  const Rect before{overlay_box_.x, overlay_box_.y, overlay_box_.w, overlay_box_.h};
  overlay_lines_ = std::move(lines);
  overlay_box_ = overlay_lines_.empty() ? overlay::Box{} : box;
  Rect area = united(before, Rect{box.x, box.y, box.w, box.h});
  // Nothing drawn yet: the PC's picture first, under the lines.
  if (!shown_.valid()) area = united(area, shown_.update(machine_, settled_time(wall)));
  present(area);
}

void WindowDriver::update_title() {
  // Made again only when what it tells changed (this runs at every frame).
  if (title_program_ == machine_.program() && title_paused_ == paused_ && title_muted_ == muted_ &&
      !title_.empty())
    return;
  title_program_ = machine_.program();
  title_paused_ = paused_;
  title_muted_ = muted_;
  std::string title = "FARNGLOCKE";
  if (!machine_.program().empty()) {
    std::string name = machine_.program();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    title += " \u2013 " + name;
  }
  if (paused_) title += " \u2013 paused (Alt+Pause)";
  if (muted_) title += " \u2013 muted (Ctrl+F8)";
  if (title != title_) {
    title_ = title;
    SDL_SetWindowTitle(window_.get(), title_.c_str());
  }
}

}  // namespace

std::unique_ptr<pc::Driver> create(pc::Machine& machine, const Settings& settings,
                                   script::Runner* script) {
  return std::make_unique<WindowDriver>(machine, settings, script);
}

}  // namespace window
