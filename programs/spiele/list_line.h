#pragma once
// One line of SPIELE.DAT: title, comma, program name; a star anywhere marks a program
// that needs a colour display adapter.

#include <optional>
#include <string>
#include <string_view>

namespace spiele {

struct ListLine {
  // The text before the first comma; none when the line has no comma (cutting it fails).
  std::optional<std::string> title;
  // The text after the first comma, or the whole line when there is no comma.
  std::string name;
  bool needs_colour = false;
};

ListLine split_list_line(std::string_view line);

}  // namespace spiele
