#include "frontends/printout/pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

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

// The text layer's font: a glyph a cell wide (two for double width) whose only ink is two
// specks of paper colour in the corners, in the gaps between the printed lines. Text
// extractors read the characters; nothing shows. Glyph g < 256 is code g, g + 256 the
// same code double width. Units: one em is a line's height.
constexpr double em = line_height;
constexpr double speck = 0.02;
constexpr unsigned long double_glyphs = 256;

cairo_status_t text_glyph(cairo_scaled_font_t*, unsigned long glyph, cairo_t* cr,
                          cairo_text_extents_t* extents) {
  const double advance = (glyph >= double_glyphs ? 2 : 1) * cell_width / em;
  extents->x_advance = advance;
  cairo_rectangle(cr, 0, -1, speck, speck);
  cairo_rectangle(cr, advance - speck, -speck, speck, speck);
  cairo_fill(cr);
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
  explicit Sheet(cairo_t* cr) : cr_(cr), font_(assets::character_rom()) {
    cairo_set_line_width(cr_, dot_size);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    cairo_set_font_face(cr_, text_font_.get());
    cairo_set_font_size(cr_, em);
  }

  void put(std::uint8_t byte) {
    const int pages = paper_.pages_done();
    const auto strike = paper_.put(byte);
    if (paper_.pages_done() != pages) cairo_show_page(cr_);
    if (!strike) return;
    write_text(*strike);
    if (strike->code != ' ') draw_dots(*strike);
  }

  void finish() {
    const int pages = paper_.pages_done();
    paper_.finish();
    if (paper_.pages_done() != pages) cairo_show_page(cr_);
  }

 private:
  // The character as text, in the cell its dots fill.
  void write_text(const Paper::Strike& at) {
    std::string utf8;
    pc::cp437::append_utf8(utf8, pc::cp437::text(at.code));
    cairo_glyph_t glyph{at.code + (at.width == 2 ? double_glyphs : 0),
                        margin + at.column * cell_width, margin + (at.line + 1) * line_height};
    cairo_text_cluster_t cluster{static_cast<int>(utf8.size()), 1};
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_show_text_glyphs(cr_, utf8.data(), static_cast<int>(utf8.size()), &glyph, 1, &cluster, 1,
                           cairo_text_cluster_flags_t{});
  }

  // One character: each row of its glyph as strokes over the runs of set dots.
  void draw_dots(const Paper::Strike& at) {
    const std::uint8_t code = at.code;
    const int width = at.width;
    const double x0 = margin + at.column * cell_width;
    const double y0 = margin + at.line * line_height + glyph_top;
    for (int row = 0; row < 8; ++row) {
      const unsigned bits =
          font_[static_cast<std::size_t>(code) * 8 + static_cast<std::size_t>(row)];
      const double y = y0 + (row + 0.5) * dot_step_y;
      for (int b = 0; b < 8;) {
        if (!(bits & (0x80u >> b))) {
          ++b;
          continue;
        }
        int e = b;
        while (e + 1 < 8 && (bits & (0x80u >> (e + 1)))) ++e;
        // Double width strikes every dot twice, one step apart.
        const double from = x0 + (width * b + 0.5) * dot_step_x;
        const double to = x0 + (width * e + width - 0.5) * dot_step_x;
        cairo_move_to(cr_, from, y);
        cairo_line_to(cr_, std::max(to, from + 0.01), y);
        b = e + 1;
      }
    }
    cairo_set_source_rgb(cr_, ink_r, ink_g, ink_b);
    cairo_stroke(cr_);
  }

  static std::unique_ptr<cairo_font_face_t, CairoDelete> make_text_font() {
    std::unique_ptr<cairo_font_face_t, CairoDelete> face(cairo_user_font_face_create());
    cairo_user_font_face_set_render_glyph_func(face.get(), text_glyph);
    return face;
  }

  cairo_t* cr_;
  const std::array<std::uint8_t, 2048>& font_;
  std::unique_ptr<cairo_font_face_t, CairoDelete> text_font_ = make_text_font();
  Paper paper_;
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
