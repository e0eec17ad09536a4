// Crash-safe files: KNUSPER.DAT is whole (old or new) whenever the writer is killed, and a
// full disk or a read-only directory leaves the old file and brings knusp's disk prompt.
// Trials that change process limits or mounts run in a child process.

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "frontends/halt.h"
#include "frontends/headless/headless.h"
#include "frontends/render/renderer.h"
#include "frontends/script/script.h"
#include "host/posix_files.h"
#include "knusp/highscores.h"
#include "knusp/knusp.h"
#include "pc/disk.h"
#include "pc/machine.h"
#include "runtime/files.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::TempDir;

constexpr int trials = 100;
constexpr int skip_status = 77;
constexpr const char* file_name = "KNUSPER.DAT";
constexpr std::string_view prompt = "Disk mit Datei KNUSPER.DAT einlegen. Wenn fertig <RETURN>";

// The file as knusp writes it for a table.
std::string table_text(const knusp::Table& table) {
  std::string text;
  for (int i = 0; i < knusp::table_entries; ++i)
    text += knusp::table_line(table[static_cast<std::size_t>(i)]) + "\r\n";
  return text;
}

knusp::Table table_with(const std::string& name, long score) {
  knusp::Table t = knusp::nobody_table();
  t[0] = knusp::Entry{knusp::stored_name(name), score, 4, 3};
  return t;
}

void write_table(const pc::Disk& disk, const knusp::Table& table) {
  runtime::OutputFile file(&disk, file_name);
  knusp::write_table(file, table);
  file.close();
}

int temp_files(const fs::path& dir) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".tmp-") != std::string::npos) ++n;
  return n;
}

