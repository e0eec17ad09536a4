#pragma once
// The screen of the chess program: the title box, the board drawn in box-drawing
// characters, the message panel at the right and the thinking mark. It is the rules
// layer's host, so the engine's redraws and random draws come here.

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/runtime.h"
#include "schach/board.h"
#include "schach/engine_host.h"

namespace schach {

class Screen final : public EngineHost {
 public:
  Screen(runtime::Runtime& rt, const Board& board) : rt_(rt), board_(board) {}

  // The rules layer's host.
  void show_thinking_mark() override;
  void erase_thinking_mark() override;
  void draw_square(Square square) override;
  void draw_board() override;
  float random() override { return rt_.rnd(); }

  void cls();
  void print_title_box();

  // Writes the items at a place of the panel.
  template <class... Items>
  void show(int row, int column, const Items&... items) {
    rt_.locate(row, column);
    rt_.print_(items...);
    if (row == mark_row) mark_ = Mark::unknown;  // the text may cover the mark's cells
  }
  void show_move(Square source, Square target);  // "E 7 - E 5 " at row 3
  void clear_panel();                            // rows 2 to 7
  void clear_row1();

 private:
  static constexpr int mark_row = 1;
  static constexpr int mark_column = 76;

  void draw_cell(int row, int column, std::uint8_t code, bool black_piece);

  runtime::Runtime& rt_;
  const Board& board_;
  // What stands in the mark's two cells, so that the mark is written only when it changes.
  enum class Mark { blank, shown, unknown } mark_ = Mark::unknown;
};

}  // namespace schach
