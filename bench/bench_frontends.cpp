// One frame of each frontend: the window's picture to the screen, the terminal's frame to bytes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

#include "frontends/render/renderer.h"
#include "pc/machine.h"
#ifdef FARNGLOCKE_HAVE_TERMINAL
#include "frontends/terminal/frame.h"
#include "frontends/terminal/output.h"
#endif
#ifdef FARNGLOCKE_HAVE_WINDOW
#include <SDL.h>

#include <memory>
#include <optional>
#include <stdexcept>

#include "frontends/window/dirty.h"
#include "frontends/window/layout.h"
#include "frontends/window/present.h"
#endif

namespace {

// A text screen full of varied characters and colours.
void fill_text(pc::Machine& m, unsigned seed) {
  std::mt19937 rng(seed);
  for (std::uint16_t i = 0; i < 80 * 25; ++i) {
    m.memory().write(pc::colour_video_segment, static_cast<std::uint16_t>(i * 2),
                     static_cast<std::uint8_t>(32 + rng() % 200));
    m.memory().write(pc::colour_video_segment, static_cast<std::uint16_t>(i * 2 + 1),
                     static_cast<std::uint8_t>(rng() % 128));
  }
}

void fill_graphics(pc::Machine& m, unsigned seed) {
  std::mt19937 rng(seed);
  m.video_bios().set_mode(pc::mode_graphics320);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) m.video().set_pixel(x, y, static_cast<int>(rng() % 4));
}

#ifdef FARNGLOCKE_HAVE_TERMINAL
// Every cell changes from frame to frame: the terminal's worst case.
void terminal_frame(benchmark::State& state, bool graphics, terminal::ColourMode mode) {
  pc::Machine a{pc::MachineConfig{}}, b{pc::MachineConfig{}};
  if (graphics) {
    fill_graphics(a, 1);
    fill_graphics(b, 2);
  } else {
    fill_text(a, 1);
    fill_text(b, 2);
  }
  terminal::Screen screen(mode);
  std::size_t bytes = 0;
  bool flip = false;
  for (auto _ : state) {
    const std::string out = screen.update(terminal::compose(flip ? a : b, 0, 80, 25));
    bytes += out.size();
    flip = !flip;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes/frame"] =
      static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
void BM_TerminalTextFrame(benchmark::State& s) {
  terminal_frame(s, false, terminal::ColourMode::truecolour);
}
void BM_TerminalGraphicsFrame(benchmark::State& s) {
  terminal_frame(s, true, terminal::ColourMode::truecolour);
}
void BM_TerminalTextFrame16(benchmark::State& s) {
  terminal_frame(s, false, terminal::ColourMode::palette16);
}
BENCHMARK(BM_TerminalTextFrame);
BENCHMARK(BM_TerminalGraphicsFrame);
BENCHMARK(BM_TerminalTextFrame16);
#endif

#ifdef FARNGLOCKE_HAVE_WINDOW
// The window's own path, frame after frame: the rows that changed drawn again and compared
// (ShownPicture), converted into the window's surface, scaled and sent (Presenter), in a
// 1024x768 window (on SDL's offscreen driver where there is no display). `change` is what
// the program does between two frames.
void window_frame(benchmark::State& state, void (*prepare)(pc::Machine&),
                  void (*change)(pc::Machine&, int frame), pc::Ticks frame_time) {
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  {
    std::unique_ptr<SDL_Window, void (*)(SDL_Window*)> win(
        SDL_CreateWindow("bench", 0, 0, 1024, 768, 0), SDL_DestroyWindow);
    std::unique_ptr<window::X11Link> x11 = win ? window::X11Link::open(win.get()) : nullptr;
    std::optional<window::Presenter> presenter;
    try {
      if (win) presenter.emplace(win.get(), x11.get());
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
    }
    if (presenter) {
      pc::Machine m{pc::MachineConfig{}};
      prepare(m);
      window::ShownPicture shown;
      int w = 0, h = 0;
      presenter->output_size(w, h);
      const window::Rect area = window::fit_picture(w, h, false);
      pc::Ticks t = 0;
      presenter->show(shown.picture(), area, shown.update(m, t), true);
      int frame = 0;
      double pixels = 0;
      for (auto _ : state) {
        change(m, ++frame);
        t += frame_time;
        const window::Rect changed = shown.update(m, t);
        presenter->show(shown.picture(), area, changed, false);
        pixels += static_cast<double>(changed.w) * changed.h;
      }
      state.counters["changed px/frame"] = pixels / static_cast<double>(state.iterations());
    }
  }
  SDL_Quit();
}

constexpr pc::Ticks one_frame = pc::ticks_from_ms(1000.0 / pc::refresh_hz);

void text_screen(pc::Machine& m) {
  fill_text(m, 1);
}
void sprite_field(pc::Machine& m) {
  fill_graphics(m, 1);
}
// Every cell new: the worst case.
void BM_WindowFrame(benchmark::State& s) {
  window_frame(
      s, text_screen, [](pc::Machine& m, int frame) { fill_text(m, 2 + frame % 2); }, one_frame);
}
// Only the cursor blinks: the frame of a program waiting for a key.
void BM_WindowFrameCursorBlink(benchmark::State& s) {
  window_frame(
      s, text_screen, [](pc::Machine&, int) {}, one_frame * render::cursor_blink_frames);
}
// A 16x16 sprite moves across the graphics screen, as in a game.
void BM_WindowFrameSprite(benchmark::State& s) {
  window_frame(
      s, sprite_field,
      [](pc::Machine& m, int frame) {
        const int x = frame % 300, y = 90;
        for (int dy = 0; dy < 16; ++dy) {
          m.video().set_pixel(x - 1, y + dy, 0);  // where it was
          for (int dx = 0; dx < 16; ++dx) m.video().set_pixel(x + dx, y + dy, 3);
        }
      },
      one_frame);
}
BENCHMARK(BM_WindowFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowFrameCursorBlink)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowFrameSprite)->Unit(benchmark::kMicrosecond);

void BM_RendererOnly(benchmark::State& state) {
  pc::Machine m{pc::MachineConfig{}};
  fill_text(m, 1);
  render::Renderer renderer;
  render::Picture picture;
  for (auto _ : state) {
    renderer.render(m, 0, picture);
    benchmark::DoNotOptimize(picture.rgba.data());
  }
}
BENCHMARK(BM_RendererOnly)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
