// Screen: the graphics screen's bytes, opaque sprite copies, the four stepping operations
// with their hit reports, numbers, texts, colours and the title screen.

#include <string>
#include <utility>
#include <vector>

#include "raketenflug/shooter.h"

namespace raketenflug {

namespace {

constexpr std::uint16_t screen_bytes_mask = 0x3FFF;  // 16 KB of display memory
constexpr std::uint8_t retrace_bit = pc::status_vertical_retrace;
constexpr int title_steps = 65536;
constexpr int title_delay_count = 170;
constexpr int star_tries = 400;

// (line y, byte column) to the offset in display memory: even lines first, then odd ones.
std::uint16_t offsetOf(int y, int x) {
  const int offset =
      (y & 1) * pc::graphics_odd_rows_offset + (y >> 1) * pc::graphics_bytes_per_row + x;
  return static_cast<std::uint16_t>(static_cast<unsigned>(offset) & screen_bytes_mask);
}

}  // namespace

std::uint8_t Shooter::screenAt(std::uint16_t address) const {
  return machine.memory().read(pc::colour_video_segment, address & screen_bytes_mask);
}

void Shooter::setScreenAt(std::uint16_t address, std::uint8_t value) {
  machine.memory().write(pc::colour_video_segment, address & screen_bytes_mask, value);
}

std::uint8_t Shooter::screenByte(int y, int x) const {
  return screenAt(offsetOf(y, x));
}

void Shooter::setScreenByte(int y, int x, std::uint8_t value) {
  setScreenAt(offsetOf(y, x), value);
}

void Shooter::drawSprite(SpriteId id, int y, int x) {
  const Sprite& sp = sprites[id];
  for (int r = 0; r < sp.height; ++r)
    for (int b = 0; b < sp.width; ++b) setScreenByte(y + r, x + b, sp.at(r, b));
}

void Shooter::eraseSprite(SpriteId id, int y, int x) {
  eraseRect(sprites[id].height, sprites[id].width, y, x);
}

void Shooter::eraseRect(int height, int width, int y, int x) {
  for (int r = 0; r < height; ++r)
    for (int b = 0; b < width; ++b) setScreenByte(y + r, x + b, 0);
}

void Shooter::recolour(int height, int width, int y, int x, int from, int to) {
  for (int r = 0; r < height; ++r) {
    for (int b = 0; b < width; ++b) {
      std::uint8_t byte = screenByte(y + r, x + b);
      for (int shift = 0; shift < 8; shift += 2) {
        if (((byte >> shift) & 3) == from)
          byte = static_cast<std::uint8_t>((byte & ~(3 << shift)) | (to << shift));
      }
      setScreenByte(y + r, x + b, byte);
    }
  }
}

void Shooter::recolour(SpriteId id, int y, int x, int from, int to) {
  recolour(sprites[id].height, sprites[id].width, y, x, from, to);
}

std::optional<HitPoint> Shooter::testByte(int y, int x, std::optional<HitPoint> hit) const {
  return screenByte(y, x) != 0 ? std::optional<HitPoint>{HitPoint{y, x}} : hit;
}

std::optional<HitPoint> Shooter::stepDown(SpriteId id, int y, int x) {
  const Sprite& sp = sprites[id];
  for (int b = 0; b < sp.width; ++b) setScreenByte(y, x + b, 0);
  for (int r = 0; r + 1 < sp.height; ++r)
    for (int b = 0; b < sp.width; ++b) setScreenByte(y + 1 + r, x + b, sp.at(r, b));
  std::optional<HitPoint> hit;
  const int line = y + sp.height;
  for (int b = 0; b < sp.width; ++b) {
    hit = testByte(line, x + b, hit);
    setScreenByte(line, x + b, sp.at(sp.height - 1, b));
  }
  return hit;
}

std::optional<HitPoint> Shooter::stepUp(SpriteId id, int y, int x) {
  const Sprite& sp = sprites[id];
  std::optional<HitPoint> hit;
  for (int b = 0; b < sp.width; ++b) hit = testByte(y - 1, x + b, hit);
  drawSprite(id, y - 1, x);
  for (int b = 0; b < sp.width; ++b) setScreenByte(y - 1 + sp.height, x + b, 0);
  return hit;
}

std::optional<HitPoint> Shooter::stepLeft(SpriteId id, int y, int x) {
  const Sprite& sp = sprites[id];
  std::optional<HitPoint> hit;
  for (int r = 0; r < sp.height; ++r) {
    setScreenByte(y + r, x + sp.width - 1, 0);
    hit = testByte(y + r, x - 1, hit);
    for (int b = 0; b < sp.width; ++b) setScreenByte(y + r, x - 1 + b, sp.at(r, b));
  }
  return hit;
}

std::optional<HitPoint> Shooter::stepRight(SpriteId id, int y, int x) {
  const Sprite& sp = sprites[id];
  std::optional<HitPoint> hit;
  for (int r = 0; r < sp.height; ++r) {
    setScreenByte(y + r, x, 0);
    hit = testByte(y + r, x + sp.width, hit);
    for (int b = 0; b < sp.width; ++b) setScreenByte(y + r, x + 1 + b, sp.at(r, b));
  }
  return hit;
}

void Shooter::drawNumber(std::uint32_t value, int px, int py) {
  // The value counts units of five points: its digits v / 2000, then the remainders / 200,
  // / 20 and / 2, then the last remainder times 5 are exactly the digits of 5 v. Leading
  // zeros are left out; a value of 20000 or more simply gets a sixth digit.
  const std::string digits = std::to_string(5 * value);
  int x = px / 4;
  for (char d : digits) {
    drawSprite(SpriteId::digit0 + (d - '0'), py, x);
    x += 2;
  }
}

void Shooter::printChars(const Text& text, bool erase) {
  pc::VideoBios& bios = machine.video_bios();
  bios.set_cursor(0, text.row, text.column);
  for (char c : text.chars) {
    auto ch = static_cast<std::uint8_t>(c);
    if (erase && ch > ' ') ch = ' ';
    bios.teletype(ch, 0, text.colour);
  }
}

void Shooter::printText(const Text& text) {
  printChars(text, false);
}

void Shooter::eraseText(const Text& text) {
  printChars(text, true);
}

void Shooter::blinkText(const Text& text, int count, Sound sound) {
  for (int step = 0; step < count; ++step) {
    if (step % 2 == 0)
      printText(text);
    else
      eraseText(text);
    playSoundAndWait(sound);
  }
}

void Shooter::drawChar(int px, int py, std::uint8_t ch, std::uint8_t colour) {
  const auto& rom = machine.character_rom();
  for (int line = 0; line < 8; ++line) {
    const std::uint8_t bits =
        rom[static_cast<std::size_t>(ch) * 8 + static_cast<std::size_t>(line)];
    for (int half = 0; half < 2; ++half) {
      std::uint8_t byte = 0;
      for (int p = 0; p < 4; ++p)
        if (bits & (0x80 >> (half * 4 + p)))
          byte = static_cast<std::uint8_t>(byte | colour << (6 - 2 * p));
      setScreenByte(py + line, px / 4 + half, byte);
    }
  }
}

void Shooter::setBackground(int colour) {
  if (!colourMonitor) return;
  while ((machine.in(pc::port_video_status)&retrace_bit) == 0) {
  }
  machine.video_bios().set_background(colour & 0x0F);
}

void Shooter::setPalette(int palette) {
  if (!colourMonitor) return;
  machine.video_bios().set_palette(palette);
}

void Shooter::setScheme(int n) {
  if (n % 2 != 0) {
    setBackground(1);
    setPalette(0);
  } else {
    setBackground(0);
    setPalette(1);
  }
}

void Shooter::useMonochromeSprites() {
  sprites.useMonochrome();
  colourOfBonusTexts = 3;
}

void Shooter::clearScreen() {
  for (std::uint16_t a = 0; a <= screen_bytes_mask; ++a) setScreenAt(a, 0);
}

std::optional<TypedKey> Shooter::showTitle() {
  // 1-2: the white panel and "presents".
  recolour(48, 192 / 4, 0, 64 / 4, 0, 3);
  printText({3, 7, 16, "presents"});
  // 3: the title letters, each with a colour-2 copy 4 pixels to its left.
  auto drawLetter = [&](char letter, int px, int py) {
    const SpriteId id = titleLetter(letter);
    drawSprite(id, py, px / 4);
    recolour(id, py, px / 4, 1, 2);
    drawSprite(id, py, px / 4 + 1);
  };
  const std::string_view line1 = title_line1, line2 = title_line2;
  for (std::size_t i = 0; i < line1.size(); ++i)
    drawLetter(line1[i], 96 + 28 * static_cast<int>(i), 76);
  for (std::size_t i = 0; i < line2.size(); ++i)
    drawLetter(line2[i], 44 + 24 * static_cast<int>(i), 120);
  // 4: five slanted bars, each with a whoosh.
  for (int k = 0; k < 5; ++k) {
    const int top = 156 + 6 * k, left = (44 + 44 * k) / 4;
    for (int row = 0; row < 12 - 2 * k; ++row)
      for (int b = 0; b < 19; ++b) setScreenByte(top + row, left - row + b, 0xAA);
    playSoundAndWait(Sound::whoosh);
  }
  // 5: the signature.
  drawSprite(SpriteId::signature, 172, 296 / 4);
  if (colourMonitor) recolour(SpriteId::signature, 172, 296 / 4, 3, 1);
  // 6: stars on free places of the whole display memory.
  std::vector<std::pair<std::uint16_t, std::uint8_t>> stars;
  for (int t = 0; t < star_tries; ++t) {
    const std::uint16_t r = random();
    const auto address = static_cast<std::uint16_t>(r & screen_bytes_mask);
    if (address == 0 || screenAt(address) != 0 ||
        screenAt(static_cast<std::uint16_t>(address + 1)) != 0)
      continue;
    const auto mask = static_cast<std::uint8_t>(0xC0 >> (2 * (stars.size() % 4)));
    setScreenAt(address, static_cast<std::uint8_t>(r & mask));
    stars.emplace_back(address, mask);
  }
  // 7: the maker line in the panel, and the bar below it.
  eraseRect(40, 184 / 4, 4, 68 / 4);
  int x = 88 / 4;
  for (int i = 0; i < 8; ++i) {
    const SpriteId id = SpriteId::makerFirst + i;
    drawSprite(id, 8, x);
    recolour(id, 8, x, 1, 3);
    x += sprites[id].width + (i == 5 ? 0 : 1);
  }
  recolour(14, 176 / 4, 28, 72 / 4, 0, 3);
  // 8: twinkle until a key or the time-out; the end marker of the list is a step of its own.
  std::size_t next = 0;
  for (int step = 0; step < title_steps; ++step) {
    if (next < stars.size()) {
      const auto [address, mask] = stars[next++];
      const auto high = static_cast<std::uint8_t>(random() >> 8);
      setScreenAt(address, static_cast<std::uint8_t>((screenAt(address) + high) & mask));
    } else {
      next = 0;
    }
    busyWait(title_delay_count, title_countdown_step);
    if (auto k = pollKey()) return k;
  }
  return std::nullopt;
}

}  // namespace raketenflug
