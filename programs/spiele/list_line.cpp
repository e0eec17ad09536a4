/*
 * Splits a menu list line at its first comma, so later commas stay in the name, and notes whether
 * it contains a star.
 */
#include "spiele/list_line.h"

namespace spiele {

ListLine split_list_line(std::string_view line) {
  ListLine entry;
  entry.needs_colour = line.find('*') != std::string_view::npos;
  const auto comma = line.find(',');
  if (comma == std::string_view::npos) {
    entry.name = std::string(line);
  } else {
    entry.title = std::string(line.substr(0, comma));
    entry.name = std::string(line.substr(comma + 1));
  }
  return entry;
}

}  // namespace spiele
