// The screens of knusp: the display set-up, the level drawing with its panels and tunes,
// the title and help screen and the high-score table.

#include <cstddef>
#include <string>

#include "knusp/game.h"

namespace knusp {

namespace {

constexpr std::uint16_t equipment_segment = 0;
// Segment 0 with offset 0x410 addresses the BIOS equipment word, whose bits 4 and 5 tell which
// display is set.
constexpr std::uint16_t equipment_offset = 0x410;
constexpr int display_bits = 0x30;
constexpr int mono_display = 0x30;
constexpr int colour_80_display = 0x20;
constexpr std::uint16_t colour_segment = 0xB800;
constexpr std::uint16_t mono_segment = 0xB000;
// The 25 rows of 40 cells at two bytes each fill 2000 of these bytes; the next page starts after
// 2048.
constexpr int colour_page_bytes = 2048;  // a 40-column page

// Plays a short rest in the foreground, then leaves background play, tempo 255 and length 30 set.
// The eating and extra-life tunes hold only note numbers, so they sound with these settings.
constexpr std::string_view after_tune_music = "mfp32mbt255l30";

// A tune is cut in two so that draw_level can draw the maze between the halves. The second half
// sets neither tempo nor default length and relies on those of the first, such as t101 and l16, so
// the order must stay.
struct Tune {
  std::string_view part1;
  std::string_view part2;
};
constexpr Tune first_level_tune = {
    "mbt101l16mso2co4co3geo2gco3a32g32eo2go2c#o4c#o3g#fo2g#c#o3a#32g#32fo2g#",
    "mbo2co4co3geo2gco3a32g32eo2gmno3d32d#32ef32f#32gg#32a32a#o4c8"};
constexpr Tune third_level_tune = {"mbt180l12o2f8p32ffdcf6aab-o3co2f8p32ffdcf6dab-o3c",
                                   "mbo2f8p32ffdcf6fa8b-8o3c8o2b-8a-8f8a-8d#16e16f4mf"};

// The title and help screen: row and text, printed from column 1.
struct TitleLine {
  int row;
  std::string_view text;
};
constexpr TitleLine title_lines[] = {
    {1, "                K N U S P"},
    {3, "              Mumpel"},
    {4, "              Rotfix"},
    {5, "              Rosal"},
    {6, "              Tiko"},
    {7, "              Gelbo"},
    {9, " ∙ ist jeweils 10 Punkte."},
    {10, " ■ Energie-Frass ist 50 Punkte"},
    {12, " Nach Energie-Frass kann KNUSP"},
    {13, " die Geister fressen !"},
    {14, " Geister-Wert:"},
    {15, "      +     +     +"},
    {16, "  200 + 400 + 800 + 1600"},
    {17, " Vorsicht, wenn die Geister ihre"},
    {18, " Farbe wieder wechseln !"},
    {19, " Extra-Punkte:"},
    {20, "  Bild  =  1   2  3-4 5-6  7-8 9-10 >10"},
    {21, "  Punkte= 100 200 500 700 1000 2000 5000"},
    {23, " Mit den Pfeiltasten wird gesteuert."},
};
// Characters set into the title screen: row, column, code, attribute.
struct TitleChar {
  int row;
  int column;
  int code;
  int attr;
};
// The codes are those of Mumpel and the ghosts in the maze, and the colours of rows 3 to 7 repeat
// attr_mumpel and ghost_colours; change them together. An attribute is 16 times the background
// plus the foreground, with 128 added for blinking: 112 is 7 * 16 + 0, 137 is 128 + 9.
constexpr TitleChar title_chars[] = {
    {3, 7, 2, 14},   {4, 7, 3, 13},     {5, 7, 4, 12},    {6, 7, 5, 11},
    {7, 7, 6, 10},   {10, 2, 254, 137},  // colour 25: blinking light blue
    {15, 4, 3, 112}, {15, 10, 4, 112},  {15, 16, 5, 112}, {15, 23, 6, 112},  // 0 on 7
};

}  // namespace

// --- Cells of the page in use -------------------------------------------------------------

int Game::code(int k) {
  // A cell takes two bytes, the code first and the attribute after it. Cell 41 on player 2's
  // colour page has its code at 2048 + 82 = 2130 and its attribute at 2131.
  return rt_.peek(segment_, static_cast<std::uint16_t>(page_start_ + 2 * k));
}

int Game::attr(int k) {
  return rt_.peek(segment_, static_cast<std::uint16_t>(page_start_ + 2 * k + 1));
}

void Game::put(int k, int code, int attr) {
  rt_.poke(segment_, static_cast<std::uint16_t>(page_start_ + 2 * k), code);
  rt_.poke(segment_, static_cast<std::uint16_t>(page_start_ + 2 * k + 1), attr);
}

void Game::put_char(int row, int screen_column, int code, int attr) {
  // Row and column count from 1 and are screen places, not maze columns: row 3, column 7 at width
  // 40 is cell 86.
  put((row - 1) * geo_.width + screen_column - 1, code, attr);
}

// --- Display set-up -----------------------------------------------------------------------

void Game::display_setup() {
  rt_.key_line(false);
  const int equipment = rt_.peek(equipment_segment, equipment_offset);
  if ((equipment & display_bits) == mono_display) {
    mono_ = true;
    geo_ = mono_geometry;
    segment_ = mono_segment;
    if (rt_.width() != geo_.width) rt_.width(geo_.width);
  } else {
    // Only the two display bits are replaced; the rest of the equipment byte is written back as it
    // was read.
    if ((equipment & display_bits) != colour_80_display)
      rt_.poke(equipment_segment, equipment_offset,
               (equipment & ~display_bits) | colour_80_display);
    rt_.width(40);
    rt_.cls();
    rt_.screen_text(true);
    rt_.screen_pages(0, 0);
    rt_.cursor(true);
    rt_.cursor_shape(6, 7);
    rt_.width(40);
    mono_ = false;
    geo_ = colour_geometry;
    segment_ = colour_segment;
    // Both pages are cleared, page 1 first, so that page 0 is the one selected at the end, in step
    // with page_start_ = 0 below.
    rt_.screen_pages(1, 0);
    rt_.cls();
    rt_.screen_pages(0, 0);
    rt_.cls();
    rt_.width(40);
  }
  page_start_ = 0;
  // Play holds its own copy of the geometry. It must equal geo_, or the cell indexes it passes to
  // put and code would mean other places on the screen.
  play_.set_geometry(geo_);
}

// Player 1 writes on page 0, player 2 on page 1. The monochrome adapter has one page: the
// leaving player's maze is kept and the arriving player's put back.
void Game::use_page(int player) {
  if (!mono_) {
    page_start_ = static_cast<std::uint16_t>((player - 1) * colour_page_bytes);
    rt_.screen_pages(player - 1, player - 1);
    return;
  }
  // The maze on the screen at this call is taken to be the other player's. It must be saved before
  // anything is put back, because both mazes use the same cells.
  const int leaving = player == 1 ? 2 : 1;
  std::vector<std::uint8_t> kept;
  kept.reserve(static_cast<std::size_t>(geo_.cells()) * 2);
  for (int k = 0; k < geo_.cells(); ++k) {
    // Only the maze columns are kept, screen columns 20 to 58 on this display, which makes 25 * 39
    // * 2 = 1950 bytes.
    if (geo_.screen_column_of(k) < geo_.colbase ||
        geo_.screen_column_of(k) >= geo_.colbase + maze_columns)
      continue;
    kept.push_back(static_cast<std::uint8_t>(code(k)));
    kept.push_back(static_cast<std::uint8_t>(attr(k)));
  }
  kept_pages_[static_cast<std::size_t>(leaving - 1)] = std::move(kept);
  auto& arriving = kept_pages_[static_cast<std::size_t>(player - 1)];
  if (!arriving) return;  // the first turn draws a fresh maze
  std::size_t i = 0;
  // The cells are visited in the same order and with the same column test as in the saving loop,
  // which is what brings each pair of bytes back to its own cell. Change both loops together.
  for (int k = 0; k < geo_.cells() && i + 1 < arriving->size(); ++k) {
    if (geo_.screen_column_of(k) < geo_.colbase ||
        geo_.screen_column_of(k) >= geo_.colbase + maze_columns)
      continue;
    put(k, (*arriving)[i], (*arriving)[i + 1]);
    i += 2;
  }
  // The saved maze is used once; the slot is filled again when this player's turn ends.
  arriving.reset();
}

// --- Drawing a level ----------------------------------------------------------------------

void Game::level_tune_part(int part) {
  const int level = play_.player.level;
  // Level 1 has its own tune, levels 3, 6, 9 and so on share the other, and the rest start without
  // one.
  const Tune* tune = level == 1 ? &first_level_tune : level % 3 == 0 ? &third_level_tune : nullptr;
  if (tune) rt_.play(part == 1 ? tune->part1 : tune->part2);
}

void Game::draw_level() {
  rt_.cls();
  level_tune_part(1);
  rt_.color(7, 0);
  for (int r = 1; r <= maze_rows; ++r) {
    rt_.locate(r, geo_.colbase);
    rt_.print_(maze_text[static_cast<std::size_t>(r - 1)]);
  }
  level_tune_part(2);
  rt_.color(15, 1);
  // Maze column 16 becomes screen column 16 on a colour display and 20 + 16 - 1 = 35 on a
  // monochrome one.
  rt_.locate(house_title_cell.row, geo_.screen_column(house_title_cell.column));
  rt_.print_(house_title);
  rt_.color(15, 0);
  rt_.locate(panel_label_row, geo_.screen_column(p_));
  rt_.print_(panel_labels[static_cast<std::size_t>(current_ - 1)]);
  rt_.color(7, 0);
  // The maze must be on the page by now: place_pieces reads the codes of the decision and pill
  // cells back and writes them with new attributes. Printing the maze after it would wipe out
  // those marks and Mumpel.
  play_.place_pieces();
  show_panels();
}

void Game::print_at(int row, int screen_column, int value) {
  rt_.locate(row, screen_column);
  rt_.print_(value);
}

void Game::print_level_at(int row, int screen_column, int level) {
  rt_.locate(row, screen_column);
  // The number is set to the right in four places, so level 3 prints as three blanks and a 3.
  rt_.print_(runtime::using_("####", level));
}

void Game::put_lives(int panel, int count) {
  // A panel is eight columns wide, and a ninth life would land on the wall in maze column 9. A
  // count of zero or less draws nothing. Lives already on the screen are not removed here;
  // blank_life does that.
  for (int i = 0; i < count && i < 8; ++i)
    put(geo_.cell(panel_lives_row, panel + i), code_life, attr_mumpel);
}

void Game::blank_life(int panel, int index) {
  if (index < 0 || index >= 8) return;  // only inside the panel, never left of it
  put(geo_.cell(panel_lives_row, panel + index), code_free, attr_plain);
}

void Game::show_panels() {
  const PlayerSet& me = play_.player;
  rt_.color(7, 0);
  print_at(panel_score_row, geo_.screen_column(p_), me.score);
  print_level_at(panel_level_row, geo_.screen_column(p_), me.level);
  // With three lives each, the player at play shows two and the waiting player three.
  put_lives(p_, me.lives - 1);  // one life is in play
  if (players_ == 2) {
    print_at(panel_score_row, geo_.screen_column(q_), waiting_.score);
    print_level_at(panel_level_row, geo_.screen_column(q_), waiting_.level);
    put_lives(q_, waiting_.lives);
  }
  rt_.color(7, 0);
  rt_.play(after_tune_music);
}

// --- Title and high-score screens ---------------------------------------------------------

void Game::title_screen() {
  rt_.color(7, 0);
  for (const TitleLine& line : title_lines) {
    rt_.locate(line.row, 1);
    rt_.print(line.text);
  }
  // These go over the printed text and so must follow it. Row 10, column 2 already shows the pill
  // sign, which is written again only to get its blinking attribute.
  for (const TitleChar& c : title_chars) put_char(c.row, c.column, c.code, c.attr);
  rt_.locate(24, 1);
  rt_.print_(" PF9=PAUSE  PF10=FORTSETZUNG  PF1=HILFE");
  rt_.locate(25, 1);
  rt_.print_(" Taste druecken, um zu beginnen");
}

void Game::table_screen() {
  const bool wide = geo_.width == 80;
  rt_.cls();
  rt_.color(0, 7);
  rt_.locate(1, 6);
  rt_.print_("╔═══════ Name ═════════╦═Punkte ═╦");
  if (wide) rt_.print_("═ Bilder  ═╦═ Geister═╗");
  for (int row = 2; row <= 20; ++row) {
    rt_.locate(row, 6);
    rt_.print_("║                      ║         ║");
    if (wide) rt_.print_("           ║          ║");
  }
  rt_.locate(21, 6);
  rt_.print_("╚══════════════════════╩═════════╩");
  if (wide) rt_.print_("═══════════╩══════════╝");
  rt_.color(7, 0);
  // Entries stand on every second row, the first on row 2 and the tenth on row 20, just above the
  // lower border. The eleventh slot of the table is not shown.
  for (int i = 1; i <= table_entries; ++i) {
    const Entry& e = table_[static_cast<std::size_t>(i - 1)];
    rt_.locate(2 * i, 8);
    // Names read from the file may be longer than 20 characters. Cut here, they end at column 27,
    // before the border in column 29.
    rt_.print_(e.name.substr(0, name_length));
    rt_.locate(2 * i, 31);
    rt_.print_(e.score);
    if (wide) {
      rt_.locate(2 * i, 44);
      rt_.print_(e.level);
      rt_.locate(2 * i, 55);
      rt_.print_(e.ghosts);
    }
  }
}

}  // namespace knusp
