/*
 * Turns pictures drawn as rows of characters into packed sprite bytes of two bits per pixel. The
 * pictures are checked during compilation, so build can index them at run time without tests of
 * its own. The SpriteSet constructor fills the slots in SpriteId order: the game sprites with
 * their animation links, then digits, title letters, maker letters and the signature.
 * use_monochrome can later exchange the pixels of the game sprites, relying on the check that both
 * versions have the same size.
 */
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
  // build takes the width from the first row and indexes the other rows by it, so a shorter row
  // would be read past its end.
  for (std::string_view row : rows) {
    if (row.size() != width) return false;
    for (char c : row)
      if (c != '.' && inks.find(c) == std::string_view::npos) return false;
  }
  return true;
}

namespace p = pictures;
// The digits 1 to 3 in a colour picture are the colour numbers themselves and fit the two bits of
// a pixel. The widths are multiples of 4 so that rows fill whole bytes: 24 pixels make 6.
static_assert(fits(p::enemy1a, 16, 24, "23") && fits(p::enemy1b, 16, 24, "23"));
static_assert(fits(p::enemy2a, 16, 24, "123") && fits(p::enemy2b, 16, 24, "123"));
static_assert(fits(p::enemy3a, 16, 24, "123") && fits(p::enemy3b, 16, 24, "123"));
static_assert(fits(p::enemy4a, 16, 24, "23") && fits(p::enemy4b, 16, 24, "23"));
static_assert(fits(p::enemy5a, 16, 24, "12") && fits(p::enemy5b, 16, 24, "12"));
static_assert(fits(p::tower, 16, 24, "23"));
static_assert(fits(p::ufo_large_a, 14, 24, "123") && fits(p::ufo_large_b, 14, 24, "123"));
static_assert(fits(p::ufo_small_a, 10, 24, "123") && fits(p::ufo_small_b, 10, 24, "123"));
static_assert(fits(p::bomb_a, 7, 8, "23") && fits(p::bomb_b, 7, 8, "23"));
static_assert(fits(p::shot_a, 13, 4, "23") && fits(p::shot_b, 13, 4, "23"));
static_assert(fits(p::explosion_a, 16, 24, "1") && fits(p::explosion_b, 16, 24, "1"));
static_assert(fits(p::rocket_a, 16, 24, "23") && fits(p::rocket_b, 16, 24, "23"));
static_assert(fits(p::signature, 25, 24, "3"));

// height and width hold for both pictures; build derives its sizes from the rows, so these two
// serve only the check of the monochrome pictures.
struct GamePicture {
  Picture colour;
  Picture mono;
  int height;
  int width;
};

// The 23 game sprites in SpriteId order, with their monochrome pictures.
constexpr GamePicture game_pictures[game_sprite_count] = {
    {p::enemy1a, p::mono_enemy1a, 16, 24},
    {p::enemy1b, p::mono_enemy1b, 16, 24},
    {p::enemy2a, p::mono_enemy2a, 16, 24},
    {p::enemy2b, p::mono_enemy2b, 16, 24},
    {p::enemy3a, p::mono_enemy3a, 16, 24},
    {p::enemy3b, p::mono_enemy3b, 16, 24},
    {p::enemy4a, p::mono_enemy4a, 16, 24},
    {p::enemy4b, p::mono_enemy4b, 16, 24},
    {p::enemy5a, p::mono_enemy5a, 16, 24},
    {p::enemy5b, p::mono_enemy5b, 16, 24},
    {p::tower, p::mono_tower, 16, 24},
    {p::ufo_large_a, p::mono_ufo_large_a, 14, 24},
    {p::ufo_large_b, p::mono_ufo_large_b, 14, 24},
    {p::ufo_small_a, p::mono_ufo_small_a, 10, 24},
    {p::ufo_small_b, p::mono_ufo_small_b, 10, 24},
    {p::bomb_a, p::mono_bomb_a, 7, 8},
    {p::bomb_b, p::mono_bomb_b, 7, 8},
    {p::shot_a, p::mono_shot_a, 13, 4},
    {p::shot_b, p::mono_shot_b, 13, 4},
    {p::explosion_a, p::mono_explosion_a, 16, 24},
    {p::explosion_b, p::mono_explosion_b, 16, 24},
    {p::rocket_a, p::mono_rocket_a, 16, 24},
    {p::rocket_b, p::mono_rocket_b, 16, 24},
};

// A monochrome picture needs the exact size of its colour counterpart, because use_monochrome
// leaves the sprite's height and width as they are.
consteval bool mono_pictures_fit() {
  for (const GamePicture& g : game_pictures)
    if (!fits(g.mono, static_cast<std::size_t>(g.height), static_cast<std::size_t>(g.width), "#"))
      return false;
  return true;
}
static_assert(mono_pictures_fit());

consteval bool letters_fit() {
  for (const auto& digit : p::digits)
    if (!fits(digit, 13, 8, "3")) return false;
  for (const auto& letter : p::title_letters)
    if (!fits(letter, 7, 8, "#")) return false;
  return true;
}
static_assert(letters_fit());

