#include "frontends/render/renderer.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unordered_map>

#include "pc/cp437.h"

namespace render {

const std::array<Rgb, 16>& rgbi_colours() {
  static constexpr std::array<Rgb, 16> colours = {{{0x00, 0x00, 0x00},
                                                   {0x00, 0x00, 0xAA},
                                                   {0x00, 0xAA, 0x00},
                                                   {0x00, 0xAA, 0xAA},
                                                   {0xAA, 0x00, 0x00},
                                                   {0xAA, 0x00, 0xAA},
                                                   {0xAA, 0x55, 0x00},
                                                   {0xAA, 0xAA, 0xAA},
                                                   {0x55, 0x55, 0x55},
                                                   {0x55, 0x55, 0xFF},
                                                   {0x55, 0xFF, 0x55},
                                                   {0x55, 0xFF, 0xFF},
                                                   {0xFF, 0x55, 0x55},
                                                   {0xFF, 0x55, 0xFF},
                                                   {0xFF, 0xFF, 0x55},
                                                   {0xFF, 0xFF, 0xFF}}};
  return colours;
}

namespace {

int frame_number(pc::Ticks now) {
  return static_cast<int>(static_cast<double>(now) * pc::refresh_hz / pc::pit_input_hz);
}

Rgb phosphor_colour(Phosphor p, bool intense) {
  Rgb full;
  switch (p) {
    case Phosphor::green:
      full = {0x41, 0xFF, 0x6E};
      break;
    case Phosphor::amber:
      full = {0xFF, 0xB0, 0x00};
      break;
    case Phosphor::white:
      full = {0xF0, 0xF0, 0xF0};
      break;
  }
  if (intense) return full;
  return {static_cast<std::uint8_t>(full.r * 2 / 3), static_cast<std::uint8_t>(full.g * 2 / 3),
          static_cast<std::uint8_t>(full.b * 2 / 3)};
}

}  // namespace

int Renderer::phase(pc::Ticks now) {
  const int f = frame_number(now);
  return ((f / blink_frames) & 1) | (((f / cursor_blink_frames) & 1) << 1);
}

void Renderer::render(const pc::Machine& machine, pc::Ticks now, Picture& out) const {
  render_rows(machine, now, out, 0, pc::text_rows);
}

void Renderer::render_rows(const pc::Machine& machine, pc::Ticks now, Picture& out, int first_row,
                           int end_row) const {
  first_row = std::max(first_row, 0);
  end_row = std::min(end_row, pc::text_rows);
  if (machine.video().graphics()) {
    constexpr int lines_per_row = pc::graphics_height / pc::text_rows;
    render_graphics_lines(machine, out, first_row * lines_per_row, end_row * lines_per_row);
  } else {
    render_text(machine, now, out, first_row, end_row, 0, machine.video().columns());
  }
}

void Renderer::render_cells(const pc::Machine& machine, pc::Ticks now, Picture& out, int row,
                            int first_col, int end_col) const {
  if (machine.video().graphics() || row < 0 || row >= pc::text_rows) return;
  render_text(machine, now, out, row, row + 1, first_col, end_col);
}

std::bitset<pc::text_rows> Renderer::blinking_rows(const pc::Machine& machine) {
  std::bitset<pc::text_rows> rows = blinking_character_rows(machine);
  const pc::Video& v = machine.video();
  if (v.graphics()) return rows;
  const pc::Cursor cur = v.cursor(v.shown_page());
  if (v.cursor_visible() && cur.row >= 0 && cur.row < pc::text_rows)
    rows.set(static_cast<std::size_t>(cur.row));
  return rows;
}

std::bitset<pc::text_rows> Renderer::blinking_character_rows(const pc::Machine& machine) {
  std::bitset<pc::text_rows> rows;
  const pc::Video& v = machine.video();
  if (v.graphics()) return rows;
  const int cols = v.columns();
  const std::uint8_t* mem =
      machine.memory().data() + pc::linear(v.segment(), v.page_offset(v.shown_page()));
  for (int row = 0; row < pc::text_rows; ++row)
    for (int col = 0; col < cols && !rows[static_cast<std::size_t>(row)]; ++col)
      if (mem[(row * cols + col) * 2 + 1] & 0x80) rows.set(static_cast<std::size_t>(row));
  return rows;
}

void Renderer::render_text(const pc::Machine& machine, pc::Ticks now, Picture& out, int first_row,
                           int end_row, int first_col, int end_col) const {
  const pc::Video& v = machine.video();
  const bool mono = v.adapter() == pc::Adapter::mono;
  const int cols = v.columns();
  const int cell_w = picture_width / cols;  // 8 or 16
  const int scale_x = cell_w / 8;
  const std::uint8_t* mem =
      machine.memory().data() + pc::linear(v.segment(), v.page_offset(v.shown_page()));
  const auto& rom = machine.character_rom();
  const auto& colours = rgbi_colours();
  const int frame = frame_number(now);
  const bool blink_on = ((frame / blink_frames) & 1) == 0;
  const bool cursor_on = ((frame / cursor_blink_frames) & 1) == 0;
  const pc::Cursor cur = v.cursor(v.shown_page());
  out.border = mono ? Rgb{} : colours[static_cast<std::size_t>(v.background())];

  first_col = std::max(first_col, 0);
  end_col = std::min(end_col, cols);
  for (int row = first_row; row < end_row; ++row) {
    for (int col = first_col; col < end_col; ++col) {
      const std::uint8_t ch = mem[(row * cols + col) * 2];
      const std::uint8_t attr = mem[(row * cols + col) * 2 + 1];
      Rgb fg, bg;
      bool underline = false;
      if (mono) {
        const bool reverse = (attr & 0x77) == 0x70;
        const bool invisible = (attr & 0x77) == 0x00;
        const bool intense = (attr & 0x08) != 0;
        underline = (attr & 0x07) == 0x01;
        if (reverse) {
          fg = {};
          bg = phosphor_colour(phosphor_, false);
        } else {
          fg = invisible ? Rgb{} : phosphor_colour(phosphor_, intense);
          bg = {};
        }
      } else {
        fg = colours[attr & 0x0F];
        bg = colours[(attr >> 4) & 0x07];
      }
      const bool hidden = (attr & 0x80) && !blink_on;
      const bool cursor_here =
          v.cursor_visible() && cursor_on && row == cur.row && col == cur.column;
      int cstart = v.cursor_start_line(), cend = v.cursor_end_line();
      if (mono) {  // the monochrome cell has 14 scan lines
        cstart = cstart * 8 / 14;
        cend = cend * 8 / 14;
      }
      for (int line = 0; line < 8; ++line) {
        std::uint8_t bits = hidden ? 0 : rom[static_cast<std::size_t>(ch) * 8 + line];
        if (underline && line == 7 && !hidden) bits = 0xFF;
        if (cursor_here && line >= cstart && line <= cend) bits = 0xFF;
        const int y = (row * 8 + line) * 2;
        auto* p = &out.rgba[static_cast<std::size_t>((y * picture_width + col * cell_w) * 4)];
        for (int bit = 0; bit < 8; ++bit) {
          const Rgb c = (bits & (0x80 >> bit)) ? fg : bg;
          for (int sx = 0; sx < scale_x; ++sx, p += 4) {
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = 0xFF;
          }
        }
        std::copy_n(
            &out.rgba[static_cast<std::size_t>((y * picture_width + col * cell_w) * 4)], cell_w * 4,
            &out.rgba[static_cast<std::size_t>(((y + 1) * picture_width + col * cell_w) * 4)]);
      }
    }
  }
}

void Renderer::render_graphics_lines(const pc::Machine& machine, Picture& out, int first_line,
                                     int end_line) const {
  first_line = std::max(first_line, 0);
  end_line = std::min(end_line, pc::graphics_height);
  const pc::Video& v = machine.video();
  const auto& colours = rgbi_colours();
  static constexpr std::array<std::array<int, 3>, 2> palettes = {{{2, 4, 6}, {3, 5, 7}}};
  std::array<Rgb, 4> map{};
  map[0] = colours[static_cast<std::size_t>(v.background())];
  for (int i = 0; i < 3; ++i) {
    int c = palettes[static_cast<std::size_t>(v.palette())][static_cast<std::size_t>(i)];
    if (v.intense_palette()) c += 8;
    map[static_cast<std::size_t>(i + 1)] = colours[static_cast<std::size_t>(c)];
  }
  out.border = map[0];
  const std::uint8_t* mem = machine.memory().data() + pc::linear(pc::colour_video_segment, 0);
  for (int y = first_line; y < end_line; ++y) {
    const std::uint8_t* row =
        mem + (y & 1) * pc::graphics_odd_rows_offset + (y >> 1) * pc::graphics_bytes_per_row;
    auto* p = &out.rgba[static_cast<std::size_t>(y * 2 * picture_width * 4)];
    for (int x = 0; x < pc::graphics_width; ++x) {
      const Rgb c = map[static_cast<std::size_t>((row[x >> 2] >> (6 - 2 * (x & 3))) & 3)];
      for (int k = 0; k < 2; ++k, p += 4) {
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = 0xFF;
      }
    }
    std::copy_n(&out.rgba[static_cast<std::size_t>(y * 2 * picture_width * 4)], picture_width * 4,
                &out.rgba[static_cast<std::size_t>((y * 2 + 1) * picture_width * 4)]);
  }
}

bool write_png(const std::filesystem::path& path, const Picture& picture) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  struct Cleanup {
    png_structp* p;
    png_infop* i;
    ~Cleanup() { png_destroy_write_struct(p, i); }
  } cleanup{&png, &info};
  if (!info) return false;
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file.get());
  png_set_IHDR(png, info, picture_width, picture_height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < picture_height; ++y)
    png_write_row(png, &picture.rgba[static_cast<std::size_t>(y * picture_width * 4)]);
  png_write_end(png, nullptr);
  return true;
}

