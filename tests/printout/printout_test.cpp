#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/printer_sink.h"
#include "host/posix_files.h"
#include "pc/printer.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::read_file;
using test_support::TempDir;

// Pages of a PDF as cairo writes them: one "/Type /Page" object each.
int pages(const std::string& pdf) {
  int n = 0;
  for (auto at = pdf.find("/Type /Page"); at != std::string::npos;
       at = pdf.find("/Type /Page", at + 1))
    if (pdf.compare(at, 12, "/Type /Pages") != 0) ++n;
  return n;
}

std::vector<std::filesystem::path> files(const std::filesystem::path& dir, const std::string& ext) {
  std::vector<std::filesystem::path> out;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ext) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(Printout, FormFeedsAndFullPagesStartNewPages) {
  std::string long_job;
  for (int i = 0; i < 70; ++i) long_job += "ZEILE\r\n";  // more lines than a page holds
  std::string wide_line(200, 'X');                       // wraps, but stays on one page
  const std::pair<std::string, int> cases[] = {{"", 1},
                                               {"A", 1},
                                               {"A\f", 1},
                                               {"A\fB", 2},
                                               {"\f\fA\f", 1},
                                               {"A\f\fB\f", 2},
                                               {long_job, 2},
                                               {wide_line, 1},
                                               {"\x0e"
                                                "ABC\x14"
                                                "DEF\r\n",
                                                1}};
  for (const auto& [job, want] : cases) EXPECT_EQ(pages(printout::pdf_of(job)), want) << job;
}

// The printer as the PC's port drives it: a form feed ends a job.
struct Port {
  Port(const pc::Disk& disk, app::PrintSettings settings)
      : printer(disk, with_pdf(std::move(settings)),
                [this](const std::string& l) { said.push_back(l); }) {
    port.connect(&printer);
  }
  static app::PrintSettings with_pdf(app::PrintSettings s) {
    if (!s.pdf) s.pdf = printout::open_pdf;
    return s;
  }
  // Prints and waits until the printer's thread has written it.
  void print(std::string_view bytes) {
    for (const char c : bytes) port.write(static_cast<std::uint8_t>(c));
    printer.drain();
  }
  std::vector<std::string> said;
  app::Printer printer;
  pc::PrinterPort port;
};

TEST(Printout, EachJobIsATextFileAndAPdfOfOneName) {
  TempDir tmp;
  pc::Disk disk(tmp.path(), host::posix_files());
  Port p(disk, {});
  p.print("HALLO\r\n\x0eNAME\r\n\f");
  p.print("ZWEI\r\n");
  p.port.end_job();
  p.printer.drain();
  auto txt = files(tmp.path(), ".txt"), pdf = files(tmp.path(), ".pdf");
  ASSERT_EQ(txt.size(), 2u);
  ASSERT_EQ(pdf.size(), 2u);
  // The second job of the same second gets "-2" after the stamp.
  if (read_file(txt[0]) != "ZWEI\n") {
    std::swap(txt[0], txt[1]);
    std::swap(pdf[0], pdf[1]);
  }
  EXPECT_EQ(read_file(txt[1]), "HALLO\nN A M E \n\f");
  EXPECT_EQ(read_file(txt[0]), "ZWEI\n");
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(txt[i].stem(), pdf[i].stem());
    EXPECT_EQ(read_file(pdf[i]).rfind("%PDF-", 0), 0u);
  }
  ASSERT_EQ(p.said.size(), 2u);
  EXPECT_EQ(p.said[0], "printed to " + txt[1].string() + ", as a PDF " + pdf[1].string());
}

TEST(Printout, AppendedTextStillGivesAPdf) {
  TempDir tmp;
  pc::Disk disk(tmp.path(), host::posix_files());
  app::PrintSettings s;
  s.append_to = tmp.path() / "drucker.txt";
  Port p(disk, s);
  p.print(
      "\x0e"
      "AB\r\n\f");
  EXPECT_EQ(read_file(tmp.path() / "drucker.txt"),
            "\x0e"
            "AB\n\f");
  EXPECT_TRUE(files(tmp.path(), ".txt").size() == 1);  // only the appended file
  EXPECT_EQ(files(tmp.path(), ".pdf").size(), 1u);
  ASSERT_EQ(p.said.size(), 1u);
  EXPECT_EQ(p.said[0].rfind("appended to " + s.append_to->string() + ", as a PDF ", 0), 0u);
}

