/*
 * Checks the emulated PC through the interfaces a program of its time would use: memory at segment
 * and offset, ports, interrupt vectors, BIOS and DOS calls, and a disk kept in a host directory.
 * Tests put a fresh machine or disk into a known state, act on it, and compare the bytes, counts
 * or error kinds that result. Emulated time advances through waits, charges and the port accesses
 * themselves, so timer results can be worked out as numbers. Tests that press keys call charge(0)
 * before they look at what arrived. The disk tests share a fixture directory, and two of them fork
 * to get a second process.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bitset>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/posix_files.h"
#include "pc/machine.h"

namespace {

pc::MachineConfig config(pc::Adapter adapter = pc::Adapter::colour) {
  pc::MachineConfig c;
  c.adapter = adapter;
  return c;
}

TEST(Memory, EquipmentByteNamesTheDisplayAdapter) {
  pc::Machine colour(config());
  pc::Machine mono(config(pc::Adapter::mono));
  EXPECT_EQ(colour.peek(0, 0x410) & pc::equipment_video_mask, pc::equipment_video_80x25);
  EXPECT_EQ(mono.peek(0, 0x410) & pc::equipment_video_mask, pc::equipment_video_mono);
  EXPECT_EQ(mono.video().mode(), pc::mode_mono80);
  // Setting the mode leaves blank cells, not zeros: a space, then attribute 7, in the mono
  // adapter's own segment.
  EXPECT_EQ(mono.peek(0xB000, 0), ' ');
  EXPECT_EQ(mono.peek(0xB000, 1), 7);
}

TEST(Video, GraphicsMemoryIsInterlaced) {
  pc::Machine m(config());
  m.video_bios().set_mode(pc::mode_graphics320);
  m.video().set_pixel(0, 0, 3);
  m.video().set_pixel(5, 1, 2);
  m.video().set_pixel(319, 199, 1);
  EXPECT_EQ(m.memory().read(0xB800, 0), 0xC0);
  EXPECT_EQ(m.memory().read(0xB800, 0x2000 + 1), 0x20);  // x 5 is the second pixel of byte 1
  EXPECT_EQ(m.memory().read(0xB800, 0x2000 + 99 * 80 + 79), 0x01);
  EXPECT_EQ(m.video().pixel(5, 1), 2);
  // One past the last column reads as -1, which cannot be confused with a colour from 0 to 3.
  EXPECT_EQ(m.video().pixel(320, 0), -1);
}

TEST(Video, TextPagesAndCursorsAreSeparate) {
  pc::Machine m(config());
  m.video_bios().set_mode(pc::mode_text40);
  m.video_bios().set_cursor(1, 3, 4);
  m.video_bios().teletype('X', 1);
  // A page of 40 columns takes 0x800 bytes, so page 1 starts there. Row 3, column 4 is cell 124,
  // two bytes to a cell: 248 bytes into the page.
  EXPECT_EQ(m.memory().read(0xB800, 0x800 + (3 * 40 + 4) * 2), 'X');
  EXPECT_EQ(m.video().cursor(1).column, 5);
  EXPECT_EQ(m.video().cursor(0).column, 0);
  EXPECT_EQ(m.video().pages(), 8);
}

TEST(Video, TeletypeScrollsAtTheBottom) {
  pc::Machine m(config());
  m.video_bios().set_cursor(0, 24, 0);
  m.dos().write_string("unten\r\n");
  // The text went to row 24, and the line feed there moved the screen up by one. The 'u' is now in
  // row 23 and the cursor stays on the last row.
  EXPECT_EQ(m.memory().read(0xB800, (23 * 80) * 2), 'u');
  EXPECT_EQ(m.video().cursor(0).row, 24);
}

// Which rows of the shown display count as changed after each kind of write.
TEST(Video, RowsChangedSinceAMarkFollowTheShownLayout) {
  struct Case {
    const char* what;
    int mode;
    void (*change)(pc::Machine&);
    std::vector<int> rows;  // empty: none; {-1}: all
  };
  const Case cases[] = {
      {"a cell on row 3",
       pc::mode_text80,
       [](pc::Machine& m) { m.memory().write(0xB800, (3 * 80 + 79) * 2 + 1, 0x1F); },
       {3}},
      {"the same byte again",
       pc::mode_text80,
       [](pc::Machine& m) { m.memory().write(0xB800, 0, ' '); },
       {}},
      {"a cell of a page not shown",
       pc::mode_text80,
       [](pc::Machine& m) { m.memory().write(0xB800, 0x1000 + 2, 'x'); },
       {}},
      {"the last cell of 40 columns",
       pc::mode_text40,
       [](pc::Machine& m) { m.memory().write(0xB800, (24 * 40 + 39) * 2, 'x'); },
       {24}},
      {"an odd graphics line",
       pc::mode_graphics320,
       [](pc::Machine& m) { m.video().set_pixel(319, 17, 3); },
       {2}},
      {"the cursor",
       pc::mode_text80,
       [](pc::Machine& m) { m.video_bios().set_cursor(0, 5, 5); },
       {}},
      {"the shown page",
       pc::mode_text80,
       [](pc::Machine& m) { m.video_bios().set_shown_page(1); },
       {-1}},
      {"a scroll of the window",
       pc::mode_text80,
       [](pc::Machine& m) {
         // The window is rows 2 to 4. Scrolling by one brings the 'A' into row 3 and blanks row 4,
         // while row 2 receives the same blanks it had. Row 4 ends as it was at the mark and still
         // counts, because it was changed in between.
         m.memory().write(0xB800, 4 * 160, 'A');
         m.video_bios().scroll_up(1, 7, 2, 0, 4, 79, 0);
       },
       {3, 4}},
  };
  for (const Case& c : cases) {
    pc::Machine m(config());
    m.video_bios().set_mode(c.mode);
    // Taken after the mode is set, so that clearing the screen does not count as a change.
    const pc::DisplayMark mark = m.video().mark();
    c.change(m);
    std::bitset<pc::text_rows> want;
    for (int r : c.rows) r < 0 ? want.set() : want.set(static_cast<std::size_t>(r));
    EXPECT_EQ(m.video().rows_changed_since(mark), want) << c.what;
    // A new mark starts from nothing, whatever changed before it.
    EXPECT_TRUE(m.video().rows_changed_since(m.video().mark()).none()) << c.what;
  }
}

TEST(Video, RetraceBitFollowsTime) {
  pc::Machine m(config());
  bool seen_on = false, seen_off = false;
  // Each port read costs emulated time, so polling alone carries the machine into and out of the
  // retrace. The limit ends the loop if the bit never changes.
  for (int i = 0; i < 40000 && !(seen_on && seen_off); ++i) {
    (m.in(pc::port_video_status)&pc::status_vertical_retrace) ? seen_on = true : seen_off = true;
  }
  EXPECT_TRUE(seen_on);
  EXPECT_TRUE(seen_off);
}

TEST(Keyboard, BufferHoldsFifteenKeys) {
  pc::Machine m(config());
  for (int i = 0; i < 20; ++i) m.press_key(30, 'a');
  m.charge(0);
  int n = 0;
  while (m.keyboard_buffer().pop()) ++n;
  EXPECT_EQ(n, pc::keyboard_buffer_keys);
}

TEST(Keyboard, CursorKeysArriveAsZeroAndScanCode) {
  pc::Machine m(config());
  m.press_key(pc::scan::up, 0);
  m.release_key(pc::scan::up);
  m.press_key(pc::scan::scroll_lock, 0);
  m.charge(0);
  // A key without a character takes two reads: first 0, then its scan code. The release adds
  // nothing to the buffer.
  EXPECT_EQ(m.dos().read_char_raw(), 0);
  EXPECT_EQ(m.dos().read_char_raw(), pc::scan::up);
  EXPECT_TRUE(m.keyboard_buffer().empty());  // Scroll Lock leaves nothing in the buffer
  EXPECT_TRUE(m.keyboard_buffer().shift_flags() & pc::shift_scroll_lock);
}

TEST(Interrupts, TimerKeepsTheTimeOfDay) {
  pc::MachineConfig c = config();
  c.start_seconds_of_day = 12 * 3600.0;
  pc::Machine m(c);
  m.wait(pc::ticks_from_s(10));
  const pc::TimeOfDay t = m.dos().time();
  EXPECT_EQ(t.hours, 12);
  EXPECT_EQ(t.minutes, 0);
  // The clock counts timer ticks of about 55 ms, so the reading can fall just short of the full
  // ten seconds.
  EXPECT_NEAR(t.seconds, 10, 1);
}

// The time of day a machine starts with reads back to the second before the first tick,
// as a time set through DOS does.
TEST(Clock, TheStartTimeReadsBackAtOnce) {
  // Midnight, 12:34:50 and the last second of the day. A second is not a whole number of ticks, so
  // a start time cut down to a tick could read back one second early.
  for (const double seconds : {0.0, 45290.0, 86399.0}) {
    pc::MachineConfig c = config();
    c.start_seconds_of_day = seconds;
    pc::Machine m(c);
    const pc::TimeOfDay t = m.dos().time();
    EXPECT_EQ(t.hours * 3600 + t.minutes * 60 + t.seconds, static_cast<int>(seconds)) << seconds;
  }
}

TEST(Interrupts, ReplacedTimerVectorRunsAtTheNewRateAndChains) {
  pc::Machine m(config());
  int ticks = 0;
  int chained = 0;
  const pc::InterruptHandler saved = m.vector(pc::timer_vector);
  const std::uint32_t before = m.bios_tick_count();
  m.set_vector(pc::timer_vector, [&] {
    // Only every 50th interrupt reaches the old handler, as a program does that speeds up the
    // timer but wants the clock kept near its usual rate. About 911 interrupts in the second give
    // 18 chained ones.
    if (++ticks % 50 == 0) {
      ++chained;
      saved();
    }
  });
  // 1193182 / 1310 = 910.8 Hz
  m.out(pc::port_timer_control, 0x36);
  // The control byte 0x36 asks for the low byte first: 1310 is 0x051E, so 0x1E and then 0x05.
  m.out(pc::port_timer_channel0, 1310 & 0xFF);
  m.out(pc::port_timer_channel0, 1310 >> 8);
  m.wait(pc::ticks_from_s(1));
  EXPECT_NEAR(ticks, 911, 2);
  // The BIOS count advances only through the saved handler, so it must match the chained calls and
  // not the faster interrupts.
  EXPECT_EQ(m.bios_tick_count() - before, static_cast<std::uint32_t>(chained));
}

TEST(Interrupts, ReplacedKeyboardVectorReadsPort60) {
  pc::Machine m(config());
  std::vector<int> codes;
  m.set_vector(pc::keyboard_vector, [&] { codes.push_back(m.in(pc::port_keyboard_data)); });
  m.press_key(57, ' ');
  m.release_key(57);
  m.charge(0);
  // A release sends the key's code with the top bit set, 57 + 128 = 185. With the BIOS handler
  // replaced, nobody puts the key into the buffer.
  EXPECT_EQ(codes, (std::vector<int>{57, 57 | 0x80}));
  EXPECT_TRUE(m.keyboard_buffer().empty());
}

TEST(Speaker, ChannelTwoDivisorsBecomeTones) {
  pc::Machine m(config());
  m.out(pc::port_timer_control, 0xB6);
  m.out(pc::port_timer_channel2, 0x00);
  m.out(pc::port_timer_channel2, 0x10);  // divisor 4096: 291 Hz
  // Bits 0 and 1 open the timer's gate and connect it to the speaker. The tone starts here and
  // ends when both are cleared.
  m.out(pc::port_system_control, 3);
  m.wait(pc::ticks_from_ms(100));
  m.out(pc::port_system_control, 0);
  ASSERT_EQ(m.speaker().end_index(), 1u);
  const pc::Tone& t = m.speaker().at(0);
  EXPECT_NEAR(t.hz, 291.3, 0.1);
  EXPECT_NEAR(pc::ms_from_ticks(t.end - t.start), 100, 1);
}

TEST(Timer, CountRunsDownFromTheDivisor) {
  pc::Machine m(config());
  // The latch freezes the count, so that the two reads, low byte first, belong to the same moment
  // although the channel keeps counting.
  m.out(pc::port_timer_control, 0x00);  // latch channel 0
  const int lo = m.in(pc::port_timer_channel0);
  const int hi = m.in(pc::port_timer_channel0);
  const int first = lo | (hi << 8);
  m.charge(1000);
  m.out(pc::port_timer_control, 0x00);
  const int second = m.in(pc::port_timer_channel0) | (m.in(pc::port_timer_channel0) << 8);
  // One count per input tick: the 1000 charged and the three port accesses between the
  // two latches (two reads of the first, the second latch command).
  EXPECT_EQ(first - second, 1000 + 3 * static_cast<int>(pc::port_access_cost));
}

// Gives each disk test an empty host directory. The process id in its name keeps test processes
// running side by side apart.
class DiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir =
        std::filesystem::temp_directory_path() / ("farnglocke-disk-" + std::to_string(::getpid()));
    // A killed run may have left a directory under the same process id, and its files would upset
    // tests that count or look for names.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

TEST_F(DiskTest, NamesMatchWhateverTheirCase) {
  std::ofstream(dir / "knusper.dat") << "x";
  pc::Disk disk(dir, host::posix_files());
  EXPECT_EQ(disk.read("KNUSPER.DAT"), "x");
  disk.write("Knusper.Dat", "neu");
  EXPECT_EQ(disk.read("knusper.dat"), "neu");
  // Still one file: the write under another spelling replaced the existing file instead of adding
  // a second one beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

// A machine given no host files has a disk that is not ready: nothing read, nothing written.
TEST_F(DiskTest, WithoutHostFilesTheDiskIsNotReady) {
  std::ofstream(dir / "KNUSPER.DAT") << "alt";
  const pc::Disk disk(dir);
  for (const auto& attempt : std::vector<std::function<void()>>{
           [&] { disk.read("KNUSPER.DAT"); }, [&] { disk.write("KNUSPER.DAT", "neu"); }}) {
    try {
      attempt();
      FAIL();
    } catch (const pc::DiskError& e) {
      EXPECT_EQ(e.kind(), pc::DiskError::Kind::not_ready);
    }
  }
  EXPECT_TRUE(disk.exists("knusper.dat"));
  // The lock can be had even on a disk that is not ready. The read through a second disk shows the
  // old content, so the refused write changed nothing.
  const pc::Disk::Lock lock = disk.lock();
  EXPECT_EQ(pc::Disk(dir, host::posix_files()).read("KNUSPER.DAT"), "alt");
}

TEST_F(DiskTest, NamesNeverLeaveTheDirectory) {
  pc::Disk disk(dir, host::posix_files());
  // Parent steps, absolute paths, both kinds of separator, an empty name and a hidden one. Writing
  // throws, while exists() just answers no, even for "..", which the host does have.
  for (const char* bad : {"../x", "/etc/passwd", "a/b", "..", "", "a\\b", ".hidden"}) {
    EXPECT_THROW(disk.write(bad, "x"), pc::DiskError) << bad;
    EXPECT_FALSE(disk.exists(bad)) << bad;
  }
}

TEST_F(DiskTest, MissingFilesAndDirectoriesAreReported) {
  pc::Disk disk(dir, host::posix_files());
  try {
    disk.read("FEHLT.DAT");
    FAIL();
  } catch (const pc::DiskError& e) {
    EXPECT_EQ(e.kind(), pc::DiskError::Kind::not_found);
  }
  pc::Disk gone(dir / "gone", host::posix_files());
  try {
    gone.write("X.DAT", "x");
    FAIL();
  } catch (const pc::DiskError& e) {
    EXPECT_EQ(e.kind(), pc::DiskError::Kind::not_ready);
  }
}

// What exists but cannot be read is "not ready", never "not found": a program that took
// it for missing would overwrite it.
TEST_F(DiskTest, AFileThatCannotBeReadIsNotReady) {
  // A directory under a file's name is found but cannot be read as a file, and this holds for root
  // too.
  std::filesystem::create_directory(dir / "KNUSPER.DAT");
  std::ofstream(dir / "GESPERRT.DAT") << "x";
  std::filesystem::permissions(dir / "GESPERRT.DAT", std::filesystem::perms::none);
  pc::Disk disk(dir, host::posix_files());
  std::vector<std::string> names{"knusper.dat"};
  if (::geteuid() != 0) names.push_back("GESPERRT.DAT");  // root reads through permissions
  for (const std::string& name : names) {
    try {
      disk.read(name);
      // Unlike FAIL(), this does not leave the test, so the second name is tried as well.
      ADD_FAILURE() << name;
    } catch (const pc::DiskError& e) {
      EXPECT_EQ(e.kind(), pc::DiskError::Kind::not_ready) << name;
    }
  }
}

// A writer killed midway leaves NAME.tmp-PID; the next write removes those of processes
// that are gone, and keeps those of live ones (they may be writing now).
TEST_F(DiskTest, AWriteRemovesTheTemporaryFilesOfDeadWriters) {
  const pid_t child = ::fork();
  // Leaves at once, without running the test framework's exit code or the fixture's cleanup in the
  // child.
  if (child == 0) std::_Exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);  // now no process has this id (until it is given again)
  const std::string dead = "KNUSPER.DAT.tmp-" + std::to_string(child);
  // The parent of the test process serves as a live writer.
  const std::string live = "KNUSPER.DAT.tmp-" + std::to_string(::getppid());
  for (const std::string& name : {dead, live, std::string("NOTIZ.tmp-x")})
    std::ofstream(dir / name) << "halb";
  pc::Disk disk(dir, host::posix_files());
  // Writing a different name shows that the cleanup covers the whole directory. A suffix that is
  // not a process id is left alone.
  disk.write("ANDERE.DAT", "neu");
  EXPECT_FALSE(std::filesystem::exists(dir / dead));
  EXPECT_TRUE(std::filesystem::exists(dir / live));
  EXPECT_TRUE(std::filesystem::exists(dir / "NOTIZ.tmp-x"));
  EXPECT_EQ(disk.read("ANDERE.DAT"), "neu");
}

// A second process that wants the lock waits until the first lets it go.
TEST_F(DiskTest, TheLockMakesASecondProcessWait) {
  const pc::Disk disk(dir, host::posix_files());
  // Through the pipe the child says that it runs and is about to ask for the lock.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = -1;
  {
    const pc::Disk::Lock lock = disk.lock();
    child = ::fork();
    if (child == 0) {
      ::close(ready[0]);
      (void)::write(ready[1], "x", 1);
      const pc::Disk::Lock mine = disk.lock();
      // The first holder wrote its file before it let go.
      std::_Exit(std::filesystem::exists(dir / "ERSTER.DAT") ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    // Gives the child time to reach the lock while it is still held. If it is slower, the test
    // still passes but has not seen it wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Written before the scope ends and frees the lock, so a child that truly waited finds the
    // file and exits with 0.
    disk.write("ERSTER.DAT", "1");
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(Dos, ExecOfAnUnknownNameFails) {
  struct Catalog : pc::ProgramCatalog {
    std::optional<std::string> lookup(std::string_view name) const override {
      if (name == "spiele") return "SPIELE";
      return std::nullopt;
    }
  } catalog;
  // Built after the catalog, whose address it is given, so it is destroyed first and never
  // outlives it.
  pc::Machine m(config());
  m.set_catalog(&catalog);
  EXPECT_FALSE(m.dos().exec("gibtsnicht"));
  // Starting a known program does not return to the caller: the exception carries control out to
  // whoever runs programs.
  EXPECT_THROW(m.dos().exec("spiele"), pc::StartProgram);
}

}  // namespace

namespace {

// A frontend that falls far behind may skip the clock while the program waits.
TEST(Clock, ASkipDuringAnIdleWaitNeverRunsTimeBack) {
  struct Skipper : pc::Driver {
    void on_time(pc::Machine&) override {}
    pc::Ticks on_idle(pc::Machine& m, pc::Ticks until) override {
      // The skip goes to 5 s, yet the driver returns the 10 ms it was asked to wait for. The
      // machine must keep the later time.
      m.skip(pc::ticks_from_s(5));
      return until;
    }
  } skipper;
  pc::Machine m(config());
  m.set_driver(&skipper);
  m.idle(pc::ticks_from_ms(10));
  EXPECT_GE(m.now(), pc::ticks_from_s(5));
}

}  // namespace