// Runs `body` in a child process; its return value is the child's exit status.
int in_child(const std::function<int()>& body) {
  std::cout.flush();
  std::cerr.flush();
  const pid_t pid = ::fork();
  if (pid == 0) std::_Exit(body());
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A private mount namespace for this (child) process: mounts made here vanish with it.
bool private_mounts() {
  return ::unshare(CLONE_NEWNS) == 0 &&
         ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool bind_read_only(const fs::path& dir) {
  return ::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
         ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

bool make_writable(const fs::path& dir) {
  return ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND, nullptr) == 0;
}

// The file-size limit stands in for a full disk: write() fails with EFBIG.
void limit_file_size(rlim_t bytes) {
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = bytes;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

void lift_file_size_limit() {
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

// --- killed while writing ----------------------------------------------------------------

struct Shared {
  std::atomic<std::uint64_t> writes{0};
  std::atomic<int> writing{0};
};

TEST(CrashSafe, AKilledWriterLeavesTheOldOrTheNewFileWhole) {
  TempDir dir;
  const pc::Disk disk(dir.path(), host::posix_files());
  const knusp::Table old_table = table_with("Alte Liste", 900);
  const knusp::Table new_table = table_with("Neue Liste mit Namen", 12345);
  const std::string old_text = table_text(old_table);
  const std::string new_text = table_text(new_table);
  write_table(disk, old_table);
  ASSERT_EQ(read_file(dir.path() / file_name), old_text);

  void* memory =
      ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  Shared* shared = new (memory) Shared;
  std::mt19937 rng(20240601);
  int whole = 0, inside_a_write = 0, left_temp_files = 0;
  for (int trial = 0; trial < trials; ++trial) {
    shared->writes = 0;
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (std::uint64_t i = 0;; ++i) {
        shared->writing = 1;
        write_table(disk, i % 2 ? old_table : new_table);
        shared->writing = 0;
        ++shared->writes;
      }
    }
    while (shared->writes == 0) std::this_thread::yield();
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(0, 4000)(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    inside_a_write += shared->writing.load();
    const std::string found = disk.read(file_name);
    if (found == old_text || found == new_text) {
      ++whole;
    } else {
      ADD_FAILURE() << "trial " << trial << ": KNUSPER.DAT is neither file (" << found.size()
                    << " bytes)";
    }
    // A temporary file of a killed writer stays (it never has the file's name); clear it.
    left_temp_files += temp_files(dir.path());
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.path().filename().string().find(".tmp-") != std::string::npos) fs::remove(e.path());
  }
  shared->~Shared();
  ::munmap(memory, sizeof(Shared));
  EXPECT_EQ(whole, trials);
  std::cout << trials << " kills, " << inside_a_write << " inside a write, " << whole
            << " files whole, " << left_temp_files << " temporary files left behind\n";
}

// --- a full disk and a read-only directory ----------------------------------------------

// The child's verdict on one write that must fail: 0, or what went wrong.
int expect_failed_write(const pc::Disk& disk, const std::string& old_text,
                        pc::DiskError::Kind kind) {
  try {
    disk.write(file_name, table_text(table_with("Neuer Name", 5000)) + std::string(70'000, ' '));
    std::cerr << "the write went through\n";
    return 1;
  } catch (const pc::DiskError& e) {
    if (e.kind() != kind) {
      std::cerr << "wrong error: " << e.what() << "\n";
      return 2;
    }
  }
  if (disk.read(file_name) != old_text) {
    std::cerr << "the old file changed\n";
    return 3;
  }
  if (temp_files(disk.directory()) != 0) {
    std::cerr << "a temporary file stayed\n";
    return 4;
  }
  return 0;
}

TEST(CrashSafe, AFileSizeLimitIsAFullDiskAndKeepsTheOldFile) {
  TempDir dir;
  const pc::Disk disk(dir.path(), host::posix_files());
  write_table(disk, table_with("Alte Liste", 900));
  const std::string old_text = read_file(dir.path() / file_name);
  EXPECT_EQ(in_child([&] {
              limit_file_size(64);
              return expect_failed_write(disk, old_text, pc::DiskError::Kind::disk_full);
            }),
            0);
  EXPECT_EQ(read_file(dir.path() / file_name), old_text);
}

TEST(CrashSafe, AFullFileSystemKeepsTheOldFile) {
  TempDir dir;
  const int status = in_child([&] {
    if (!private_mounts() || ::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=64k") != 0)
      return skip_status;
    const pc::Disk disk(dir.path(), host::posix_files());
    write_table(disk, table_with("Alte Liste", 900));
    const std::string old_text = read_file(dir.path() / file_name);
    {
      std::ofstream filler(dir.path() / "FILLER", std::ios::binary);
      const std::string block(4096, 'x');
      for (int i = 0; i < 64 && filler; ++i) filler << block;
    }
    return expect_failed_write(disk, old_text, pc::DiskError::Kind::disk_full);
  });
  if (status == skip_status) GTEST_SKIP() << "no tmpfs can be mounted here (needs CAP_SYS_ADMIN)";
  EXPECT_EQ(status, 0);
}

TEST(CrashSafe, AReadOnlyDirectoryIsADriveNotReadyAndKeepsTheOldFile) {
  TempDir dir;
  const pc::Disk disk(dir.path(), host::posix_files());
  write_table(disk, table_with("Alte Liste", 900));
  const std::string old_text = read_file(dir.path() / file_name);
  const int status = in_child([&] {
    // Root writes through permission bits; a read-only bind mount stops it.
    if (::geteuid() == 0) {
      if (!private_mounts() || !bind_read_only(dir.path())) return skip_status;
    } else {
      fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    }
    return expect_failed_write(disk, old_text, pc::DiskError::Kind::not_ready);
  });
  if (status == skip_status)
    GTEST_SKIP() << "running as root without a private mount namespace: nothing makes the "
                    "directory read-only";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file(dir.path() / file_name), old_text);
}

// --- knusp's disk prompt at the end of a game ---------------------------------------------

// A one-player game in which Mumpel runs left until his lives are gone, then the name.
constexpr std::string_view game_script =
    "until Taste druecken\nkey Space\nuntil Wieviel\ntype 1\ntype s\nkey Left\n"
    "until Ihr Name within 600s\ntype Meier\\r\n"
    "until Disk mit Datei KNUSPER.DAT einlegen within 60s\ntype \\r\n"
    "until weiteres within 60s\n";

// The script's user, who makes the disk usable once the prompt asks for it.
class DiskUser : public pc::Driver {
 public:
  DiskUser(script::Runner& runner, fs::path file, std::string old_text,
           std::function<void()> make_room, std::string_view trigger = prompt)
      : inner_(runner),
        file_(std::move(file)),
        old_text_(std::move(old_text)),
        make_room_(std::move(make_room)),
        trigger_(trigger) {}
  void on_time(pc::Machine& m) override {
    look(m);
    inner_.on_time(m);
  }
  pc::Ticks on_idle(pc::Machine& m, pc::Ticks until) override {
    look(m);
    return inner_.on_idle(m, until);
  }
  bool prompted = false;
  bool old_file_whole_at_prompt = false;

 private:
  void look(pc::Machine& m) {
    if (prompted || m.video().generation() == generation_) return;
    generation_ = m.video().generation();
    for (const auto& line : render::screen_lines(m)) {
      if (line.find(trigger_) == std::string::npos) continue;
      prompted = true;
      old_file_whole_at_prompt = read_file(file_) == old_text_;
      make_room_();
      return;
    }
  }
  headless::Driver inner_;
  fs::path file_;
  std::string old_text_;
  std::function<void()> make_room_;
  std::string_view trigger_;
  std::uint64_t generation_ = ~std::uint64_t{0};
};

// Plays the game in a child with the disk blocked by `block`; the child's exit status says
// what happened: 0 when the prompt came, the old file was whole then, and the new file holds
// the new name.
// With `give_up` the user presses Esc at the prompt: the game goes on, the old file stays.
int knusp_game_with_blocked_disk(const fs::path& dir, const std::function<bool()>& block,
                                 const std::function<void()>& make_room, bool give_up = false) {
  const pc::Disk disk(dir, host::posix_files());
  write_table(disk, table_with("Alte Liste", 0));
  const std::string old_text = read_file(dir / file_name);
  std::string script_text(game_script);
  if (give_up) script_text.replace(script_text.find("type \\r\nuntil weiteres"), 7, "type \\e");
  return in_child([&] {
    if (!block()) return skip_status;
    std::ostringstream readings;
    script::Runner runner(script::parse(script_text), readings);
    pc::MachineConfig config;
    config.directory = dir;
    config.files = host::posix_files();
    config.start_seconds_of_day = 12 * 3600;
    pc::Machine machine(config);
    DiskUser user(runner, dir / file_name, old_text, make_room);
    machine.set_driver(&user);
    int halt_status = -1;
    try {
      knusp::run(machine);
    } catch (const frontends::Halt& halt) {
      halt_status = halt.status;
    } catch (const pc::ProgramError& e) {
      std::cerr << "knusp stopped: " << e.what() << "\n";
      return 10;
    }
    if (halt_status != 0) {
      std::cerr << readings.str() << "\nthe script stopped with status " << halt_status << "\n";
      return 11;
    }
    if (!user.prompted) return 12;
    if (!user.old_file_whole_at_prompt) return 13;
    if (give_up) return disk.read(file_name) == old_text ? 0 : 15;
    if (disk.read(file_name).find("Meier") == std::string::npos) return 14;
    return 0;
  });
}

TEST(CrashSafe, KnuspAsksForTheDiskWhenItIsFullAndThenSavesTheScore) {
  TempDir dir;
  EXPECT_EQ(knusp_game_with_blocked_disk(
                dir.path(),
                [] {
                  limit_file_size(64);
                  return true;
                },
                [] { lift_file_size_limit(); }),
            0);
}

class KnuspReadOnly : public ::testing::TestWithParam<bool> {};

// Enter tries again once the directory is writable; Esc gives the save up for a directory
// that stays read-only, and the game goes on.
TEST_P(KnuspReadOnly, KnuspAsksForTheDiskWhenTheDirectoryIsReadOnly) {
  const bool give_up = GetParam();
  TempDir dir;
  const fs::path path = dir.path();
  const bool root = ::geteuid() == 0;
  const int status = knusp_game_with_blocked_disk(
      path,
      [&] {
        if (!root) {
          fs::permissions(path, fs::perms::owner_read | fs::perms::owner_exec);
          return true;
        }
        return private_mounts() && bind_read_only(path);
      },
      [&] {
        if (give_up) return;
        if (!root) {
          fs::permissions(path, fs::perms::owner_all);
        } else {
          make_writable(path);
        }
      },
      give_up);
  if (status == skip_status)
    GTEST_SKIP() << "running as root without a private mount namespace: nothing makes the "
                    "directory read-only";
  EXPECT_EQ(status, 0);
}
INSTANTIATE_TEST_SUITE_P(EnterOrEsc, KnuspReadOnly, ::testing::Bool());

// --- knusp saving over a file that changed or was damaged -----------------------------------

// A one-player game to its end with `user` watching; the readings of the script.
constexpr std::string_view save_script =
    "until Taste druecken\nkey Space\nuntil Wieviel\ntype 1\ntype s\nkey Left\n"
    "until Ihr Name within 600s\ntype Meier\\r\nuntil weiteres within 60s\n";

int play_to_the_end(const fs::path& dir, std::string_view trigger,
                    const std::function<void()>& at_trigger) {
  std::ostringstream readings;
  script::Runner runner(script::parse(save_script), readings);
  pc::MachineConfig config;
  config.directory = dir;
  config.files = host::posix_files();
  config.start_seconds_of_day = 12 * 3600;
  pc::Machine machine(config);
  DiskUser user(runner, dir / file_name, "", at_trigger, trigger);
  machine.set_driver(&user);
  try {
    knusp::run(machine);
  } catch (const frontends::Halt& halt) {
    return user.prompted ? halt.status : 20;
  }
  return 21;
}

// Another knusp saved while this one was playing: its entry is kept beside the new one.
TEST(CrashSafe, KnuspMergesItsEntryIntoWhatAnotherCopySavedMeanwhile) {
  TempDir dir;
  const pc::Disk disk(dir.path(), host::posix_files());
  write_table(disk, table_with("Alte Liste", 0));
  EXPECT_EQ(play_to_the_end(dir.path(), "Ihr Name",
                            [&] { write_table(disk, table_with("Andere Kopie", 50000)); }),
            0);
  runtime::InputFile file(disk.read(file_name), file_name);
  const knusp::Table t = knusp::read_table(file).table;
  EXPECT_EQ(t[0].name, knusp::stored_name("Andere Kopie"));
  EXPECT_EQ(t[1].name, knusp::stored_name("Meier"));
}

// Unsound lines are read past; before the first save the damaged file is kept as
// KNUSPER.BAK, and the new file keeps every sound entry (sorted with the new one).
TEST(CrashSafe, KnuspKeepsADamagedFileAsBackupBeforeItSavesOverIt) {
  TempDir dir;
  const std::string damaged =
      "Erika, 90000 , 4 , 5 \r\n\r\nOtto, viele , 4 , 2 \r\n"
      "Lotte, 80000 , 4 , 1 \r\n";
  { std::ofstream(dir.path() / "knusper.dat", std::ios::binary) << damaged; }
  EXPECT_EQ(play_to_the_end(dir.path(), "Ihr Name", [] {}), 0);
  const pc::Disk disk(dir.path(), host::posix_files());
  EXPECT_EQ(disk.read("KNUSPER.BAK"), damaged);
  runtime::InputFile file(disk.read(file_name), file_name);
  const knusp::ReadTable saved = knusp::read_table(file);
  EXPECT_FALSE(saved.unsound);
  EXPECT_EQ(saved.table[0].name, "Erika");
  EXPECT_EQ(saved.table[1].name, "Lotte");
  EXPECT_EQ(saved.table[2].name, knusp::stored_name("Meier"));
  EXPECT_EQ(saved.table[3].name, "");
}

}  // namespace
