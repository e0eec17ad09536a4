#include "frontends/window/dirty.h"

#include <algorithm>
#include <cstring>

namespace window {

namespace {

constexpr std::size_t pixel_bytes = 4;
constexpr std::size_t row_bytes = render::picture_width * pixel_bytes;

// Pixel x of a picture line, as one word.
std::uint32_t pixel(const std::uint8_t* line, int x) {
  std::uint32_t v;
  std::memcpy(&v, line + static_cast<std::ptrdiff_t>(x) * pixel_bytes, pixel_bytes);
  return v;
}

// For each of `size` destination pixels, the source pixel (of `source_size`) under its centre.
std::vector<int> centre_samples(int size, int source_size) {
  std::vector<int> samples(static_cast<std::size_t>(std::max(size, 0)));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const auto n = static_cast<std::int64_t>(2 * i + 1) * source_size;
    samples[i] = static_cast<int>(n / (2 * static_cast<std::int64_t>(size)));
  }
  return samples;
}

// The destination range [first, last) whose samples lie in [from, to).
std::pair<int, int> covering(const std::vector<int>& samples, int from, int to) {
  const auto first = std::lower_bound(samples.begin(), samples.end(), from);
  const auto last = std::lower_bound(first, samples.end(), to);
  return {static_cast<int>(first - samples.begin()), static_cast<int>(last - samples.begin())};
}

}  // namespace

Rect united(const Rect& a, const Rect& b) {
  if (is_empty(a)) return b;
  if (is_empty(b)) return a;
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

Rect changed_region(const render::Picture& before, const render::Picture& after, int first_y,
                    int end_y, int first_x, int end_x) {
  first_y = std::max(first_y, 0);
  end_y = std::min(end_y, render::picture_height);
  first_x = std::max(first_x, 0);
  end_x = std::min(end_x, render::picture_width);
  if (first_x >= end_x) return {};
  int top = -1, bottom = -1;
  int left = end_x, right = first_x;  // columns [left, right)
  const std::size_t span = static_cast<std::size_t>(end_x - first_x) * pixel_bytes;
  for (int y = first_y; y < end_y; ++y) {
    const std::uint8_t* a = before.rgba.data() + static_cast<std::size_t>(y) * row_bytes;
    const std::uint8_t* b = after.rgba.data() + static_cast<std::size_t>(y) * row_bytes;
    if (std::memcmp(a + first_x * pixel_bytes, b + first_x * pixel_bytes, span) == 0) continue;
    if (top < 0) top = y;
    bottom = y;
    // Only the columns outside the band found so far need looking at.
    for (int x = first_x; x < left; ++x) {
      if (pixel(a, x) != pixel(b, x)) {
        left = x;
        break;
      }
    }
    for (int x = end_x - 1; x >= right; --x) {
      if (pixel(a, x) != pixel(b, x)) {
        right = x + 1;
        break;
      }
    }
  }
  if (top < 0) return {};
  return Rect{left, top, right - left, bottom - top + 1};
}

ShownPicture::CursorLook ShownPicture::cursor_look(const pc::Video& v) {
  if (v.graphics()) return {};
  const pc::Cursor c = v.cursor(v.shown_page());
  return {v.shown_page(),    c.row, c.column, v.cursor_start_line(), v.cursor_end_line(),
          v.cursor_visible()};
}

// The picture lines [first_y, end_y) just drawn into scratch_ go into the shown picture where
// they differ from it; returns the part that does.
Rect ShownPicture::take_lines(int first_y, int end_y, int first_x, int end_x) {
  shown_.border = scratch_.border;
  const Rect r = changed_region(shown_, scratch_, first_y, end_y, first_x, end_x);
  // Outside r the lines are the same already.
  for (int y = r.y; y < r.y + r.h; ++y) {
    const auto offset = static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row_bytes +
                                                    static_cast<std::size_t>(r.x) * pixel_bytes);
    std::copy_n(scratch_.rgba.begin() + offset, static_cast<std::size_t>(r.w) * pixel_bytes,
                shown_.rgba.begin() + offset);
  }
  return r;
}

