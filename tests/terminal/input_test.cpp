#include "frontends/terminal/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace keys {
static bool operator==(const PcKey& a, const PcKey& b) {
  return a.scan == b.scan && a.ascii == b.ascii;
}
}  // namespace keys

namespace {

using Keys = std::vector<keys::PcKey>;

std::string show(const Keys& ks) {
  std::string s;
  for (const auto& k : ks) s += "{" + std::to_string(k.scan) + "," + std::to_string(k.ascii) + "}";
  return s;
}

TEST(TerminalInput, BytesAndSequencesBecomeKeys) {
  struct Case {
    const char* bytes;
    Keys keys;
  };
  const Case cases[] = {
      {"a", {{30, 'a'}}},
      {"A", {{30, 'A'}}},
      {"7", {{8, '7'}}},
      {" ", {{57, ' '}}},
      {"\r", {{28, 13}}},
      {"\x7f", {{14, 8}}},
      {"\t", {{15, 9}}},
      {"\x03", {{46, 3}}},  // Ctrl-C: a character, not a signal
      {"\x1b[A", {{72, 0}}},
      {"\x1b[B", {{80, 0}}},
      {"\x1b[C", {{77, 0}}},
      {"\x1b[D", {{75, 0}}},
      {"\x1bOA", {{72, 0}}},     // application cursor keys
      {"\x1b[1;5C", {{77, 0}}},  // with a modifier
      {"\x1b[H", {{71, 0}}},
      {"\x1b[F", {{79, 0}}},
      {"\x1b[1~", {{71, 0}}},
      {"\x1b[4~", {{79, 0}}},
      {"\x1b[2~", {{82, 0}}},
      {"\x1b[3~", {{83, 0}}},
      {"\x1b[5~", {{73, 0}}},
      {"\x1b[6~", {{81, 0}}},
      {"\x1bOP", {{59, 0}}},
      {"\x1bOS", {{62, 0}}},
      {"\x1b[11~", {{59, 0}}},
      {"\x1b[15~", {{63, 0}}},
      {"\x1b[17~", {{64, 0}}},
      {"\x1b[21~", {{68, 0}}},
      {"\x1b[[A", {{59, 0}}},  // the Linux console's F1
      {"\x1b[[E", {{63, 0}}},
      {"\x1b[Z", {{15, 0}}},  // Shift+Tab
      {"ä", {{40, 132}}},
      {"ö", {{39, 148}}},
      {"ü", {{26, 129}}},
      {"ß", {{12, 225}}},
      {"Ä", {{40, 142}}},
      {"Ö", {{39, 153}}},
      {"Ü", {{26, 154}}},
      {"\x1bx", {{45, 0}}},  // Alt+x
      {"€", {}},             // not on the PC
      {"\x1b[99~", {}},      // unknown: dropped
      {"ab\x1b[Ac", {{30, 'a'}, {48, 'b'}, {72, 0}, {46, 'c'}}},
      {"\x1b\x1b[A", {{1, 27}, {72, 0}}},
  };
  for (const Case& c : cases) {
    terminal::InputDecoder d;
    const Keys got = d.feed(c.bytes);
    EXPECT_TRUE(got == c.keys) << "bytes '" << c.bytes << "' gave " << show(got);
    EXPECT_FALSE(d.pending()) << c.bytes;
  }
}

TEST(TerminalInput, SequencesSplitAcrossReads) {
  terminal::InputDecoder d;
  EXPECT_TRUE(d.feed("\x1b[").empty());
  EXPECT_TRUE(d.pending());
  EXPECT_TRUE(d.feed("A") == (Keys{{72, 0}}));
  EXPECT_TRUE(d.feed("\xc3").empty());
  EXPECT_TRUE(d.feed("\xa4") == (Keys{{40, 132}}));
  EXPECT_TRUE(d.feed("\x1b[1").empty());
  EXPECT_TRUE(d.feed("5~") == (Keys{{63, 0}}));
}

TEST(TerminalInput, LoneEscIsTheEscKeyOnceNothingFollows) {
  terminal::InputDecoder d;
  EXPECT_TRUE(d.feed("\x1b").empty());
  EXPECT_TRUE(d.pending());
  EXPECT_TRUE(d.flush() == (Keys{{1, 27}}));
  EXPECT_FALSE(d.pending());
  EXPECT_TRUE(d.feed("a") == (Keys{{30, 'a'}}));
}

TEST(TerminalInput, TheFrontendsOwnKeysNeverReachThePc) {
  struct Case {
    const char* bytes;
    std::vector<terminal::Command> commands;
    Keys keys;
  };
  using terminal::Command;
  const Case cases[] = {
      {"a\x1c"
       "b",
       {Command::quit},
       {{30, 'a'}, {48, 'b'}}},
      {"\x1b[24~", {Command::help}, {}},
      {"\x1b[1;5P", {Command::help}, {}},
      {"\x1b[18;5~\x1b[19;5~\x1b[20;5~", {Command::quieter, Command::mute, Command::louder}, {}},
      // Without Ctrl these are the PC's own keys, and Shift+F12 is nothing of ours.
      {"\x1bOP\x1b[19~", {}, {{59, 0}, {66, 0}}},
      {"\x1b[1;2P", {}, {{59, 0}}},
  };
  for (const Case& c : cases) {
    terminal::InputDecoder d;
    EXPECT_EQ(show(d.feed(c.bytes)), show(c.keys)) << c.bytes;
    EXPECT_EQ(d.take_commands(), c.commands) << c.bytes;
    EXPECT_TRUE(d.take_commands().empty());
  }
}

}  // namespace