GlyphReader::GlyphReader(const pc::CharacterRom& rom) {
  // Glyph patterns to codes: printable ASCII first, then the rest.
  auto pattern_of = [&](int code) {
    std::uint64_t p = 0;
    for (int i = 0; i < 8; ++i) p = (p << 8) | rom[static_cast<std::size_t>(code) * 8 + i];
    return p;
  };
  for (int code = 33; code < 127; ++code)
    glyphs_.emplace(pattern_of(code), static_cast<std::uint8_t>(code));
  for (int code = 128; code < 255; ++code)
    glyphs_.emplace(pattern_of(code), static_cast<std::uint8_t>(code));
  for (int code = 1; code < 32; ++code)
    glyphs_.emplace(pattern_of(code), static_cast<std::uint8_t>(code));
  glyphs_.emplace(pattern_of(127), static_cast<std::uint8_t>(127));
}

GlyphReader::Cell GlyphReader::read(const pc::Machine& machine, int row, int col) const {
  const std::uint8_t* screen = machine.memory().data() + pc::linear(pc::colour_video_segment, 0);
  std::uint64_t pattern = 0;
  int colour = 0;
  bool mixed = false;
  for (int y = 0; y < 8; ++y) {
    // A cell's line is two bytes of four pixels each.
    const std::uint8_t* at = screen + pc::Video::pixel_offset(col * 8, row * 8 + y);
    const unsigned pixels = (static_cast<unsigned>(at[0]) << 8) | at[1];
    std::uint8_t bits = 0;
    for (int x = 0; x < 8; ++x) {
      const int c = static_cast<int>((pixels >> (14 - 2 * x)) & 3);
      if (c == 0) continue;
      if (colour != 0 && c != colour) mixed = true;
      colour = c;
      bits |= static_cast<std::uint8_t>(0x80 >> x);
    }
    pattern = (pattern << 8) | bits;
  }
  Cell out;
  if (pattern == 0) {
    out.blank = true;
    return out;
  }
  const auto it = glyphs_.find(pattern);
  if (mixed || it == glyphs_.end()) return out;
  out.glyph = true;
  out.code = it->second;
  out.colour = colour;
  return out;
}