Rect ShownPicture::update(const pc::Machine& machine, pc::Ticks now) {
  constexpr int row_height = render::picture_height / pc::text_rows;
  const pc::Video& v = machine.video();
  const int phase = v.graphics() ? 0 : render::Renderer::phase(now);
  const CursorLook cursor = cursor_look(v);
  Rect changed;
  if (!valid_) {
    renderer_.render(machine, now, shown_);
    changed = whole_picture;
  } else if (v.graphics()) {
    // Line by line: a sprite seldom fills a whole row of cells.
    const auto lines = v.graphics_lines_changed_since(mark_);
    for (int y = 0; y < pc::graphics_height; ++y) {
      if (!lines[static_cast<std::size_t>(y)]) continue;
      renderer_.render_graphics_lines(machine, scratch_, y, y + 1);
      changed = united(changed, take_lines(2 * y, 2 * y + 2));
    }
  } else {
    // Whole rows where characters changed or blink; elsewhere only the cells where the
    // cursor was and is, when it blinked, moved or changed its look (a blink draws one cell).
    std::bitset<pc::text_rows> rows = v.rows_changed_since(mark_);
    if (phase != phase_) rows |= render::Renderer::blinking_character_rows(machine);
    for (int row = 0; row < pc::text_rows; ++row) {
      if (!rows[static_cast<std::size_t>(row)]) continue;
      renderer_.render_rows(machine, now, scratch_, row, row + 1);
      changed = united(changed, take_lines(row * row_height, (row + 1) * row_height));
    }
    if (phase != phase_ || !(cursor == cursor_)) {
      const int cell_w = render::picture_width / v.columns();
      auto draw_cell = [&](const CursorLook& c) {
        if (c.row < 0 || c.row >= pc::text_rows || rows[static_cast<std::size_t>(c.row)]) return;
        renderer_.render_cells(machine, now, scratch_, c.row, c.column, c.column + 1);
        changed = united(changed, take_lines(c.row * row_height, (c.row + 1) * row_height,
                                             c.column * cell_w, (c.column + 1) * cell_w));
      };
      draw_cell(cursor);
      if (cursor.row != cursor_.row || cursor.column != cursor_.column) draw_cell(cursor_);
    }
  }
  valid_ = true;
  mark_ = v.mark();
  phase_ = phase;
  cursor_ = cursor;
  return changed;
}

Scaler::Scaler(Rect area, int width, int height)
    : area_(area),
      width_(width),
      height_(height),
      source_x_(centre_samples(area.w, render::picture_width)),
      source_y_(centre_samples(area.h, render::picture_height)) {}

Rect Scaler::target_of(Rect region) const {
  const int x0 = std::clamp(region.x, 0, render::picture_width);
  const int x1 = std::clamp(region.x + region.w, x0, render::picture_width);
  const int y0 = std::clamp(region.y, 0, render::picture_height);
  const int y1 = std::clamp(region.y + region.h, y0, render::picture_height);
  auto [first_x, last_x] = covering(source_x_, x0, x1);
  auto [first_y, last_y] = covering(source_y_, y0, y1);
  first_x = std::max(first_x, -area_.x);
  last_x = std::min(last_x, width_ - area_.x);
  first_y = std::max(first_y, -area_.y);
  last_y = std::min(last_y, height_ - area_.y);
  if (first_x >= last_x || first_y >= last_y) return {};
  return Rect{area_.x + first_x, area_.y + first_y, last_x - first_x, last_y - first_y};
}

void Scaler::scale(const std::uint32_t* picture, Rect region, std::uint32_t* dest,
                   int pitch) const {
  const Rect target = target_of(region);
  if (is_empty(target)) return;
  const int first_x = target.x - area_.x, first_y = target.y - area_.y;
  const auto width = static_cast<std::size_t>(target.w);
  const std::uint32_t* previous = nullptr;
  for (int dy = first_y; dy < first_y + target.h; ++dy) {
    std::uint32_t* out = dest + static_cast<std::ptrdiff_t>(area_.y + dy) * pitch + target.x;
    const int sy = source_y_[static_cast<std::size_t>(dy)];
    if (previous && source_y_[static_cast<std::size_t>(dy - 1)] == sy) {
      std::memcpy(out, previous, width * sizeof *out);  // a repeated picture row
    } else {
      const std::uint32_t* in = picture + static_cast<std::ptrdiff_t>(sy) * render::picture_width;
      const int* sx = source_x_.data() + first_x;
      for (std::size_t i = 0; i < width; ++i) out[i] = in[sx[i]];
    }
    previous = out;
  }
}

}  // namespace window
