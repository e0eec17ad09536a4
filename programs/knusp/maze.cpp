/*
 * Turns one maze row, counted from 1, from UTF-8 into code page 437 codes, leaving 0 in columns
 * the text lacks.
 */
#include "knusp/maze.h"

#include <cstddef>
#include <string>

#include "runtime/charset.h"

namespace knusp {

std::array<int, maze_columns> maze_row_codes(int row) {
  std::array<int, maze_columns> codes{};
  const std::string text = runtime::to_pc_text(maze_text[static_cast<std::size_t>(row - 1)]);
  for (std::size_t c = 0; c < codes.size() && c < text.size(); ++c)
    codes[c] = static_cast<unsigned char>(text[c]);
  return codes;
}

}  // namespace knusp