std::string ScreenText::line(const pc::Machine& machine, int row) const {
  const pc::Video& v = machine.video();
  std::string line;
  if (!v.graphics()) {
    const int cols = v.columns();
    const std::uint8_t* cells = machine.memory().data() +
                                pc::linear(v.segment(), v.page_offset(v.shown_page())) +
                                static_cast<std::ptrdiff_t>(row * cols * 2);
    line.reserve(static_cast<std::size_t>(cols));
    for (int col = 0; col < cols; ++col) {
      const std::uint8_t ch = cells[col * 2];
      if (ch >= 32 && ch < 127) {
        line += static_cast<char>(ch);
      } else {
        pc::cp437::append_utf8(line, pc::cp437::glyph(ch));
      }
    }
    return line;
  }
  for (int col = 0; col < 40; ++col) {
    const GlyphReader::Cell c = reader_.read(machine, row, col);
    if (c.blank) {
      line += ' ';
    } else if (!c.glyph) {
      pc::cp437::append_utf8(line, U'\uFFFD');
    } else if (c.code >= 32 && c.code < 127) {
      line += static_cast<char>(c.code);
    } else {
      pc::cp437::append_utf8(line, pc::cp437::glyph(c.code));
    }
  }
  return line;
}

std::vector<std::string> screen_lines(const pc::Machine& machine) {
  const ScreenText text(machine.character_rom());
  std::vector<std::string> lines;
  lines.reserve(pc::text_rows);
  for (int row = 0; row < pc::text_rows; ++row) lines.push_back(text.line(machine, row));
  return lines;
}

}  // namespace render
