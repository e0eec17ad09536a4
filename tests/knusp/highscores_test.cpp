// The high-score table and KNUSPER.DAT: reading sound and damaged files, the line format,
// names and the order of entries.

#include "knusp/highscores.h"

#include <gtest/gtest.h>

#include <string>

namespace knusp {
namespace {

std::string line(std::string name, long score, long level) {
  return name + ", " + std::to_string(score) + " , 4 , " + std::to_string(level) + " \r\n";
}

Table read(const std::string& contents) {
  runtime::InputFile file(contents, "KNUSPER.DAT");
  return read_table(file);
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

TEST(KnuspTable, ADamagedFileIsReadAsFarAsItIsSound) {
  struct Case {
    const char* what;
    std::string contents;
    int sound_entries;
  };
  const std::string two = line("Anna", 900, 2) + line("Bert", 800, 1);
  const Case cases[] = {
      {"empty", "", 0},
      {"missing lines", two, 2},
      {"no line end at the end", line("Anna", 900, 2) + "Bert, 800 , 4 , 1 ", 2},
      {"text for a number", two + "Carl, viel , 4 , 1 \r\n" + line("Dora", 700, 1), 2},
      {"missing field", two + "Carl, 700 , 4\r\n", 2},
      {"extra field", two + "Carl, 700 , 4 , 1 , 9\r\n", 2},
      {"empty line", two + "\r\n" + line("Dora", 700, 1), 2},
      {"negative", two + "Carl,-5 , 4 , 1 \r\n", 2},
      {"huge number", two + "Carl, 99999999999999999999 , 4 , 1 \r\n", 2},
      {"bytes", std::string("\xff\x00\x1b,,\n\r,", 8), 0},
      {"LF only", "Anna, 900 , 4 , 2 \nBert, 800 , 4 , 1 \n", 2},
      {"end-of-file mark", two + "\x1a" + line("Dora", 700, 1), 2},
  };
  for (const Case& c : cases) {
    const Table t = read(c.contents);
    for (int i = 0; i < table_entries; ++i) {
      const Entry& e = t[static_cast<std::size_t>(i)];
      if (i < c.sound_entries) {
        EXPECT_NE(e.name, nobody_name) << c.what << " " << i;
      } else {
        EXPECT_EQ(e.name, nobody_name) << c.what << " " << i;
        EXPECT_EQ(e.score, 0) << c.what;
        EXPECT_EQ(e.level, 0) << c.what;
      }
    }
  }
  EXPECT_EQ(read(two)[1].name, "Bert");
  EXPECT_EQ(read(two)[1].score, 800);
}

TEST(KnuspTable, AnOverlongNameIsCutAndTrailingBlanksKept) {
  const Table t = read(std::string(300, 'x') + ", 5 , 4 , 1 \r\n" + "  Eva   , 3 , 4 , 1 \r\n");
  EXPECT_EQ(t[0].name, std::string(20, 'x'));
  EXPECT_EQ(t[0].score, 5);
  EXPECT_EQ(t[1].name, "Eva   ");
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
