/*
 * Keeps the high-score table and turns it into lines of text and back. Reading splits each line at
 * its commas and checks the three numbers, so a bad line costs only its own entry. A new result is
 * first tested with enters_table, its name is made fit for the file by stored_name, and
 * insert_entry then sorts it in. The table's extra last slot is working space and is not written.
 */
#include "knusp/highscores.h"

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "runtime/format.h"

namespace knusp {

namespace {

// Scores above this are not from a game; such a field is not sound.
constexpr double largest_number = 999'999'999;
constexpr char comma_stand_in = ';';

bool blank(char c) {
  return c == ' ' || c == '\t';
}

// A number as the runtime reads it from a file field (a sign, digits, point and exponent;
// anything else ends it), if it is a whole number a game can have given.
std::optional<long> count_field(std::string_view field) {
  const std::optional<double> value = runtime::leading_number(field);
  // The range is tested before the cast, as a double too large for a long must not be converted.
  // Values such as -1 or 12.5 are refused.
  if (!value || *value < 0 || *value > largest_number || std::floor(*value) != *value)
    return std::nullopt;
  return static_cast<long>(*value);
}

std::optional<Entry> parse_line(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= line.size(); ++i) {
    // The end of the line closes the last field just as a comma does, so "Ann,50,2,1" gives four
    // fields and a further comma makes the line unsound.
    if (i == line.size() || line[i] == ',') {
      fields.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  if (fields.size() != 4) return std::nullopt;
  std::string_view name = fields[0];
  while (!name.empty() && blank(name.front())) name.remove_prefix(1);
  const auto score = count_field(fields[1]);
  const auto ghosts = count_field(fields[2]);
  const auto level = count_field(fields[3]);
  if (!score || !ghosts || !level) return std::nullopt;
  return Entry{std::string(name), *score, *ghosts, *level};
}

}  // namespace

Table nobody_table() {
  Table table;
  for (Entry& e : table) e = Entry{std::string(nobody_name), 0, 0, 0};
  return table;
}

Table empty_table() {
  return Table{};
}

ReadTable read_table(runtime::InputFile& file) {
  ReadTable read;
  // A file that ends early leaves the remaining entries empty without being marked unsound.
  for (int i = 0; i < table_entries && !file.eof(); ++i) {
    if (const auto entry = parse_line(file.read_line())) {
      read.table[static_cast<std::size_t>(i)] = *entry;
    } else {
      read.unsound = true;
    }
  }
  return read;
}

std::string table_line(const Entry& e) {
  return e.name + "," + runtime::format_integer(e.score) + "," + runtime::format_integer(e.ghosts) +
         "," + runtime::format_integer(e.level);
}

void write_table(runtime::OutputFile& file, const Table& table) {
  for (int i = 0; i < table_entries; ++i)
    file.write_line(table_line(table[static_cast<std::size_t>(i)]));
}

std::string stored_name(std::string_view typed) {
  std::string name(typed.substr(0, name_length));
  for (char& c : name)
    if (c == ',') c = comma_stand_in;
  name.resize(name_length, ' ');
  return name;
}

bool enters_table(const Table& table, long score) {
  return table[table_entries - 1].score < score;
}

void insert_entry(Table& table, Entry entry) {
  table[table_entries] = std::move(entry);
  // With the first ten in order, each swap drops the displaced entry into the last slot, from
  // where it takes the next lower place: 80 put to 90, 70, 50 gives 90, 80, 70, 50.
  for (std::size_t i = 0; i < table_entries; ++i)
    for (std::size_t j = i + 1; j <= table_entries; ++j)
      if (table[i].score < table[j].score) std::swap(table[i], table[j]);
}

}  // namespace knusp
