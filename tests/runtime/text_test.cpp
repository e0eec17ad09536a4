// The text screen: printing, wrapping, scrolling, cursor, colours, pages, the function-key
// line and the printer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"

namespace {

using runtime::ErrorCode;
using runtime_test::Text;

ErrorCode code_of(const std::function<void()>& statement) {
  try {
    statement();
  } catch (const runtime::Error& e) {
    return e.code();
  }
  ADD_FAILURE() << "no error";
  return ErrorCode::out_of_data;
}

TEST_F(Text, PrintEndsTheLineAndTheSemicolonFormKeepsTheCursor) {
  rt.locate(3, 5);
  rt.print_("A", 1, "B");
  EXPECT_EQ(cursor(), std::make_pair(3, 10));
  rt.print(-2.5f);
  EXPECT_EQ(row_text(3), "    A 1 B-2.5");
  EXPECT_EQ(cursor(), std::make_pair(4, 1));
}

TEST_F(Text, AnItemThatDoesNotFitStartsOnTheNextLine) {
  rt.locate(22, 25);
  rt.print_("0=ENDE     Programm-Wahl:");
  rt.print(std::string(72, 'x'));
  EXPECT_EQ(row_text(22), std::string(24, ' ') + "0=ENDE     Programm-Wahl:");
  EXPECT_EQ(row_text(23), std::string(72, 'x'));
  // A number counts with its blanks.
  rt.locate(1, 76);
  rt.print_(12345);  // " 12345 " needs 7 columns, 5 are left
  EXPECT_EQ(row_text(1), "");
  EXPECT_EQ(row_text(2), " 12345");
}

TEST_F(Text, LongItemsWrapAtTheLastColumn) {
  rt.locate(1, 1);
  rt.print_(std::string(100, 'a'));
  EXPECT_EQ(row_text(1), std::string(80, 'a'));
  EXPECT_EQ(row_text(2), std::string(20, 'a'));
  EXPECT_EQ(cursor(), std::make_pair(2, 21));
}

TEST_F(Text, AFullLineAndItsLineEndTakeOneLine) {
  rt.locate(1, 1);
  rt.print(std::string(80, 'a'));
  rt.print("b");
  EXPECT_EQ(row_text(2), "b");
}

TEST_F(Text, TheBottomRightCellPrintsWithoutScrolling) {
  rt.locate(1, 1);
  rt.print_("top");
  rt.locate(24, 80);
  rt.print_("z");
  EXPECT_EQ(row_text(1), "top");
  EXPECT_EQ(row_text(24), std::string(79, ' ') + "z");
  rt.print_("y");  // now it has to go on: rows 1-24 scroll
  EXPECT_EQ(row_text(23), std::string(79, ' ') + "z");
  EXPECT_EQ(row_text(24), "y");
}

TEST_F(Text, ALineEndOnRow24ScrollsRows1To24AndLeavesRow25) {
  rt.locate(25, 1);
  rt.print_("bottom line");
  rt.locate(1, 1);
  rt.print("first");
  rt.print("second");
  rt.color(14, 1);
  rt.locate(24, 1);
  rt.print("last");
  EXPECT_EQ(row_text(1), "second");
  EXPECT_EQ(row_text(23), "last");
  EXPECT_EQ(row_text(24), "");
  EXPECT_EQ(row_text(25), "bottom line");
  EXPECT_EQ(cursor(), std::make_pair(24, 1));
  EXPECT_EQ(attr(24, 1), 0x1E);  // the new line has the current colours
  // A line end on row 25 scrolls the same way and lands on row 24.
  rt.locate(25, 1);
  rt.print();
  EXPECT_EQ(row_text(22), "last");
  EXPECT_EQ(row_text(25), "bottom line");
  EXPECT_EQ(cursor(), std::make_pair(24, 1));
}

TEST_F(Text, ColoursMakeTheAttribute) {
  rt.color(14, 1);
  rt.locate(1, 1);
  rt.print_("a");
  rt.color(15 + 16);
  rt.print_("b");
  EXPECT_EQ(attr(1, 1), 0x1E);
  EXPECT_EQ(attr(1, 2), 0x9F);  // blinking, background kept
  EXPECT_EQ(rt.screen_char(1, 2), 'b');
  EXPECT_EQ(rt.screen_attr(1, 2), 0x9F);
  EXPECT_EQ(code_of([&] { rt.color(32, 0); }), ErrorCode::value_out_of_range);
}

TEST_F(Text, TabAndSpc) {
  rt.locate(1, 1);
  rt.print_("ab", runtime::tab(10), "c", runtime::spc(3), "d");
  EXPECT_EQ(row_text(1), "ab       c   d");
  // Already past the column: to that column of the next line.
  rt.print_(runtime::tab(5), "e");
  EXPECT_EQ(row_text(2), "    e");
  rt.print_(runtime::tab(6), "f");  // exactly there: nothing moves
  EXPECT_EQ(row_text(2), "    ef");
}

TEST_F(Text, UsingPrintsTheFormattedField) {
  rt.locate(1, 1);
  rt.print(runtime::using_("#####.##", 3.14159));
  EXPECT_EQ(row_text(1), "    3.14");
}

TEST_F(Text, LocateChecksItsRange) {
  EXPECT_EQ(code_of([&] { rt.locate(0, 1); }), ErrorCode::value_out_of_range);
  EXPECT_EQ(code_of([&] { rt.locate(26, 1); }), ErrorCode::value_out_of_range);
  EXPECT_EQ(code_of([&] { rt.locate(1, 81); }), ErrorCode::value_out_of_range);
  rt.width(40);
  EXPECT_EQ(code_of([&] { rt.locate(1, 41); }), ErrorCode::value_out_of_range);
  rt.locate(25, 40);
  EXPECT_EQ(rt.csrlin(), 25);
  EXPECT_EQ(rt.pos(), 40);
}

TEST_F(Text, WidthClearsAndOnlyKnows40And80) {
  rt.print("hello");
  rt.width(40);
  EXPECT_EQ(machine().video().columns(), 40);
  EXPECT_EQ(row_text(1), "");
  EXPECT_EQ(cursor(), std::make_pair(1, 1));
  rt.print("x");
  rt.width(40);  // the same width clears too
  EXPECT_EQ(row_text(1), "");
  EXPECT_EQ(code_of([&] { rt.width(60); }), ErrorCode::value_out_of_range);
  rt.width(80);
  EXPECT_EQ(rt.width(), 80);
}

TEST_F(Text, WidthKeepsAHiddenCursorHidden) {
  rt.cursor(false);
  rt.width(40);
  EXPECT_FALSE(machine().video().cursor_visible());
  rt.cursor(true);
  EXPECT_TRUE(machine().video().cursor_visible());
}

TEST_F(Text, ScreenTextKeepsTheScreenWhenTheModeStays) {
  rt.print("stays");
  rt.screen_text();
  EXPECT_EQ(row_text(1), "stays");
  rt.screen_text(false);  // without colour: another mode, cleared
  EXPECT_EQ(machine().video().mode(), pc::mode_text80_grey);
  EXPECT_EQ(row_text(1), "");
}

TEST_F(Text, ClsFillsWithTheCurrentColoursAndHomesTheCursor) {
  rt.locate(10, 10);
  rt.print("x");
  rt.color(7, 1);
  rt.cls();
  EXPECT_EQ(row_text(10), "");
  EXPECT_EQ(attr(10, 10), 0x17);
  EXPECT_EQ(attr(25, 80), 0x17);
  EXPECT_EQ(cursor(), std::make_pair(1, 1));
}

TEST_F(Text, TheFunctionKeyLineShowsTenShortLabels) {
  rt.key_line(true);
  EXPECT_EQ(row_text(25),
            "1       2       3       4       5       6       7       8       9       10");
  EXPECT_EQ(attr(25, 1), 0x07);
  EXPECT_EQ(attr(25, 2), 0x70);
  EXPECT_EQ(attr(25, 8), 0x07);
  // Row 25 belongs to the labels now; cls keeps them.
  EXPECT_EQ(code_of([&] { rt.locate(25, 1); }), ErrorCode::value_out_of_range);
  rt.cls();
  EXPECT_EQ(row_text(25).substr(0, 2), "1 ");
  rt.key_line(false);
  EXPECT_EQ(row_text(25), "");
  rt.locate(25, 1);
}

TEST_F(Text, PagesAreWrittenAndShownSeparately) {
  rt.screen_pages(1, 0);
  rt.locate(1, 1);
  rt.print("page one");
  EXPECT_EQ(row_text(1), "");
  EXPECT_EQ(rt.screen_char(1, 1), 'p');
  rt.screen_pages(1, 1);
  EXPECT_EQ(row_text(1), "page one");
  EXPECT_EQ(machine().memory().read(pc::colour_video_segment, 4096), 'p');
  EXPECT_EQ(code_of([&] { rt.screen_pages(4, 0); }), ErrorCode::value_out_of_range);
}

TEST_F(Text, ProgramTextsInUtf8BecomeCodePage437) {
  rt.locate(1, 1);
  rt.print_("können ß");
  EXPECT_EQ(rt.screen_char(1, 2), 148);
  EXPECT_EQ(rt.screen_char(1, 8), 225);
  // Text that is already code page 437 (typed, read from a file) stays as it is.
  rt.locate(2, 1);
  rt.print_("M\x81ller \xC9\xCD\xBB");
  EXPECT_EQ(rt.screen_char(2, 2), 0x81);
  EXPECT_EQ(rt.screen_char(2, 8), 0xC9);
  EXPECT_EQ(rt.screen_char(2, 10), 0xBB);
}

class MonoText : public Text {
 protected:
  MonoText() : Text(pc::Adapter::mono) {}
};

TEST_F(MonoText, Only80ColumnsOnTheMonochromeAdapter) {
  EXPECT_EQ(code_of([&] { rt.width(40); }), ErrorCode::value_out_of_range);
  rt.width(80);
  rt.print("mono");
  EXPECT_EQ(machine().memory().read(pc::mono_video_segment, 0), 'm');
  EXPECT_EQ(row_text(1), "mono");
}

// The printer gets bytes with CR LF line ends and is not broken into lines by the runtime.
class Paper : public pc::PrinterSink {
 public:
  void print(std::uint8_t byte) override { bytes += static_cast<char>(byte); }
  void end_job() override { ++jobs; }
  std::string bytes;
  int jobs = 0;
};

TEST_F(Text, LprintSendsBytesWithCrLf) {
  Paper paper;
  machine().printer().connect(&paper);
  rt.lprint("Name:", runtime::tab(10), "Müller", 3);
  rt.lprint_(runtime::using_("###.#", 2.25), std::string(90, '-'));
  rt.lprint(runtime::tab(5), "x");
  EXPECT_EQ(paper.bytes, "Name:    M\x81ller 3 \r\n  2.3" + std::string(90, '-') + "\r\n    x\r\n");
  machine().printer().connect(nullptr);
}

}  // namespace
