#include "raketenflug/sprites.h"

#include <span>
#include <string_view>

#include "raketenflug/pictures.h"

namespace raketenflug {

namespace {

using Picture = std::span<const std::string_view>;

// A picture of `height` rows of `width` pixels using only '.' and the characters in `inks`.
consteval bool fits(Picture rows, std::size_t height, std::size_t width, std::string_view inks) {
  if (rows.size() != height) return false;
  for (std::string_view row : rows) {
    if (row.size() != width) return false;
    for (char c : row)
      if (c != '.' && inks.find(c) == std::string_view::npos) return false;
  }
  return true;
}

namespace p = pictures;
static_assert(fits(p::enemy1a, 16, 24, "23") && fits(p::enemy1b, 16, 24, "23"));
static_assert(fits(p::enemy2a, 16, 24, "123") && fits(p::enemy2b, 16, 24, "123"));
static_assert(fits(p::enemy3a, 16, 24, "123") && fits(p::enemy3b, 16, 24, "123"));
static_assert(fits(p::enemy4a, 16, 24, "23") && fits(p::enemy4b, 16, 24, "23"));
static_assert(fits(p::enemy5a, 16, 24, "12") && fits(p::enemy5b, 16, 24, "12"));
static_assert(fits(p::tower, 16, 24, "23"));
static_assert(fits(p::ufoLargeA, 14, 24, "123") && fits(p::ufoLargeB, 14, 24, "123"));
static_assert(fits(p::ufoSmallA, 10, 24, "123") && fits(p::ufoSmallB, 10, 24, "123"));
static_assert(fits(p::bombA, 7, 8, "23") && fits(p::bombB, 7, 8, "23"));
static_assert(fits(p::shotA, 13, 4, "23") && fits(p::shotB, 13, 4, "23"));
static_assert(fits(p::explosionA, 16, 24, "1") && fits(p::explosionB, 16, 24, "1"));
static_assert(fits(p::rocketA, 16, 24, "23") && fits(p::rocketB, 16, 24, "23"));
static_assert(fits(p::signature, 25, 24, "3"));

struct GamePicture {
  Picture colour;
  Picture mono;
  int height;
  int width;
};

// The 23 game sprites in SpriteId order, with their monochrome pictures.
constexpr GamePicture game_pictures[game_sprite_count] = {
    {p::enemy1a, p::monoEnemy1a, 16, 24},
    {p::enemy1b, p::monoEnemy1b, 16, 24},
    {p::enemy2a, p::monoEnemy2a, 16, 24},
    {p::enemy2b, p::monoEnemy2b, 16, 24},
    {p::enemy3a, p::monoEnemy3a, 16, 24},
    {p::enemy3b, p::monoEnemy3b, 16, 24},
    {p::enemy4a, p::monoEnemy4a, 16, 24},
    {p::enemy4b, p::monoEnemy4b, 16, 24},
    {p::enemy5a, p::monoEnemy5a, 16, 24},
    {p::enemy5b, p::monoEnemy5b, 16, 24},
    {p::tower, p::monoTower, 16, 24},
    {p::ufoLargeA, p::monoUfoLargeA, 14, 24},
    {p::ufoLargeB, p::monoUfoLargeB, 14, 24},
    {p::ufoSmallA, p::monoUfoSmallA, 10, 24},
    {p::ufoSmallB, p::monoUfoSmallB, 10, 24},
    {p::bombA, p::monoBombA, 7, 8},
    {p::bombB, p::monoBombB, 7, 8},
    {p::shotA, p::monoShotA, 13, 4},
    {p::shotB, p::monoShotB, 13, 4},
    {p::explosionA, p::monoExplosionA, 16, 24},
    {p::explosionB, p::monoExplosionB, 16, 24},
    {p::rocketA, p::monoRocketA, 16, 24},
    {p::rocketB, p::monoRocketB, 16, 24},
};

consteval bool monoPicturesFit() {
  for (const GamePicture& g : game_pictures)
    if (!fits(g.mono, static_cast<std::size_t>(g.height), static_cast<std::size_t>(g.width), "#"))
      return false;
  return true;
}
static_assert(monoPicturesFit());

consteval bool lettersFit() {
  for (const auto& digit : p::digits)
    if (!fits(digit, 13, 8, "3")) return false;
  for (const auto& letter : p::titleLetters)
    if (!fits(letter, 7, 8, "#")) return false;
  return true;
}
static_assert(lettersFit());

constexpr Picture maker_letters[] = {p::makerS, p::makerO, p::makerF, p::makerT,
                                     p::makerW, p::makerA, p::makerR, p::makerE};

// Maker letters: 8 blocks high, 2 to 10 blocks (4 to 20 pixels) wide, whole bytes.
consteval bool makerLettersFit() {
  for (Picture letter : maker_letters) {
    const std::size_t w = letter[0].size();
    if (w < 2 || w > 10 || w % 2 != 0 || !fits(letter, 8, w, "#")) return false;
  }
  return true;
}
static_assert(makerLettersFit());

// Turns a picture into sprite bytes; each character stands for a block of block_w x block_h
// pixels; '#' is colour 3, as is `ink` for any other non-'.' character when ink is given.
Sprite build(Picture rows, int block_w, int block_h, int ink = 0) {
  Sprite s;
  s.height = static_cast<int>(rows.size()) * block_h;
  s.width = static_cast<int>(rows[0].size()) * block_w / 4;
  s.pixels.assign(static_cast<std::size_t>(s.height * s.width), 0);
  for (int y = 0; y < s.height; ++y) {
    const std::string_view row = rows[static_cast<std::size_t>(y / block_h)];
    for (int x = 0; x < s.width * 4; ++x) {
      const char c = row[static_cast<std::size_t>(x / block_w)];
      if (c == '.') continue;
      const int colour = ink != 0 ? ink : (c == '#' ? 3 : c - '0');
      auto& byte = s.pixels[static_cast<std::size_t>(y * s.width + x / 4)];
      byte = static_cast<std::uint8_t>(byte | (colour << (6 - 2 * (x % 4))));
    }
  }
  return s;
}

}  // namespace

SpriteId titleLetter(char letter) {
  const std::string_view letters = title_letters;
  return SpriteId::titleFirst + static_cast<int>(letters.find(letter));
}

SpriteSet::SpriteSet() {
  for (int i = 0; i < game_sprite_count; ++i) {
    Sprite s = build(game_pictures[i].colour, 1, 1);
    // The sprites come in pairs of frames that follow each other; the tower stands alone.
    const auto id = static_cast<SpriteId>(i);
    if (id == SpriteId::tower) {
      s.next = id;
    } else {
      const int first = i < static_cast<int>(SpriteId::tower) ? i - i % 2 : i - (i - 1) % 2;
      s.next = static_cast<SpriteId>(i == first ? first + 1 : first);
    }
    sprites_[static_cast<std::size_t>(i)] = std::move(s);
  }
  for (int d = 0; d < 10; ++d) {
    const SpriteId id = SpriteId::digit0 + d;
    sprites_[static_cast<std::size_t>(id)] = build(p::digits[d], 1, 1);
    sprites_[static_cast<std::size_t>(id)].next = id;
  }
  for (int i = 0; i < 11; ++i) {
    const SpriteId id = SpriteId::titleFirst + i;
    sprites_[static_cast<std::size_t>(id)] =
        build(p::titleLetters[i], p::title_block_width, p::title_block_height, 1);
    sprites_[static_cast<std::size_t>(id)].next = id;
  }
  for (int i = 0; i < 8; ++i) {
    const SpriteId id = SpriteId::makerFirst + i;
    sprites_[static_cast<std::size_t>(id)] =
        build(maker_letters[i], p::maker_block_size, p::maker_block_size, 1);
    sprites_[static_cast<std::size_t>(id)].next = id;
  }
  sprites_[static_cast<std::size_t>(SpriteId::signature)] = build(p::signature, 1, 1);
  sprites_[static_cast<std::size_t>(SpriteId::signature)].next = SpriteId::signature;
}

void SpriteSet::useMonochrome() {
  for (int i = 0; i < game_sprite_count; ++i) {
    Sprite mono = build(game_pictures[i].mono, 1, 1);
    sprites_[static_cast<std::size_t>(i)].pixels = std::move(mono.pixels);
  }
}

}  // namespace raketenflug
