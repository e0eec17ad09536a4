#include "frontends/overlay/paint.h"

#include <algorithm>

#include "pc/cp437.h"

namespace overlay {

namespace {

constexpr int padding = 4;  // pixels between the box's edge and its text
constexpr std::uint8_t box_shade = 0x10;
constexpr std::uint8_t edge_shade = 0x80;
constexpr std::uint8_t text_shade = 0xEE;

std::size_t characters(std::string_view utf8) {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < utf8.size(); ++n) pc::cp437::next_utf8(utf8, pos);
  return n;
}

}  // namespace

Box notice_box(int picture_width, int picture_height) {
  const int h = glyph_height + 2 * padding;
  return {0, picture_height - h, picture_width, h};
}

Box help_box(const std::vector<std::string>& lines, int picture_width, int picture_height) {
  std::size_t widest = 0;
  for (const std::string& l : lines) widest = std::max(widest, characters(l));
  const int w = std::min(picture_width, static_cast<int>(widest) * glyph_width + 2 * padding);
  const int h =
      std::min(picture_height, static_cast<int>(lines.size()) * glyph_height + 2 * padding);
  return {(picture_width - w) / 2, (picture_height - h) / 2, w, h};
}

void paint(std::vector<std::uint8_t>& rgba, int picture_width, int picture_height, Box box,
           const std::vector<std::string>& lines, const pc::CharacterRom& font) {
  const int x0 = std::max(0, box.x), y0 = std::max(0, box.y);
  const int x1 = std::min(picture_width, box.x + box.w),
            y1 = std::min(picture_height, box.y + box.h);
  if (x0 >= x1 || y0 >= y1 || rgba.size() < std::size_t(picture_width * picture_height * 4)) return;
  auto put = [&](int x, int y, std::uint8_t shade) {
    std::uint8_t* p = &rgba[static_cast<std::size_t>((y * picture_width + x) * 4)];
    p[0] = p[1] = p[2] = shade;
    p[3] = 0xFF;
  };
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      put(x, y, y == y0 || y == y1 - 1 || x == x0 || x == x1 - 1 ? edge_shade : box_shade);
  int y = box.y + padding;
  for (const std::string& line : lines) {
    int x = box.x + padding;
    for (std::size_t pos = 0; pos < line.size();) {
      const char32_t c = pc::cp437::next_utf8(line, pos);
      const std::uint8_t code = pc::cp437::from_unicode(c).value_or('?');
      for (int row = 0; row < glyph_height; ++row) {
        const std::uint8_t bits = font[static_cast<std::size_t>(code) * 8 + row / 2];
        for (int col = 0; col < glyph_width; ++col) {
          const int px = x + col, py = y + row;
          if (px < x1 - 1 && py < y1 - 1 && (bits & (0x80 >> col))) put(px, py, text_shade);
        }
      }
      x += glyph_width;
    }
    y += glyph_height;
  }
}

}  // namespace overlay
