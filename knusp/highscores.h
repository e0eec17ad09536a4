#pragma once
// The high-score table of knusp and its file KNUSPER.DAT: ten lines of name, score,
// ghosts and level, best first.

#include <array>
#include <string>
#include <string_view>

#include "runtime/files.h"

namespace knusp {

inline constexpr std::string_view score_file_name = "KNUSPER.DAT";
inline constexpr int table_entries = 10;
inline constexpr std::size_t name_length = 20;
inline constexpr std::string_view nobody_name = "Nobody";
inline constexpr int ghosts_in_game = 4;

struct Entry {
  std::string name;
  long score = 0;
  long ghosts = 0;
  long level = 0;
};

// Ten entries plus the slot for a new one.
using Table = std::array<Entry, table_entries + 1>;

// A table of "Nobody" entries with score, ghosts and level 0.
Table nobody_table();

// Reads the file's lines as far as they are sound: each line must hold a name and three
// whole numbers, separated by commas. The first unsound line ends the reading; the entries
// not read are "Nobody" entries. A name longer than 20 characters is cut.
Table read_table(runtime::InputFile& file);

// One line of the file, without the line end: name, then the numbers in print form.
std::string table_line(const Entry& e);
// Writes the ten lines.
void write_table(runtime::OutputFile& file, const Table& table);

// A typed name as it is stored: commas replaced (they would split the line when read
// again), padded with blanks and cut to 20 characters.
std::string stored_name(std::string_view typed);

// Whether a score enters the table (above the 10th entry's).
bool enters_table(const Table& table, long score);

// Puts the entry in the 11th slot and sorts: a higher score moves up, an equal score stays
// below the older entry; the 11th entry drops off.
void insert_entry(Table& table, Entry entry);

}  // namespace knusp