TEST(Printout, LpGetsThePdfAndItsFailuresAreSaid) {
  TempDir tmp;
  const auto fake = tmp.path() / "fake-lp";
  {
    std::ofstream out(fake);
    out << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/lp-args\"\necho queued\n";
  }
  std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
  std::filesystem::create_directory(tmp.path() / "pc");
  pc::Disk disk(tmp.path() / "pc", host::posix_files());
  app::PrintSettings s;
  s.lp = fake.string();
  Port p(disk, s);
  p.print("DRUCK\r\n\f");
  const auto pdf = files(tmp.path() / "pc", ".pdf");
  ASSERT_EQ(pdf.size(), 1u);
  EXPECT_EQ(read_file(tmp.path() / "lp-args"),
            "-t\n" + pdf[0].stem().string() + "\n--\n" + pdf[0].string() + "\n");
  ASSERT_EQ(p.said.size(), 1u);
  EXPECT_NE(p.said[0].find(", sent to the printer with " + fake.string()), std::string::npos)
      << p.said[0];

  s.lp = (tmp.path() / "no-such-lp").string();
  Port missing(disk, s);
  missing.print("DRUCK\r\n\f");
  ASSERT_EQ(missing.said.size(), 1u);
  EXPECT_NE(missing.said[0].find("not sent to the printer"), std::string::npos) << missing.said[0];
  EXPECT_EQ(files(tmp.path() / "pc", ".pdf").size(), 2u);  // the PDF is kept all the same
}

TEST(Printout, AJobThatCannotBeWrittenIsSaidNotThrown) {
  TempDir tmp;
  pc::Disk disk(tmp.path() / "gone", host::posix_files());
  Port p(disk, {});
  EXPECT_NO_THROW(p.print("DRUCK\r\n\f"));
  ASSERT_EQ(p.said.size(), 1u);
  EXPECT_NE(p.said[0].find("could not be written"), std::string::npos) << p.said[0];
}

// A grey picture read from a PNG file.
struct Grey {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  bool ink(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)] < 128; }
};

Grey read_png(const std::filesystem::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Grey g;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return g;
  image.format = PNG_FORMAT_GRAY;
  g.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, g.pixels.data(), 0, nullptr)) return g;
  g.width = static_cast<int>(image.width);
  g.height = static_cast<int>(image.height);
  return g;
}

// The chart as the biorhythm program prints it, on paper: the name after code 14 stands in
// letters twice as wide as the rest.
TEST(Printout, TheBiorhythmChartShowsTheNameDoubleWidth) {
  TempDir tmp;
  std::filesystem::create_directory(tmp.path() / "dir");
  std::filesystem::copy_file(FARNGLOCKE_SOURCE_DIR "/assets/SPIELE.DAT",
                             tmp.path() / "dir" / "SPIELE.DAT");
  const std::string run = "cd '" + tmp.path().string() +
                          "' && '" FARNGLOCKE_EXE
                          "' --frontend headless --dir dir --script '" FARNGLOCKE_SOURCE_DIR
                          "/tests/biorhythmus/leap.script' biorhythmus >/dev/null 2>&1";
  ASSERT_EQ(std::system(run.c_str()), 0);
  const auto pdf = files(tmp.path() / "dir", ".pdf");
  ASSERT_EQ(pdf.size(), 1u);
  const std::string render = "pdftoppm -r 100 -gray -png -singlefile '" + pdf[0].string() + "' '" +
                             (tmp.path() / "page").string() + "'";
  ASSERT_EQ(std::system(render.c_str()), 0) << "pdftoppm (poppler-utils) is needed";
  const Grey page = read_png(tmp.path() / "page.png");
  ASSERT_GT(page.width, 0);

  // The printed lines: bands of rows with ink, each with its leftmost and rightmost ink.
  struct Band {
    int top, bottom, left, right;
  };
  std::vector<Band> bands;
  bool in_band = false;
  for (int y = 0; y < page.height; ++y) {
    int left = page.width, right = -1;
    for (int x = 0; x < page.width; ++x)
      if (page.ink(x, y)) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    if (right < 0) {
      in_band = false;
      continue;
    }
    if (!in_band) bands.push_back({y, y, left, right});
    in_band = true;
    Band& b = bands.back();
    b.bottom = y;
    b.left = std::min(b.left, left);
    b.right = std::max(b.right, right);
  }
  // The chart's head: three lines of the title box, four of symbols, three more, the name.
  ASSERT_GE(bands.size(), 12u);
  const Band stars = bands[0];     // "***************", 15 characters
  const Band name = bands[11];     // "Jürgen Müller, Köln", 19 characters, double width
  const Band heading = bands[10];  // "HIER DARGESTELLT ... FÜR:", 53 characters
  const double star_width = (stars.right - stars.left) / 15.0;
  const double name_chars = (name.right - name.left) / star_width;
  EXPECT_NEAR(name_chars, 38, 1.5) << "the name is not twice as wide";
  const double heading_chars = (heading.right - heading.left) / star_width;
  EXPECT_NEAR(heading_chars, 53, 1.5) << "a normal line is not single width";
  // Same letters, same height: only the width doubles.
  EXPECT_NEAR(name.bottom - name.top, heading.bottom - heading.top, 2);
}

}  // namespace

