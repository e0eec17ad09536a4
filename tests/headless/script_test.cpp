#include "frontends/script/script.h"

#include <gtest/gtest.h>

namespace {

using Kind = script::Command::Kind;

TEST(Script, ParsesEveryCommand) {
  const auto c = script::parse(
      "# comment\n\ntype ab\\r\\e\\x84\nkey Up 3\nhold Space\nrelease Space\nwait 1.5s\n"
      "until Hallo Welt within 250ms\nscreen\ncell 2 3\npixel 10 20\npng a.png\ntones\nprogram\n");
  ASSERT_EQ(c.size(), 12u);
  EXPECT_EQ(c[0].kind, Kind::type);
  ASSERT_EQ(c[0].keys.size(), 5u);
  EXPECT_EQ(c[0].keys[2].ascii, 13);
  EXPECT_EQ(c[0].keys[3].ascii, 27);
  EXPECT_EQ(c[0].keys[4].ascii, 0x84);
  EXPECT_EQ(c[1].keys.size(), 3u);
  EXPECT_EQ(c[1].keys[0].scan, 72);
  EXPECT_EQ(c[1].keys[0].ascii, 0);
  EXPECT_EQ(c[4].time, pc::ticks_from_s(1.5));
  EXPECT_EQ(c[5].text, "Hallo Welt");
  EXPECT_EQ(c[5].time, pc::ticks_from_ms(250));
  EXPECT_EQ(c[7].a, 2);
  EXPECT_EQ(c[7].b, 3);
  EXPECT_EQ(c[8].line, 11);
}

TEST(Script, ParsesARecording) {
  const auto c = script::parse(
      "# recorded\nstart knusp at 12:00:00.5 mono\nat 1s\nwake 2s\nskip 300ms\n"
      "hold 0x1e 0x61\nrelease 0x1e\ntime\nended\n");
  ASSERT_EQ(c.size(), 8u);
  const auto start = script::start_line(c);
  ASSERT_TRUE(start);
  EXPECT_EQ(start->program, "knusp");
  EXPECT_EQ(start->seconds_of_day, 12 * 3600 + 0.5);
  EXPECT_EQ(start->mono, true);
  EXPECT_EQ(c[1].kind, Kind::at);
  EXPECT_EQ(c[2].kind, Kind::wake);
  EXPECT_EQ(c[3].kind, Kind::skip);
  EXPECT_EQ(c[3].time, pc::ticks_from_ms(300));
  EXPECT_EQ(c[4].keys[0].scan, 0x1e);
  EXPECT_EQ(c[4].keys[0].ascii, 0x61);
  EXPECT_EQ(c[5].keys[0].scan, 0x1e);
  EXPECT_EQ(c[7].kind, Kind::ended);
  EXPECT_FALSE(script::start_line(script::parse("at 1s\n")));
}

TEST(Script, GermanLettersTypeTheirCodePage437Codes) {
  const auto c = script::parse("type äöüÄÖÜß\n");
  std::vector<int> codes;
  for (const auto& k : c[0].keys) codes.push_back(k.ascii);
  EXPECT_EQ(codes, (std::vector<int>{132, 148, 129, 142, 153, 154, 225}));
}

TEST(Script, ErrorsNameTheLine) {
  const char* bad[] = {"wait 1s\nwait 5\n",
                       "wait 1s\nkey Hyper\n",
                       "\n\ncell 1\n",
                       "x\n",
                       "type \\q\n",
                       "until\n",
                       "wait -1s\n",
                       "key Up 0\n",
                       "wait 1e300s\n",
                       "until x within 1000001s\n",
                       "key Enter 2000000000\n",
                       "wait 1s\nstart knusp\n",
                       "start knusp at 25:00:00\n",
                       "start knusp uhr\n",
                       "hold 0x1e\n",
                       "release 0x1e 0x61\n",
                       "hold 0x1ff 0x00\n",
                       "hold 0xzz 0x00\n"};
  const int lines[] = {2, 2, 3, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1};
  for (std::size_t i = 0; i < std::size(bad); ++i) {
    try {
      script::parse(bad[i]);
      ADD_FAILURE() << bad[i];
    } catch (const script::ScriptError& e) {
      EXPECT_EQ(e.line(), lines[i]) << bad[i];
    }
  }
}

}  // namespace
