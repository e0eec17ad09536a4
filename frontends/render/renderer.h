#pragma once
// The one renderer: the PC's display state as a 640x400 RGBA picture (text cells of 8x8
// pixels with every line doubled; 40 columns and 320x200 doubled sideways too).

#include <array>
#include <bitset>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "pc/machine.h"

namespace render {

inline constexpr int picture_width = 640;
inline constexpr int picture_height = 400;
// The blink attribute and the cursor blink on the display's frame count.
inline constexpr int blink_frames = 16;        // 16 frames on, 16 off: about 1.9 Hz
inline constexpr int cursor_blink_frames = 8;  // about 3.7 Hz

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// The sixteen colours of the colour adapter (colour 6 brown).
const std::array<Rgb, 16>& rgbi_colours();

enum class Phosphor { green, amber, white };

struct Picture {
  std::vector<std::uint8_t> rgba = std::vector<std::uint8_t>(picture_width * picture_height * 4);
  Rgb border;
  Rgb at(int x, int y) const {
    const auto* p = &rgba[static_cast<std::size_t>((y * picture_width + x) * 4)];
    return {p[0], p[1], p[2]};
  }
};

class Renderer {
 public:
  void set_phosphor(Phosphor p) { phosphor_ = p; }
  // Draws the shown display as it looks at virtual time `now` (blink and cursor phase).
  void render(const pc::Machine& machine, pc::Ticks now, Picture& out) const;
  // Draws only the graphics lines [first_line, end_line) (two picture lines each).
  void render_graphics_lines(const pc::Machine& machine, Picture& out, int first_line,
                             int end_line) const;
  // Which blink phases a picture at `now` shows; a frontend redraws when this changes.
  static int phase(pc::Ticks now);
  // Draws only the rows [first_row, end_row) (text rows, or bands of 8 graphics lines: 16
  // picture lines either way), as render() draws them, and leaves the rest of `out` as it is.
  void render_rows(const pc::Machine& machine, pc::Ticks now, Picture& out, int first_row,
                   int end_row) const;
  // Draws only the cells [first_col, end_col) of text row `row`, as render() draws them (a
  // cursor blink needs no more).
  void render_cells(const pc::Machine& machine, pc::Ticks now, Picture& out, int row, int first_col,
                    int end_col) const;
  // The text rows whose look follows the blink phases (a blinking character, the cursor):
  // pictures of an unchanged display at different times differ in these rows only.
  static std::bitset<pc::text_rows> blinking_rows(const pc::Machine& machine);
  // Those of them that hold a blinking character.
  static std::bitset<pc::text_rows> blinking_character_rows(const pc::Machine& machine);

 private:
  void render_text(const pc::Machine& machine, pc::Ticks now, Picture& out, int first_row,
                   int end_row, int first_col, int end_col) const;
  void render_graphics(const pc::Machine& machine, Picture& out, int first_row, int end_row) const;
  Phosphor phosphor_ = Phosphor::green;
};

bool write_png(const std::filesystem::path& path, const Picture& picture);

// Reads characters off the graphics screen: an 8x8 cell that shows exactly one glyph of the
// font in one colour on colour 0.
class GlyphReader {
 public:
  explicit GlyphReader(const pc::CharacterRom& rom);
  struct Cell {
    bool blank = false;     // colour 0 only
    bool glyph = false;     // else: a glyph in one colour
    std::uint8_t code = 0;  // its code
    int colour = 0;         // its colour (1-3)
  };
  // The cell at text row 0-24, column 0-39 of the 320x200 screen the machine shows.
  Cell read(const pc::Machine& machine, int row, int col) const;

 private:
  std::unordered_map<std::uint64_t, std::uint8_t> glyphs_;
};

// The shown screen as 25 lines of UTF-8 text (the script's `screen` reading). In the
// graphics modes each 8x8 cell gives the character whose glyph it shows exactly, a blank
// for colour 0 only, and U+FFFD otherwise.
std::vector<std::string> screen_lines(const pc::Machine& machine);

// The same, one line at a time, for a reader that looks often (the glyph table is made once).
class ScreenText {
 public:
  explicit ScreenText(const pc::CharacterRom& rom) : reader_(rom) {}
  std::string line(const pc::Machine& machine, int row) const;

 private:
  GlyphReader reader_;
};

}  // namespace render