// The order must follow the ids from maker_first on, because the constructor stores entry i under
// maker_first + i.
constexpr Picture maker_letters[] = {p::maker_s, p::maker_o, p::maker_f, p::maker_t,
                                     p::maker_w, p::maker_a, p::maker_r, p::maker_e};

// Maker letters: 8 blocks high, 2 to 10 blocks (4 to 20 pixels) wide, whole bytes.
consteval bool maker_letters_fit() {
  for (Picture letter : maker_letters) {
    const std::size_t w = letter[0].size();
    // With blocks two pixels wide, an odd w would end in half a byte: 3 blocks are 6 pixels, and
    // the division by 4 in build would drop the last two.
    if (w < 2 || w > 10 || w % 2 != 0 || !fits(letter, 8, w, "#")) return false;
  }
  return true;
}
static_assert(maker_letters_fit());

// Turns a picture into sprite bytes; each character stands for a block of block_w x block_h
// pixels; '#' is colour 3, as is `ink` for any other non-'.' character when ink is given.
Sprite build(Picture rows, int block_w, int block_h, int ink = 0) {
  Sprite s;
  s.height = static_cast<int>(rows.size()) * block_h;
  s.width = static_cast<int>(rows[0].size()) * block_w / 4;
  // Zero is colour 0, so '.' needs no write and the OR below starts from empty bits.
  s.pixels.assign(static_cast<std::size_t>(s.height * s.width), 0);
  for (int y = 0; y < s.height; ++y) {
    const std::string_view row = rows[static_cast<std::size_t>(y / block_h)];
    for (int x = 0; x < s.width * 4; ++x) {
      const char c = row[static_cast<std::size_t>(x / block_w)];
      if (c == '.') continue;
      // A nonzero ink wins over the character, '#' included: title and maker letters are drawn
      // with '#' but come out in colour 1.
      const int colour = ink != 0 ? ink : (c == '#' ? 3 : c - '0');
      auto& byte = s.pixels[static_cast<std::size_t>(y * s.width + x / 4)];
      // The leftmost of four pixels takes the top bits: "23.." gives 2 << 6 | 3 << 4 = 0xB0.
      byte = static_cast<std::uint8_t>(byte | (colour << (6 - 2 * (x % 4))));
    }
  }
  return s;
}

}  // namespace

SpriteId title_letter(char letter) {
  const std::string_view letters = title_letters;
  // The position in title_letters is the offset from title_first: 'S' is at 4. The letter must
  // occur there, since find otherwise returns npos, which is no offset.
  return SpriteId::title_first + static_cast<int>(letters.find(letter));
}

SpriteSet::SpriteSet() {
  for (int i = 0; i < game_sprite_count; ++i) {
    Sprite s = build(game_pictures[i].colour, 1, 1);
    // The sprites come in pairs of frames that follow each other; the tower stands alone.
    const auto id = static_cast<SpriteId>(i);
    if (id == SpriteId::tower) {
      s.next = id;
    } else {
      // Pairs start at even numbers before the tower (10) and at odd ones after it. So 7 belongs
      // to first = 6 and leads back to 6, while 11 is itself first and leads to 12.
      const int first = i < static_cast<int>(SpriteId::tower) ? i - i % 2 : i - (i - 1) % 2;
      s.next = static_cast<SpriteId>(i == first ? first + 1 : first);
    }
    sprites_[static_cast<std::size_t>(i)] = std::move(s);
  }
  for (int d = 0; d < 10; ++d) {
    const SpriteId id = SpriteId::digit0 + d;
    sprites_[static_cast<std::size_t>(id)] = build(p::digits[d], 1, 1);
    // A still picture follows itself; the default next, SpriteId::count, would index past the end
    // of sprites_.
    sprites_[static_cast<std::size_t>(id)].next = id;
  }
  for (int i = 0; i < 11; ++i) {
    const SpriteId id = SpriteId::title_first + i;
    sprites_[static_cast<std::size_t>(id)] =
        build(p::title_letters[i], p::title_block_width, p::title_block_height, 1);
    sprites_[static_cast<std::size_t>(id)].next = id;
  }
  for (int i = 0; i < 8; ++i) {
    const SpriteId id = SpriteId::maker_first + i;
    sprites_[static_cast<std::size_t>(id)] =
        build(maker_letters[i], p::maker_block_size, p::maker_block_size, 1);
    sprites_[static_cast<std::size_t>(id)].next = id;
  }
  sprites_[static_cast<std::size_t>(SpriteId::signature)] = build(p::signature, 1, 1);
  sprites_[static_cast<std::size_t>(SpriteId::signature)].next = SpriteId::signature;
}

void SpriteSet::use_monochrome() {
  for (int i = 0; i < game_sprite_count; ++i) {
    Sprite mono = build(game_pictures[i].mono, 1, 1);
    // Only the pixels change, so the animation links set by the constructor survive.
    sprites_[static_cast<std::size_t>(i)].pixels = std::move(mono.pixels);
  }
}

}  // namespace raketenflug
