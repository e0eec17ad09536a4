// The drive-not-ready prompt: knusp asks for the disk at width 80, tries again, and then
// goes on in its own 40-column layout.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "frontends/halt.h"
#include "host/posix_files.h"
#include "knusp/knusp.h"
#include "pc/machine.h"

namespace {

// Plays the user: a key for the title, the disk (the missing directory) and Enter for the
// prompt; at the player question it ends the run.
class User : public pc::Driver {
 public:
  explicit User(std::filesystem::path dir, bool give_up = false)
      : dir_(std::move(dir)), give_up_(give_up) {}
  void on_time(pc::Machine&) override {}
  pc::Ticks on_idle(pc::Machine& m, pc::Ticks until) override {
    const std::string screen = text(m);
    if (screen.find("Wieviel Spieler") != std::string::npos) {
      columns_at_question = m.video().columns();
      throw frontends::Halt{0};
    }
    if (!prompted && screen.find("Disk mit Datei KNUSPER.DAT einlegen.") != std::string::npos) {
      prompted = true;
      if (give_up_) {
        press(m, pc::scan::esc, 27);
      } else {
        std::filesystem::create_directories(dir_);
        press(m, pc::scan::enter, 13);
      }
    } else if (!started && screen.find("Taste druecken") != std::string::npos) {
      started = true;
      press(m, pc::scan::space, 32);
    }
    return until;
  }

  bool started = false;
  bool prompted = false;
  int columns_at_question = 0;

 private:
  static void press(pc::Machine& m, std::uint8_t scan, std::uint8_t ascii) {
    m.press_key(scan, ascii);
    m.release_key(scan);
  }
  static std::string text(const pc::Machine& m) {
    std::string s;
    for (std::uint16_t off = 0; off < 4000; off += 2)
      s += static_cast<char>(m.memory().read(0xB800, off));
    return s;
  }
  std::filesystem::path dir_;
  bool give_up_;
};

TEST(KnuspDrive, ThePromptWaitsForTheDiskAndGivesBackTheGamesWidth) {
  const auto dir = std::filesystem::temp_directory_path() / "knusp_drive_test" / "disk";
  std::filesystem::remove_all(dir.parent_path());
  pc::MachineConfig config;
  config.directory = dir;
  config.files = host::posix_files();
  pc::Machine machine(config);
  User user(dir);
  machine.set_driver(&user);
  EXPECT_THROW(knusp::run(machine), frontends::Halt);
  EXPECT_TRUE(user.started);
  EXPECT_TRUE(user.prompted);
  EXPECT_EQ(user.columns_at_question, 40);
  std::filesystem::remove_all(dir.parent_path());
}

// Something named KNUSPER.DAT that cannot be read is no missing file: the prompt comes, and
// Esc there goes on to the game without touching it.
TEST(KnuspDrive, AnUnreadableFileBringsThePromptAndEscGoesOn) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("knusp_drive_test_unreadable_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "knusper.dat");
  pc::MachineConfig config;
  config.directory = dir;
  config.files = host::posix_files();
  pc::Machine machine(config);
  User user(dir, true);
  machine.set_driver(&user);
  EXPECT_THROW(knusp::run(machine), frontends::Halt);
  EXPECT_TRUE(user.prompted);
  EXPECT_EQ(user.columns_at_question, 40);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "knusper.dat"));
  std::filesystem::remove_all(dir);
}

}  // namespace
