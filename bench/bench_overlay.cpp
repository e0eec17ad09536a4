// What the notices and the key overview cost a frame: painting them over a finished picture.
#include <benchmark/benchmark.h>

#include "assets/font.h"
#include "frontends/overlay/help.h"
#include "frontends/overlay/paint.h"
#include "frontends/render/renderer.h"

namespace {

void BM_PaintNotice(benchmark::State& state) {
  render::Picture picture;
  const std::vector<std::string> lines = {
      "printed to /home/user/.local/share/farnglocke/DRUCK-20260101-120000.txt"};
  const overlay::Box box = overlay::notice_box(render::picture_width, render::picture_height);
  for (auto _ : state) {
    overlay::paint(picture.rgba, render::picture_width, render::picture_height, box, lines,
                   assets::character_rom());
    benchmark::DoNotOptimize(picture.rgba.data());
  }
}
BENCHMARK(BM_PaintNotice);

void BM_PaintKeyOverview(benchmark::State& state) {
  render::Picture picture;
  const auto lines = overlay::help_lines("raketenflug", overlay::Frontend::window);
  const overlay::Box box = overlay::help_box(lines, render::picture_width, render::picture_height);
  for (auto _ : state) {
    overlay::paint(picture.rgba, render::picture_width, render::picture_height, box, lines,
                   assets::character_rom());
    benchmark::DoNotOptimize(picture.rgba.data());
  }
}
BENCHMARK(BM_PaintKeyOverview);

}  // namespace
