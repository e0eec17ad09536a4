// The high-score table and KNUSPER.DAT: reading sound and damaged files, the line format,
// names and the order of entries.

#include "knusp/highscores.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace knusp {
namespace {

std::string line(std::string name, long score, long level) {
  return name + ", " + std::to_string(score) + " , 4 , " + std::to_string(level) + " \r\n";
}

ReadTable read_file(const std::string& contents) {
  runtime::InputFile file(contents, "KNUSPER.DAT");
  return read_table(file);
}
Table read(const std::string& contents) {
  return read_file(contents).table;
}

TEST(KnuspTable, ReadsTheTenLinesItWrites) {
  Table t = nobody_table();
  for (int i = 0; i < table_entries; ++i)
    t[static_cast<std::size_t>(i)] =
        Entry{stored_name("Spieler " + std::to_string(i)), 10000 - 100L * i, 4, 10 - i};
  std::string file;
  for (int i = 0; i < table_entries; ++i)
    file += table_line(t[static_cast<std::size_t>(i)]) + "\r\n";
  EXPECT_EQ(table_line(t[0]), "Spieler 0           , 10000 , 4 , 10 ");
  const Table back = read(file);
  for (int i = 0; i < table_entries; ++i) {
    const auto n = static_cast<std::size_t>(i);
    EXPECT_EQ(back[n].name, t[n].name);
    EXPECT_EQ(back[n].score, t[n].score);
    EXPECT_EQ(back[n].ghosts, 4);
    EXPECT_EQ(back[n].level, t[n].level);
  }
}

// Every sound line keeps its place; an unsound line and the lines a short file lacks are
// empty entries with score 0. The names of the entries read are listed ("" for empty).
TEST(KnuspTable, ADamagedFileKeepsEverySoundEntryInItsPlace) {
  struct Case {
    const char* what;
    std::string contents;
    std::vector<std::string> names;
    bool unsound;
  };
  const std::string two = line("Anna", 900, 2) + line("Bert", 800, 1);
  const std::string dora = line("Dora", 700, 1);
  const Case cases[] = {
      {"empty", "", {}, false},
      {"missing lines", two, {"Anna", "Bert"}, false},
      {"no line end at the end",
       line("Anna", 900, 2) + "Bert, 800 , 4 , 1 ",
       {"Anna", "Bert"},
       false},
      {"text for a number",
       two + "Carl, viel , 4 , 1 \r\n" + dora,
       {"Anna", "Bert", "", "Dora"},
       true},
      {"missing field", two + "Carl, 700 , 4\r\n" + dora, {"Anna", "Bert", "", "Dora"}, true},
      {"extra field", two + "Carl, 700 , 4 , 1 , 9\r\n", {"Anna", "Bert", ""}, true},
      {"empty line", two + "\r\n" + dora, {"Anna", "Bert", "", "Dora"}, true},
      {"negative", two + "Carl,-5 , 4 , 1 \r\n" + dora, {"Anna", "Bert", "", "Dora"}, true},
      {"ten digits",
       two + "Carl, 1000000000 , 4 , 1 \r\n" + dora,
       {"Anna", "Bert", "", "Dora"},
       true},
      {"a fraction", "Carl, 7.5 , 4 , 1 \r\n" + dora, {"", "Dora"}, true},
      {"bytes", std::string("\xff\x00\x1b,,\n\r,", 8), {"", "", ""}, true},
      {"LF only", "Anna, 900 , 4 , 2 \nBert, 800 , 4 , 1 \n", {"Anna", "Bert"}, false},
      {"end-of-file mark", two + "\x1a" + dora, {"Anna", "Bert"}, false},
      {"eleven lines", std::string(11, '\n'), std::vector<std::string>(10, ""), true},
  };
  for (const Case& c : cases) {
    const ReadTable r = read_file(c.contents);
    EXPECT_EQ(r.unsound, c.unsound) << c.what;
    for (std::size_t i = 0; i < table_entries; ++i) {
      const Entry& e = r.table[i];
      const std::string want = i < c.names.size() ? c.names[i] : "";
      EXPECT_EQ(e.name, want) << c.what << " " << i;
      if (want.empty()) {
        EXPECT_EQ(e.score, 0) << c.what << " " << i;
      }
    }
  }
  EXPECT_EQ(read(two + "\r\n" + dora)[3].score, 700);
  EXPECT_EQ(read(two)[1].score, 800);
}

// Numbers are read as the runtime reads them: a sign, digits, point and exponent; what
// follows ends the number.
TEST(KnuspTable, NumbersAreReadAsTheRuntimeReadsThem) {
  const Table t = read("Anna,+800,4x, 3 Bilder\r\nBert, 7e2 ,  4.0 ,1\r\nCarl,700x,4,2\r\n");
  EXPECT_EQ(t[0].score, 800);
  EXPECT_EQ(t[0].ghosts, 4);
  EXPECT_EQ(t[0].level, 3);
  EXPECT_EQ(t[1].score, 700);
  EXPECT_EQ(t[1].ghosts, 4);
  EXPECT_EQ(t[2].score, 700);
}

TEST(KnuspTable, ANameReadIsKeptWholeAndWrittenBackUnchanged) {
  const std::string long_name(300, 'x');
  const Table t = read(long_name + ", 5 , 4 , 1 \r\n" + "  Eva   , 3 , 4 , 1 \r\n");
  EXPECT_EQ(t[0].name, long_name);
  EXPECT_EQ(t[0].score, 5);
  EXPECT_EQ(t[1].name, "Eva   ");
  EXPECT_EQ(table_line(t[0]), long_name + ", 5 , 4 , 1 ");
}

TEST(KnuspTable, TypedNamesArePaddedCutAndLoseTheirCommas) {
  EXPECT_EQ(stored_name("Meier, Hans"), "Meier; Hans         ");
  EXPECT_EQ(stored_name("Ein sehr langer Name, zu lang"), "Ein sehr langer Name");
  EXPECT_EQ(stored_name(""), std::string(20, ' '));
  const Table t = read(table_line(Entry{stored_name("a,b,c"), 70, 4, 1}) + "\r\n");
  EXPECT_EQ(t[0].score, 70);
}

TEST(KnuspTable, NewEntriesSortBelowEqualScoresAndTheEleventhDropsOff) {
  Table t = nobody_table();
  for (int i = 0; i < table_entries; ++i)
    t[static_cast<std::size_t>(i)] = Entry{"old" + std::to_string(i), 1000 - 100L * i, 4, 1};
  EXPECT_FALSE(enters_table(t, 100));  // equal to the 10th
  EXPECT_TRUE(enters_table(t, 101));
  insert_entry(t, Entry{"new", 500, 4, 3});
  EXPECT_EQ(t[5].name, "old5");
  EXPECT_EQ(t[6].name, "new");
  EXPECT_EQ(t[9].name, "old8");
  insert_entry(t, Entry{"top", 5000, 4, 9});
  EXPECT_EQ(t[0].name, "top");
  EXPECT_EQ(t[1].name, "old0");
}

}  // namespace
}  // namespace knusp