namespace {

// A page's worth of numbered lines.
std::string lines(int from, int count) {
  std::string s;
  for (int i = from; i < from + count; ++i)
    s += "ZEILE " + std::to_string(i) + " ........................................\r\n";
  return s;
}

std::uintmax_t size_of(const std::filesystem::path& dir, const std::string& ext) {
  const auto f = files(dir, ext);
  return f.empty() ? 0 : std::filesystem::file_size(f[0]);
}

// A job is in its files while it is still being printed: the PDF grows page by page, so a
// long job never sits whole in memory.
TEST(Printout, AJobIsWrittenAsItComes) {
  TempDir tmp;
  pc::Disk disk(tmp.path(), host::posix_files());
  Port p(disk, {});
  p.print(lines(0, 64 * 100));
  const auto text100 = size_of(tmp.path(), ".txt"), pdf100 = size_of(tmp.path(), ".pdf");
  p.print(lines(64 * 100, 64 * 300));
  const auto text400 = size_of(tmp.path(), ".txt"), pdf400 = size_of(tmp.path(), ".pdf");
  EXPECT_GT(text100, 0u);
  EXPECT_GT(text400, text100 * 3);
  EXPECT_GT(pdf100, 0u);
  EXPECT_GT(pdf400, pdf100 * 2) << "the PDF is not written page by page";
  EXPECT_TRUE(p.said.empty());
  p.print("\f");
  ASSERT_EQ(p.said.size(), 1u);
  EXPECT_EQ(pages(read_file(files(tmp.path(), ".pdf")[0])), 400);
}

// Past its page limit a job is cut: the rest is dropped, a closing line on the next page
// says so in the text and the PDF, and so does the job's notice. The next job is whole.
TEST(Printout, AJobPastTheLimitIsCutWithAClosingLine) {
  TempDir tmp;
  pc::Disk disk(tmp.path(), host::posix_files());
  Port p(disk, {});
  ASSERT_EQ(app::PrintSettings{}.max_pages, 1000);
  for (int page = 0; page < 1100; ++page) p.print(lines(page * 64, 64));
  p.print("\f");
  p.print("NEU\r\n\f");
  ASSERT_EQ(p.said.size(), 2u);
  EXPECT_NE(p.said[0].find(", cut after 1000 pages"), std::string::npos) << p.said[0];
  EXPECT_EQ(p.said[1].find("cut"), std::string::npos) << p.said[1];
  auto txt = files(tmp.path(), ".txt"), pdf = files(tmp.path(), ".pdf");
  ASSERT_EQ(txt.size(), 2u);
  ASSERT_EQ(pdf.size(), 2u);
  if (read_file(txt[0]) == "NEU\n\f") {
    std::swap(txt[0], txt[1]);
    std::swap(pdf[0], pdf[1]);
  }
  const std::string text = read_file(txt[0]);
  const std::string closing = "*** Druckauftrag nach 1000 Seiten abgebrochen ***\n";
  ASSERT_GE(text.size(), closing.size());
  EXPECT_EQ(text.substr(text.size() - closing.size()), closing);
  EXPECT_NE(text.find("ZEILE 63999 "), std::string::npos);
  EXPECT_EQ(text.find("ZEILE 64000 "), std::string::npos);
  EXPECT_EQ(pages(read_file(pdf[0])), 1001);
  EXPECT_EQ(read_file(txt[1]), "NEU\n\f");
}

// Whoever the test runs as: a directory that cannot be written to. Root passes over file
// modes, so the directory is also made immutable where that can be done.
class ReadOnlyDir {
 public:
  explicit ReadOnlyDir(std::filesystem::path dir) : dir_(std::move(dir)) {
    std::filesystem::create_directory(dir_);
    std::filesystem::permissions(
        dir_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (writable())
      immutable_ = std::system(("chattr +i '" + dir_.string() + "' 2>/dev/null").c_str()) == 0;
  }
  ~ReadOnlyDir() {
    if (immutable_) (void)std::system(("chattr -i '" + dir_.string() + "'").c_str());
  }
  bool writable() const {
    std::ofstream probe(dir_ / "probe");
    const bool ok = static_cast<bool>(probe);
    if (ok) std::filesystem::remove(dir_ / "probe");
    return ok;
  }

 private:
  std::filesystem::path dir_;
  bool immutable_ = false;
};

TEST(Printout, AJobIntoAReadOnlyDirectoryIsReportedLost) {
  TempDir tmp;
  const ReadOnlyDir dir(tmp.path() / "ro");
  if (dir.writable()) GTEST_SKIP() << "no read-only directory can be made here";
  pc::Disk disk(tmp.path() / "ro", host::posix_files());
  Port p(disk, {});
  p.print("DRUCK\r\n\f");
  ASSERT_EQ(p.said.size(), 1u);
  EXPECT_EQ(p.said[0].rfind("a print job could not be written and is lost: cannot write ", 0), 0u)
      << p.said[0];
  EXPECT_NE(p.said[0].find("cannot write " + (tmp.path() / "ro").string() + "/DRUCK-"),
            std::string::npos)
      << p.said[0];
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path() / "ro"));
}

