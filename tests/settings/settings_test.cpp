#include "app/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/options.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::read_file;
using test_support::TempDir;

using app::Settings;

Settings parse(const std::string& text, std::vector<std::string>& warnings) {
  return app::parse_settings(text, "test.ini", warnings);
}

// A line "name = value", commented out or not: lower-case letters, then " = ".
bool is_setting_line(const std::string& line) {
  std::size_t i = (!line.empty() && line[0] == '#') ? 1 : 0;
  const std::size_t start = i;
  while (i < line.size() && line[i] >= 'a' && line[i] <= 'z') ++i;
  return i > start && line.compare(i, 3, " = ") == 0;
}

TEST(Settings, TheFileWrittenOnFirstUseHoldsTheDefaultsAsComments) {
  const std::string text = app::settings_text(Settings{}, true);
  std::istringstream lines(text);
  std::string line;
  int settings = 0;
  while (std::getline(lines, line)) {
    if (!is_setting_line(line)) continue;
    ++settings;
    EXPECT_EQ(line[0], '#') << line;
  }
  EXPECT_EQ(settings, 8);
  std::vector<std::string> warnings;
  EXPECT_EQ(parse(text, warnings), Settings{});
  EXPECT_TRUE(warnings.empty());
  // Taking the '#' away gives the same defaults.
  EXPECT_EQ(parse(app::settings_text(Settings{}, false), warnings), Settings{});
  EXPECT_TRUE(warnings.empty());
}

TEST(Settings, EverySettingSurvivesTheRoundTrip) {
  std::vector<Settings> cases(4);
  cases[0].frontend = app::FrontendKind::window;
  cases[0].scaling = app::Scaling::integer;
  cases[0].aspect = app::Aspect::square;
  cases[0].mono = true;
  cases[0].phosphor = render::Phosphor::amber;
  cases[0].volume = 0;
  cases[0].mute = true;
  cases[0].printer = "lp";
  cases[1].frontend = app::FrontendKind::terminal;
  cases[1].aspect = app::Aspect::stretch;
  cases[1].phosphor = render::Phosphor::white;
  cases[1].volume = 37;
  cases[1].printer = "/home/user/drucker.txt";
  cases[2].printer = "Druck Ausgabe.txt";  // blanks inside a value stay
  cases[3].volume = 100;
  for (const Settings& s : cases) {
    std::vector<std::string> warnings;
    EXPECT_EQ(parse(app::settings_text(s, false), warnings), s);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
  }
}

TEST(Settings, EachBadLineGivesOneWarningAndTheDefault) {
  const std::string text =
      "[display]\n"
      "scaling = integer\n"
      "aspect = round\n"
      "phosphor=blue\n"
      "frontend = headless\n"
      "mono = perhaps\n"
      "[sound]\n"
      "volume = loud\n"
      "volume = 101\n"
      "mute = yes   # quiet, please\n"
      "colour = red\n"
      "just words\n"
      "[printer\n"
      "printer =\n";
  std::vector<std::string> warnings;
  Settings expected;
  expected.scaling = app::Scaling::integer;
  expected.mute = true;
  EXPECT_EQ(parse(text, warnings), expected);
  const std::vector<std::pair<int, std::string>> wanted = {
      {3, "aspect"}, {4, "phosphor"}, {5, "frontend"}, {6, "mono"},     {8, "volume"},
      {9, "volume"}, {11, "colour"},  {12, "just"},    {13, "section"}, {14, "printer"}};
  ASSERT_EQ(warnings.size(), wanted.size());
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    EXPECT_EQ(warnings[i].rfind("test.ini:" + std::to_string(wanted[i].first) + ": ", 0), 0u)
        << warnings[i];
    EXPECT_NE(warnings[i].find(wanted[i].second), std::string::npos) << warnings[i];
    EXPECT_EQ(warnings[i].find('\n'), std::string::npos) << warnings[i];
  }
}

TEST(Settings, TheCommandLineWins) {
  std::vector<std::string> warnings;
  const Settings file = parse(
      "frontend = terminal\nmono = true\nvolume = 30\nmute = true\nprinter = lp\n"
      "phosphor = amber\n",
      warnings);
  const app::Options o = app::parse_options({"--volume", "80", "--no-mute", "--printer", "out.txt",
                                             "--phosphor", "white", "--volume", "60", "knusp"});
  const Settings s = app::with_command_line(file, o);
  EXPECT_EQ(s.frontend, app::FrontendKind::terminal);  // not given: the file's
  EXPECT_TRUE(s.mono);
  EXPECT_EQ(s.volume, 60);  // the last one given
  EXPECT_FALSE(s.mute);
  EXPECT_EQ(s.printer, "out.txt");
  EXPECT_EQ(s.phosphor, render::Phosphor::white);
  EXPECT_EQ(o.program, "knusp");
  EXPECT_FALSE(app::with_command_line(file, app::parse_options({"--no-mono"})).mono);
  EXPECT_EQ(
      app::with_command_line(Settings{}, app::parse_options({"--frontend", "headless"})).frontend,
      app::FrontendKind::headless);
}

