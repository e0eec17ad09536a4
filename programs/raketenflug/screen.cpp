// Screen: the graphics screen's bytes, opaque sprite copies, the four stepping operations
// with their hit reports, numbers, texts, colours and the title screen.

#include <string>
#include <utility>
#include <vector>

#include "raketenflug/shooter.h"

namespace raketenflug {

namespace {

// Writes all game graphics straight into display memory, addressed by line and byte column with
// four two-bit pixels to a byte; only texts, palette and background go through the BIOS. Sprites
// are opaque, so drawing replaces what was there. The step operations move a sprite by one line or
// one byte and report a non-zero byte in the strip it newly covers, which is how the game detects
// collisions. The title screen is built from the same operations.
constexpr std::uint16_t screen_bytes_mask = 0x3FFF;  // 16 KB of display memory
constexpr std::uint8_t retrace_bit = pc::status_vertical_retrace;
constexpr int title_steps = 65536;
constexpr int title_delay_count = 170;
constexpr int star_tries = 400;

// (line y, byte column) to the offset in display memory: even lines first, then odd ones.
std::uint16_t offset_of(int y, int x) {
  const int offset =
      (y & 1) * pc::graphics_odd_rows_offset + (y >> 1) * pc::graphics_bytes_per_row + x;
  return static_cast<std::uint16_t>(static_cast<unsigned>(offset) & screen_bytes_mask);
}

}  // namespace

std::uint8_t Shooter::screen_at(std::uint16_t address) const {
  return machine.memory().read(pc::colour_video_segment, address & screen_bytes_mask);
}

void Shooter::set_screen_at(std::uint16_t address, std::uint8_t value) {
  machine.memory().write(pc::colour_video_segment, address & screen_bytes_mask, value);
}

std::uint8_t Shooter::screen_byte(int y, int x) const {
  return screen_at(offset_of(y, x));
}

void Shooter::set_screen_byte(int y, int x, std::uint8_t value) {
  set_screen_at(offset_of(y, x), value);
}

void Shooter::draw_sprite(SpriteId id, int y, int x) {
  const Sprite& sp = sprites[id];
  for (int r = 0; r < sp.height; ++r)
    for (int b = 0; b < sp.width; ++b) set_screen_byte(y + r, x + b, sp.at(r, b));
}

void Shooter::erase_sprite(SpriteId id, int y, int x) {
  erase_rect(sprites[id].height, sprites[id].width, y, x);
}

void Shooter::erase_rect(int height, int width, int y, int x) {
  for (int r = 0; r < height; ++r)
    for (int b = 0; b < width; ++b) set_screen_byte(y + r, x + b, 0);
}

// Treats each two-bit pixel once, so a changed pixel is not matched again: from 1 to 2 turns 00 01
// 10 11 into 00 10 10 11. With from set to 0 it fills empty background.
void Shooter::recolour(int height, int width, int y, int x, int from, int to) {
  for (int r = 0; r < height; ++r) {
    for (int b = 0; b < width; ++b) {
      std::uint8_t byte = screen_byte(y + r, x + b);
      for (int shift = 0; shift < 8; shift += 2) {
        if (((byte >> shift) & 3) == from)
          byte = static_cast<std::uint8_t>((byte & ~(3 << shift)) | (to << shift));
      }
      set_screen_byte(y + r, x + b, byte);
    }
  }
}

void Shooter::recolour(SpriteId id, int y, int x, int from, int to) {
  recolour(sprites[id].height, sprites[id].width, y, x, from, to);
}

// A later find replaces an earlier one, so a step reports the last non-zero byte it tested: the
// rightmost for vertical steps, the lowest for sideways ones.
std::optional<HitPoint> Shooter::test_byte(int y, int x, std::optional<HitPoint> hit) const {
  return screen_byte(y, x) != 0 ? std::optional<HitPoint>{HitPoint{y, x}} : hit;
}

// Only the line below the old position is new to the sprite, so only that is tested, and each byte
// must be read before the sprite overwrites it. The caller changes its own y afterwards. The id
// may already be the next animation frame; frames of one cycle need equal sizes, or parts of the
// old one stay behind.
std::optional<HitPoint> Shooter::step_down(SpriteId id, int y, int x) {
  const Sprite& sp = sprites[id];
  for (int b = 0; b < sp.width; ++b) set_screen_byte(y, x + b, 0);
  for (int r = 0; r + 1 < sp.height; ++r)
    for (int b = 0; b < sp.width; ++b) set_screen_byte(y + 1 + r, x + b, sp.at(r, b));
  std::optional<HitPoint> hit;
  const int line = y + sp.height;
  for (int b = 0; b < sp.width; ++b) {
    hit = test_byte(line, x + b, hit);
    set_screen_byte(line, x + b, sp.at(sp.height - 1, b));
  }
  return hit;
}

std::optional<HitPoint> Shooter::step_up(SpriteId id, int y, int x) {
  const Sprite& sp = sprites[id];
  std::optional<HitPoint> hit;
  // The test must come before draw_sprite, which covers this line.
  for (int b = 0; b < sp.width; ++b) hit = test_byte(y - 1, x + b, hit);
  draw_sprite(id, y - 1, x);
  // The last line of the old position is the one part the new copy does not cover.
  for (int b = 0; b < sp.width; ++b) set_screen_byte(y - 1 + sp.height, x + b, 0);
  return hit;
}

// Column x - 1 must exist: at x 0 it would fall into another line's bytes. The rocket and the ufo
// are checked for this before they step.
std::optional<HitPoint> Shooter::step_left(SpriteId id, int y, int x) {
  const Sprite& sp = sprites[id];
  std::optional<HitPoint> hit;
  for (int r = 0; r < sp.height; ++r) {
    set_screen_byte(y + r, x + sp.width - 1, 0);
    hit = test_byte(y + r, x - 1, hit);
    for (int b = 0; b < sp.width; ++b) set_screen_byte(y + r, x - 1 + b, sp.at(r, b));
  }
  return hit;
}

std::optional<HitPoint> Shooter::step_right(SpriteId id, int y, int x) {
  const Sprite& sp = sprites[id];
  std::optional<HitPoint> hit;
  for (int r = 0; r < sp.height; ++r) {
    set_screen_byte(y + r, x, 0);
    hit = test_byte(y + r, x + sp.width, hit);
    for (int b = 0; b < sp.width; ++b) set_screen_byte(y + r, x + 1 + b, sp.at(r, b));
  }
  return hit;
}

void Shooter::draw_number(std::uint32_t value, int px, int py) {
  // The value counts units of five points: its digits v / 2000, then the remainders / 200,
  // / 20 and / 2, then the last remainder times 5 are exactly the digits of 5 v. Leading
  // zeros are left out; a value of 20000 or more simply gets a sixth digit.
  const std::string digits = std::to_string(5 * value);
  int x = px / 4;
  for (char d : digits) {
    draw_sprite(SpriteId::digit0 + (d - '0'), py, x);
    // Digits take two bytes, eight pixels, each and run to the right from px. Nothing erases
    // longer digits left from an earlier number.
    x += 2;
  }
}

void Shooter::print_chars(const Text& text, bool erase) {
  pc::VideoBios& bios = machine.video_bios();
  bios.set_cursor(0, text.row, text.column);
  for (char c : text.chars) {
    auto ch = static_cast<std::uint8_t>(c);
    // Only characters above the space become spaces; control characters still go out, so the
    // cursor takes the same path as when the text was printed.
    if (erase && ch > ' ') ch = ' ';
    bios.teletype(ch, 0, text.colour);
  }
}

void Shooter::print_text(const Text& text) {
  print_chars(text, false);
}

void Shooter::erase_text(const Text& text) {
  print_chars(text, true);
}

// An even count ends on an erase: 18 steps show the text nine times and leave its place empty. The
// sound sets the pace, and the caller waits until all steps are done.
void Shooter::blink_text(const Text& text, int count, Sound sound) {
  for (int step = 0; step < count; ++step) {
    if (step % 2 == 0)
      print_text(text);
    else
      erase_text(text);
    play_sound_and_wait(sound);
  }
}

// Spreads each ROM line of eight one-bit pixels over two bytes of two-bit pixels. With colour 3
// the bits F0 become FF and 00; clear bits are written as background.
void Shooter::draw_char(int px, int py, std::uint8_t ch, std::uint8_t colour) {
  const auto& rom = machine.character_rom();
  for (int line = 0; line < 8; ++line) {
    const std::uint8_t bits =
        rom[static_cast<std::size_t>(ch) * 8 + static_cast<std::size_t>(line)];
    for (int half = 0; half < 2; ++half) {
      std::uint8_t byte = 0;
      for (int p = 0; p < 4; ++p)
        if (bits & (0x80 >> (half * 4 + p)))
          byte = static_cast<std::uint8_t>(byte | colour << (6 - 2 * p));
      set_screen_byte(py + line, px / 4 + half, byte);
    }
  }
}

void Shooter::set_background(int colour) {
  if (!colour_monitor) return;
  // Waits for the vertical retrace so that the colour does not change in the middle of a visible
  // picture.
  while ((machine.in(pc::port_video_status)&retrace_bit) == 0) {
  }
  machine.video_bios().set_background(colour & 0x0F);
}

void Shooter::set_palette(int palette) {
  if (!colour_monitor) return;
  machine.video_bios().set_palette(palette);
}

void Shooter::set_scheme(int n) {
  if (n % 2 != 0) {
    set_background(1);
    set_palette(0);
  } else {
    set_background(0);
    set_palette(1);
  }
}

void Shooter::use_monochrome_sprites() {
  sprites.use_monochrome();
  colour_of_bonus_texts = 3;
}

void Shooter::clear_screen() {
  for (std::uint16_t a = 0; a <= screen_bytes_mask; ++a) set_screen_at(a, 0);
}

// Returns the key that ended the title, or nothing after the time-out. The steps depend on their
// order: the stars look for free places, so panel, letters, bars and signature must already be
// drawn.
std::optional<TypedKey> Shooter::show_title() {
  // 1-2: the white panel and "presents".
  recolour(48, 192 / 4, 0, 64 / 4, 0, 3);
  print_text({3, 7, 16, "presents"});
  // 3: the title letters, each with a colour-2 copy 4 pixels to its left.
  auto draw_letter = [&](char letter, int px, int py) {
    const SpriteId id = title_letter(letter);
    draw_sprite(id, py, px / 4);
    // Must come before the second copy is drawn, or its pixels would change colour too.
    recolour(id, py, px / 4, 1, 2);
    draw_sprite(id, py, px / 4 + 1);
  };
  const std::string_view line1 = title_line1, line2 = title_line2;
  for (std::size_t i = 0; i < line1.size(); ++i)
    draw_letter(line1[i], 96 + 28 * static_cast<int>(i), 76);
  for (std::size_t i = 0; i < line2.size(); ++i)
    draw_letter(line2[i], 44 + 24 * static_cast<int>(i), 120);
  // 4: five slanted bars, each with a whoosh.
  for (int k = 0; k < 5; ++k) {
    const int top = 156 + 6 * k, left = (44 + 44 * k) / 4;
    // The bars have 12, 10, 8, 6 and 4 lines. Each line starts one byte further left than the one
    // above, which gives the slant.
    for (int row = 0; row < 12 - 2 * k; ++row)
      for (int b = 0; b < 19; ++b) set_screen_byte(top + row, left - row + b, 0xAA);
    play_sound_and_wait(Sound::whoosh);
  }
  // 5: the signature.
  draw_sprite(SpriteId::signature, 172, 296 / 4);
  if (colour_monitor) recolour(SpriteId::signature, 172, 296 / 4, 3, 1);
  // 6: stars on free places of the whole display memory.
  std::vector<std::pair<std::uint16_t, std::uint8_t>> stars;
  for (int t = 0; t < star_tries; ++t) {
    const std::uint16_t r = random();
    const auto address = static_cast<std::uint16_t>(r & screen_bytes_mask);
    // The following byte must be empty as well, which keeps stars from touching the left side of a
    // drawing.
    if (address == 0 || screen_at(address) != 0 ||
        screen_at(static_cast<std::uint16_t>(address + 1)) != 0)
      continue;
    // Successive stars use the four pixel places of a byte in turn. The colour comes from the same
    // random word and may be 0, leaving the star dark until it twinkles.
    const auto mask = static_cast<std::uint8_t>(0xC0 >> (2 * (stars.size() % 4)));
    set_screen_at(address, static_cast<std::uint8_t>(r & mask));
    stars.emplace_back(address, mask);
  }
  // 7: the maker line in the panel, and the bar below it.
  erase_rect(40, 184 / 4, 4, 68 / 4);
  int x = 88 / 4;
  for (int i = 0; i < 8; ++i) {
    const SpriteId id = SpriteId::maker_first + i;
    draw_sprite(id, 8, x);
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
      // The mask keeps the star's own pixel and removes whatever the addition put into the other
      // three.
      set_screen_at(address, static_cast<std::uint8_t>((screen_at(address) + high) & mask));
    } else {
      next = 0;
    }
    busy_wait(title_delay_count, title_countdown_step);
    if (auto k = poll_key()) return k;
  }
  return std::nullopt;
}

}  // namespace raketenflug
