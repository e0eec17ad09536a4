#pragma once
// The emulated PC: its devices, its ports, interrupts 8 and 9, and the virtual clock.
//
// Program code runs on the caller's thread. Time passes only when the program touches the
// PC: every port, memory, BIOS or DOS access costs a little, and waits let time jump. Due
// timer and keyboard interrupts are delivered then, and the frontend (the Driver) is called
// to pace, draw and feed keys.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/control.h"
#include "pc/disk.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "pc/printer.h"
#include "pc/speaker.h"
#include "pc/time.h"
#include "pc/timer.h"
#include "pc/video.h"
#include "pc/video_bios.h"

namespace pc {

// What time costs on this PC.
inline constexpr Ticks port_access_cost = ticks_from_us(1);
inline constexpr Ticks memory_access_cost = ticks_from_us(0.5);
inline constexpr Ticks bios_call_cost = ticks_from_us(20);
inline constexpr Ticks dos_call_cost = ticks_from_us(50);
// How often a working program lets the frontend in.
inline constexpr Ticks driver_sync_interval = ticks_from_ms(1);

inline constexpr std::uint16_t port_pic_command = 0x20;
inline constexpr std::uint16_t port_colour_select = 0x3D9;
inline constexpr std::uint16_t port_video_status = 0x3DA;
inline constexpr int timer_vector = 8;
inline constexpr int keyboard_vector = 9;

class Machine;

// The frontend's side of the clock.
class Driver {
 public:
  virtual ~Driver() = default;
  // The program has been working; virtual time is m.now(). Pace, draw, feed keys.
  virtual void on_time(Machine& m) = 0;
  // The program waits until `until`. Return how far virtual time may go now (at most
  // `until`); returning earlier (after feeding a key, say) lets the program look again.
  virtual Ticks on_idle(Machine& m, Ticks until) = 0;
  // The shown display changed while it was watched (Machine::watch_screen): at the next
  // touch of the PC after the change, so a picture that stands only for a moment is seen.
  virtual void on_screen_change(Machine& m) { (void)m; }
};

// Watches what reaches the PC from outside, each at the moment the PC first sees it, so
// that a session can be recorded and replayed exactly.
class InputWatcher {
 public:
  virtual ~InputWatcher() = default;
  // A key pressed (with its character) or released; `as_wait_ends` for a key given while
  // the program waited, which it sees as that wait ends (after woke()).
  virtual void key(Ticks at, std::uint8_t scan_code, std::uint8_t ascii, bool down,
                   bool as_wait_ends) = 0;
  // A wait of the program ended at `at`, before its time (the frontend had input or a
  // deadline) or with keys given meanwhile.
  virtual void woke(Ticks at) = 0;
  // The clock jumped forward by `duration` (the frontend fell far behind).
  virtual void skipped(Ticks at, Ticks duration) = 0;
};

// The programs that can be started by name.
class ProgramCatalog {
 public:
  virtual ~ProgramCatalog() = default;
  // The registered name for `name` (letter case and surrounding blanks ignored).
  virtual std::optional<std::string> lookup(std::string_view name) const = 0;
};

using CharacterRom = std::array<std::uint8_t, 256 * 8>;

struct MachineConfig {
  Adapter adapter = Adapter::colour;
  std::filesystem::path directory = ".";
  std::shared_ptr<const FileSystem> files{};  // the host's files; none: the disk is not ready
  double start_seconds_of_day = 0.0;          // time of day at power-on
  CharacterRom character_rom{};
};

using InterruptHandler = std::function<void()>;

class Machine {
 public:
  explicit Machine(const MachineConfig& config);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Devices.
  Memory& memory() { return memory_; }
  const Memory& memory() const { return memory_; }
  Video& video() { return video_; }
  const Video& video() const { return video_; }
  VideoBios& video_bios() { return video_bios_; }
  Timer& timer() { return timer_; }
  Speaker& speaker() { return speaker_; }
  const Speaker& speaker() const { return speaker_; }
  KeyboardController& keyboard() { return keyboard_; }
  KeyboardBuffer& keyboard_buffer() { return keyboard_buffer_; }
  PrinterPort& printer() { return printer_; }
  Disk& disk() { return disk_; }
  Dos& dos() { return dos_; }
  const CharacterRom& character_rom() const { return character_rom_; }