TEST(Settings, BadCommandLineValuesAreOneUsageLine) {
  const std::vector<std::vector<std::string>> cases = {
      {"--volume", "101"},    {"--volume", "-1"},   {"--volume", "ten"},    {"--aspect", "round"},
      {"--phosphor", "blue"}, {"--scaling", "big"}, {"--frontend", "auto"}, {"--printer", ""},
      {"--volume"},           {"--config"}};
  for (const auto& args : cases) {
    try {
      app::parse_options(args);
      ADD_FAILURE() << args[0] << " was taken";
    } catch (const app::UsageError& e) {
      const std::string what = e.what();
      EXPECT_EQ(what.rfind(args[0], 0), 0u) << what;
      EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    }
  }
}

TEST(Settings, FirstUseWritesTheFileAndLaterUsesReadIt) {
  TempDir tmp;
  const auto path = tmp.path() / "config" / "farnglocke" / "farnglocke.ini";
  std::vector<std::string> warnings;
  EXPECT_EQ(app::load_settings(path, warnings), Settings{});
  EXPECT_EQ(read_file(path), app::settings_text(Settings{}, true));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()),
                          std::filesystem::directory_iterator()),
            1);  // no temporary left beside it
  {
    std::ofstream out(path, std::ios::trunc);
    out << "[sound]\nvolume = 25\n";
  }
  EXPECT_EQ(app::load_settings(path, warnings).volume, 25);
  EXPECT_EQ(read_file(path), "[sound]\nvolume = 25\n");  // a user's file is never rewritten
  EXPECT_TRUE(warnings.empty());
  EXPECT_THROW(app::load_settings(tmp.path(), warnings), std::runtime_error);  // a directory
}

// A file the user named is never created, nor the folders it would stand in.
TEST(Settings, ANamedFileThatIsMissingIsRefusedAndNotCreated) {
  TempDir tmp;
  const auto path = tmp.path() / "neu" / "farnglocke.ini";
  std::vector<std::string> warnings;
  EXPECT_THROW(app::load_settings(path, warnings, app::WhenMissing::refuse), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(path.parent_path()));
}

TEST(Settings, TheFileLivesUnderXdgConfigHomeElseHome) {
  const auto keep = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  const auto xdg = keep("XDG_CONFIG_HOME"), home = keep("HOME");
  ::setenv("XDG_CONFIG_HOME", "/x/conf", 1);
  ::setenv("HOME", "/h", 1);
  EXPECT_EQ(app::default_settings_path(),
            std::filesystem::path("/x/conf/farnglocke/farnglocke.ini"));
  ::setenv("XDG_CONFIG_HOME", "", 1);
  EXPECT_EQ(app::default_settings_path(),
            std::filesystem::path("/h/.config/farnglocke/farnglocke.ini"));
  ::unsetenv("XDG_CONFIG_HOME");
  ::unsetenv("HOME");
  EXPECT_EQ(app::default_settings_path(), std::nullopt);
  if (xdg) ::setenv("XDG_CONFIG_HOME", xdg->c_str(), 1);
  if (home) ::setenv("HOME", home->c_str(), 1);
}

TEST(Settings, TheKeysSectionMapsHostKeysToPcKeys) {
  const std::string text =
      "[keys]\n"
      "w = up\n"
      "Left Shift = Space\n"
      "y = z\n"
      "q = warp\n"  // no PC key of that name: one warning, left out
      " = enter\n"
      "[sound]\n"
      "volume = 40\n";  // a later section is settings again
  std::vector<std::string> warnings;
  Settings s = parse(text, warnings);
  EXPECT_EQ(s.key_map,
            (std::vector<app::KeyMapping>{{"w", "up"}, {"Left Shift", "Space"}, {"y", "z"}}));
  EXPECT_EQ(s.volume, 40);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].find("test.ini:5: there is no PC key 'warp'"), std::string::npos)
      << warnings[0];
  EXPECT_NE(warnings[1].find("test.ini:6:"), std::string::npos) << warnings[1];
  // And back through the file's text.
  warnings.clear();
  EXPECT_EQ(parse(app::settings_text(s, false), warnings), s);
  EXPECT_TRUE(warnings.empty());
}

}  // namespace
