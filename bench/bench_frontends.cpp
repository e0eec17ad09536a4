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

#include "frontends/window/layout.h"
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
// Render, convert into the streaming texture, scale and present, as the window does it, in a
// 1024x768 window (on SDL's offscreen driver where there is no display).
void BM_WindowFrame(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_Window* win = SDL_CreateWindow("bench", 0, 0, 1024, 768, 0);
  SDL_Renderer* ren = win ? SDL_CreateRenderer(win, -1, 0) : nullptr;
  const std::uint32_t format = win ? SDL_GetWindowPixelFormat(win) : SDL_PIXELFORMAT_RGB888;
  SDL_Texture* tex =
      ren ? SDL_CreateTexture(ren, format, SDL_TEXTUREACCESS_STREAMING, 640, 400) : nullptr;
  if (!tex) {
    state.SkipWithError(SDL_GetError());
    SDL_Quit();
    return;
  }
  pc::Machine m{pc::MachineConfig{}};
  fill_text(m, 1);
  render::Renderer renderer;
  render::Picture picture;
  pc::Ticks t = 0;
  const window::Rect r = window::fit_picture(1024, 768, false);
  const SDL_Rect dst{r.x, r.y, r.w, r.h};
  for (auto _ : state) {
    renderer.render(m, t, picture);
    t += pc::ticks_from_ms(16);
    void* pixels = nullptr;
    int pitch = 0;
    SDL_LockTexture(tex, nullptr, &pixels, &pitch);
    SDL_ConvertPixels(640, 400, SDL_PIXELFORMAT_RGBA32, picture.rgba.data(), 640 * 4, format,
                      pixels, pitch);
    SDL_UnlockTexture(tex);
    SDL_RenderCopy(ren, tex, nullptr, &dst);
    SDL_RenderPresent(ren);
  }
  SDL_DestroyTexture(tex);
  SDL_DestroyRenderer(ren);
  SDL_DestroyWindow(win);
  SDL_Quit();
}
BENCHMARK(BM_WindowFrame)->Unit(benchmark::kMicrosecond);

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
