#pragma once
// The shooter's sprites: small bitmaps of two bits per pixel, laid out like the screen
// (four pixels a byte, leftmost pixel in the highest bits), and their animation cycles.

#include <array>
#include <cstdint>
#include <vector>

namespace raketenflug {

enum class SpriteId : std::uint8_t {
  // The 23 game sprites; each has a monochrome counterpart.
  enemy1a,
  enemy1b,
  enemy2a,
  enemy2b,
  enemy3a,
  enemy3b,
  enemy4a,
  enemy4b,
  enemy5a,
  enemy5b,
  tower,
  ufo_large_a,
  ufo_large_b,
  ufo_small_a,
  ufo_small_b,
  bomb_a,
  bomb_b,
  shot_a,
  shot_b,
  explosion_a,
  explosion_b,
  rocket_a,
  rocket_b,
  // Digits 0-9.
  digit0,
  digit9 = digit0 + 9,
  // Title letters, in the order of title_letters.
  title_first,
  title_last = title_first + 10,
  // Maker line letters, left to right.
  maker_first,
  maker_last = maker_first + 7,
  signature,
  count
};

inline constexpr int sprite_count = static_cast<int>(SpriteId::count);
inline constexpr int game_sprite_count = static_cast<int>(SpriteId::rocket_b) + 1;

constexpr SpriteId operator+(SpriteId id, int n) {
  return static_cast<SpriteId>(static_cast<int>(id) + n);
}

struct Sprite {
  SpriteId next = SpriteId::count;   // the following frame of its animation cycle
  int height = 0;                    // lines
  int width = 0;                     // bytes of four pixels
  std::vector<std::uint8_t> pixels;  // height rows of width bytes
  std::uint8_t at(int row, int byte) const {
    return pixels[static_cast<std::size_t>(row * width + byte)];
  }
};

// The letters of the title: five on the first line, ten on the second.
inline constexpr char title_line1[] = "ALARM";
inline constexpr char title_line2[] = "STERNKRIEG";
inline constexpr char title_letters[] = "ALRMSTENKIG";
SpriteId title_letter(char letter);

class SpriteSet {
 public:
  SpriteSet();
  const Sprite& operator[](SpriteId id) const { return sprites_[static_cast<std::size_t>(id)]; }
  // Replaces the 23 game sprites by the pictures drawn for a monochrome monitor, in colour 3.
  void use_monochrome();

 private:
  std::array<Sprite, sprite_count> sprites_;
};

}  // namespace raketenflug
