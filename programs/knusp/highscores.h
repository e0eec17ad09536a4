#pragma once
// The high-score table of knusp and its file KNUSPER.DAT: ten lines of name, score,
// ghosts and level, best first.

#include <array>
#include <string>
#include <string_view>

#include "runtime/files.h"

namespace knusp {

inline constexpr std::string_view score_file_name = "KNUSPER.DAT";
// The file as it was before the first save over one with unsound lines.
inline constexpr std::string_view backup_file_name = "KNUSPER.BAK";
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

// A table of "Nobody" entries with score, ghosts and level 0: the table without a file.
Table nobody_table();
// A table of empty entries with score 0: what a file that lacks lines leaves.
Table empty_table();

// What a file gave: the table, and whether some of its lines were unsound.
struct ReadTable {
  Table table = empty_table();
  bool unsound = false;
};

// Reads up to ten lines. A sound line holds a name (kept whole, from its first non-blank
// character on) and three numbers, separated by commas; a number is read as the runtime
// reads numbers and must be a whole number from 0 to 999 999 999. An unsound line leaves
// its entry empty and the reading goes on, so every sound entry keeps its place.
ReadTable read_table(runtime::InputFile& file);

// One line of the file, without the line end: name, then the numbers in print form.
std::string table_line(const Entry& e);
// Writes the ten lines.
void write_table(runtime::OutputFile& file, const Table& table);

// A typed name as it is stored: commas replaced (they would split the line when read
// again), padded with blanks and cut to 20 characters, the length shown in the table.
std::string stored_name(std::string_view typed);

// Whether a score enters the table (above the 10th entry's).
bool enters_table(const Table& table, long score);

// Puts the entry in the 11th slot and sorts: a higher score moves up, an equal score stays
// below the older entry; the 11th entry drops off.
void insert_entry(Table& table, Entry entry);

}  // namespace knusp