  // Program access to memory, charged.
  std::uint8_t peek(std::uint16_t segment, std::uint16_t offset);
  void poke(std::uint16_t segment, std::uint16_t offset, std::uint8_t value);
  std::uint8_t equipment() const { return memory_.read(bios_data_segment, bda::equipment); }

  // I/O ports, charged.
  std::uint8_t in(std::uint16_t port);
  void out(std::uint16_t port, std::uint8_t value);

  // Interrupt vectors 8 and 9. The defaults keep the time of day and fill the key buffer.
  InterruptHandler vector(int number) const;
  void set_vector(int number, InterruptHandler handler);
  const InterruptHandler& bios_vector(int number) const;

  // The virtual clock.
  Ticks now() const { return now_; }
  // Work that takes `cost`: time passes, due interrupts run, the frontend is let in.
  void charge(Ticks cost) {
    now_ += cost;
    if (now_ >= next_event_) service();
  }
  // The program waits: time may jump towards `until` (returns early on input).
  void idle(Ticks until);
  // Waits until exactly `until`.
  void wait_until(Ticks until) {
    while (now_ < until) idle(until);
  }
  void wait(Ticks duration) { wait_until(now_ + duration); }
  // The frontend fell far behind (a long computation): move the clock and the time of day
  // forward without running the skipped interrupts one by one.
  void skip(Ticks duration);

  // Frontend side.
  void set_driver(Driver* driver) { driver_ = driver; }
  // While on, the driver hears of every change of the display (Driver::on_screen_change):
  // every charge then comes to service(), which looks.
  void watch_screen(bool on) {
    watch_screen_ = on;
    watched_generation_ = video_.generation();
    set_next_event(next_due_);
  }
  void set_catalog(const ProgramCatalog* catalog) { catalog_ = catalog; }
  const ProgramCatalog* catalog() const { return catalog_; }
  void press_key(std::uint8_t scan_code, std::uint8_t ascii);
  void release_key(std::uint8_t scan_code);
  void set_input_watcher(InputWatcher* watcher) { watcher_ = watcher; }

  // The BIOS time-of-day count (ticks since midnight).
  std::uint32_t bios_tick_count() const;
  void set_bios_tick_count(std::uint32_t count);

  bool in_interrupt() const { return in_interrupt_; }

  // The registered name of the running program (the host sets it at every start).
  const std::string& program() const { return program_; }
  void set_program(std::string name) { program_ = std::move(name); }

 private:
  void service();
  void deliver_interrupts();
  void update_next_event();
  void run_vector(int number);
  void bios_timer_tick();
  void bios_keyboard();
  void speaker_changed();
  void watch_key(std::uint8_t scan_code, std::uint8_t ascii, bool down);
  void set_next_event(Ticks due) {
    next_due_ = due;
    next_event_ = watch_screen_ ? 0 : due;
  }

  Memory memory_;
  Video video_;
  Timer timer_;
  Speaker speaker_;
  KeyboardController keyboard_;
  KeyboardBuffer keyboard_buffer_;
  PrinterPort printer_;
  Disk disk_;
  CharacterRom character_rom_;
  VideoBios video_bios_;
  Dos dos_;

  InterruptHandler timer_handler_;
  InterruptHandler keyboard_handler_;
  InterruptHandler bios_timer_handler_;
  InterruptHandler bios_keyboard_handler_;

  Ticks now_ = 0;
  Ticks next_timer_;
  Ticks next_sync_ = 0;
  Ticks next_event_ = 0;  // when charge() must come to service()
  Ticks next_due_ = 0;    // when an interrupt or the driver is due
  Ticks skipped_remainder_ = 0;
  std::uint8_t port61_ = 0;
  bool in_interrupt_ = false;
  bool watch_screen_ = false;
  std::uint64_t watched_generation_ = 0;
  Driver* driver_ = nullptr;
  InputWatcher* watcher_ = nullptr;
  // Keys given during the driver's part of a wait: the PC sees them when the wait ends.
  struct WatchedKey {
    std::uint8_t scan, ascii;
    bool down;
  };
  std::vector<WatchedKey> keys_in_wait_;
  bool in_driver_wait_ = false;
  const ProgramCatalog* catalog_ = nullptr;
  std::string program_;
};

}  // namespace pc
