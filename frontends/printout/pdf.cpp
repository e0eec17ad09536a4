#include "frontends/printout/pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "assets/font.h"
#include "frontends/printout/paper.h"
#include "pc/cp437.h"

namespace printout {

namespace {

// The paper and the print head. A4 portrait in points; 80 columns fill the width inside
// half-inch margins (about 11 characters an inch), six lines an inch.
constexpr double page_width = 595.28;
constexpr double page_height = 841.89;
constexpr double margin = 36.0;
constexpr double cell_width = (page_width - 2 * margin) / Paper::columns;
constexpr double line_height = 12.0;
static_assert(Paper::lines_per_page == static_cast<int>((page_height - 2 * margin) / line_height));
// Eight dot columns a character; the eight dot rows stand a little apart, as the pins of
// the head do, and each dot is a little wider than the step, so strokes close up.
constexpr double dot_step_x = cell_width / 8;
constexpr double dot_step_y = 1.2;
constexpr double dot_size = 1.05;
constexpr double glyph_top = (line_height - 8 * dot_step_y) / 2;
// Ribbon ink: nearly black, a touch of blue.
constexpr double ink_r = 0.12, ink_g = 0.12, ink_b = 0.17;

// The printer's characters as a font: each glyph strikes the dots of one character of the
// PC's font, so a page is a run of text a line, small and quick to make, and text
// extractors read the characters back. Glyph g < 256 is code g, g + 256 the same code
// double width. Units: one em is a line's height, the cell's top at -1.
constexpr double em = line_height;
constexpr unsigned long double_glyphs = 256;

// One character: each row of its glyph as strokes over the runs of set dots.
cairo_status_t strike_glyph(cairo_scaled_font_t*, unsigned long glyph, cairo_t* cr,
                            cairo_text_extents_t* extents) {
  const int width = glyph >= double_glyphs ? 2 : 1;
  const auto code = static_cast<std::size_t>(glyph % double_glyphs);
  extents->x_advance = width * cell_width / em;
  const auto& font = assets::character_rom();
  cairo_set_line_width(cr, dot_size / em);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (std::size_t row = 0; row < 8; ++row) {
    const unsigned bits = font[code * 8 + row];
    const double y = -1 + (glyph_top + (static_cast<double>(row) + 0.5) * dot_step_y) / em;
    for (int b = 0; b < 8;) {
      if (!(bits & (0x80u >> b))) {
        ++b;
        continue;
      }
      int e = b;
      while (e + 1 < 8 && (bits & (0x80u >> (e + 1)))) ++e;
      // Double width strikes every dot twice, one step apart.
      const double from = (width * b + 0.5) * dot_step_x / em;
      const double to = (width * e + width - 0.5) * dot_step_x / em;
      cairo_move_to(cr, from, y);
      cairo_line_to(cr, std::max(to, from + 0.01 / em), y);
      b = e + 1;
    }
  }
  cairo_stroke(cr);
  return CAIRO_STATUS_SUCCESS;
}

struct CairoDelete {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
  void operator()(cairo_t* c) const { cairo_destroy(c); }
  void operator()(cairo_font_face_t* f) const { cairo_font_face_destroy(f); }
};

// The print head moving over the paper, drawing what it strikes.
class Sheet {
 public:
  explicit Sheet(cairo_t* cr) : cr_(cr) {
    cairo_set_source_rgb(cr_, ink_r, ink_g, ink_b);
    cairo_set_font_face(cr_, text_font_.get());
    cairo_set_font_size(cr_, em);
  }

  void put(std::uint8_t byte) {
    const int pages = paper_.pages_done();
    const auto strike = paper_.put(byte);
    if (paper_.pages_done() != pages) {
      draw_line();
      cairo_show_page(cr_);
    }
    if (!strike) return;
    if (strike->line != line_) draw_line();
    line_ = strike->line;
    add_text(*strike);
  }