// The PDF's text layer: what was printed, in Unicode, read back by a PDF text extractor.
TEST(Printout, ThePdfCarriesTheJobsText) {
  TempDir tmp;
  {
    std::ofstream out(tmp.path() / "job.pdf", std::ios::binary);
    out << printout::pdf_of("GR\x81SSE AUS K\x99LN\r\n\fZWEITE SEITE \xAB\r\n");
  }
  const std::string run = "pdftotext '" + (tmp.path() / "job.pdf").string() + "' '" +
                          (tmp.path() / "job.txt").string() + "'";
  ASSERT_EQ(std::system(run.c_str()), 0) << "pdftotext (poppler-utils) is needed";
  EXPECT_EQ(read_file(tmp.path() / "job.txt"), "GRüSSE AUS KÖLN\n\n\fZWEITE SEITE ½\n\n\f");
}

}  // namespace

namespace {

// Without its PDF plug-in a job still has its text; the PDF's absence is said, and no
// empty PDF is left behind.
TEST(Printout, AJobWithoutThePdfPluginKeepsItsText) {
  TempDir tmp;
  pc::Disk disk(tmp.path(), host::posix_files());
  app::PrintSettings s;
  s.pdf = [](printout::PdfWrite) -> std::unique_ptr<printout::PdfJob> {
    throw std::runtime_error("farnglocke-pdf.so: not found");
  };
  Port p(disk, s);
  p.print("DRUCK\r\n\f");
  EXPECT_TRUE(files(tmp.path(), ".pdf").empty());
  const auto txt = files(tmp.path(), ".txt");
  ASSERT_EQ(txt.size(), 1u);
  EXPECT_EQ(read_file(txt[0]), "DRUCK\n\f");
  ASSERT_EQ(p.said.size(), 1u);
  EXPECT_EQ(p.said[0], "printed to " + txt[0].string() + ", no PDF: farnglocke-pdf.so: not found");
}

}  // namespace