  void finish() {
    draw_line();
    const int pages = paper_.pages_done();
    paper_.finish();
    if (paper_.pages_done() != pages) cairo_show_page(cr_);
  }

 private:
  // A line goes to the page as one run of text.
  void draw_line() {
    if (glyphs_.empty()) return;
    cairo_show_text_glyphs(cr_, utf8_.data(), static_cast<int>(utf8_.size()), glyphs_.data(),
                           static_cast<int>(glyphs_.size()), clusters_.data(),
                           static_cast<int>(clusters_.size()), cairo_text_cluster_flags_t{});
    glyphs_.clear();
    clusters_.clear();
    utf8_.clear();
  }

  // The character in its cell.
  void add_text(const Paper::Strike& at) {
    const std::size_t before = utf8_.size();
    pc::cp437::append_utf8(utf8_, pc::cp437::text(at.code));
    glyphs_.push_back({at.code + (at.width == 2 ? double_glyphs : 0),
                       margin + at.column * cell_width, margin + (at.line + 1) * line_height});
    clusters_.push_back({static_cast<int>(utf8_.size() - before), 1});
  }

  static std::unique_ptr<cairo_font_face_t, CairoDelete> make_text_font() {
    std::unique_ptr<cairo_font_face_t, CairoDelete> face(cairo_user_font_face_create());
    cairo_user_font_face_set_render_glyph_func(face.get(), strike_glyph);
    return face;
  }

  cairo_t* cr_;
  std::unique_ptr<cairo_font_face_t, CairoDelete> text_font_ = make_text_font();
  Paper paper_;
  int line_ = 0;  // the line whose dots and text are gathered
  std::vector<cairo_glyph_t> glyphs_;
  std::vector<cairo_text_cluster_t> clusters_;
  std::string utf8_;
};

cairo_status_t write_out(void* closure, const unsigned char* data, unsigned int length) {
  return (*static_cast<PdfWrite*>(closure))(data, length) ? CAIRO_STATUS_SUCCESS
                                                          : CAIRO_STATUS_WRITE_ERROR;
}

class CairoPdfJob : public PdfJob {
 public:
  explicit CairoPdfJob(PdfWrite write)
      : write_(std::move(write)),
        surface_(cairo_pdf_surface_create_for_stream(write_out, &write_, page_width, page_height)),
        cr_(cairo_create(surface_.get())),
        sheet_(cr_.get()) {
    cairo_pdf_surface_set_metadata(surface_.get(), CAIRO_PDF_METADATA_CREATOR, "FARNGLOCKE");
  }
  ~CairoPdfJob() override {
    // Dropped unfinished: whatever cairo still writes goes nowhere.
    write_ = [](const unsigned char*, std::size_t) { return true; };
  }

  void put(std::uint8_t byte) override { sheet_.put(byte); }

  void finish() override {
    sheet_.finish();
    cr_.reset();
    cairo_surface_finish(surface_.get());
    if (cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS)
      throw std::runtime_error(std::string("cannot make the PDF: ") +
                               cairo_status_to_string(cairo_surface_status(surface_.get())));
  }

 private:
  PdfWrite write_;
  std::unique_ptr<cairo_surface_t, CairoDelete> surface_;
  std::unique_ptr<cairo_t, CairoDelete> cr_;
  Sheet sheet_;
};

}  // namespace

std::unique_ptr<PdfJob> open_pdf(PdfWrite write) {
  return std::make_unique<CairoPdfJob>(std::move(write));
}

std::string pdf_of(std::string_view job) {
  std::string pdf;
  const auto writer = open_pdf([&pdf](const unsigned char* data, std::size_t length) {
    pdf.append(reinterpret_cast<const char*>(data), length);
    return true;
  });
  for (const char c : job) writer->put(static_cast<std::uint8_t>(c));
  writer->finish();
  return pdf;
}

}  // namespace printout
