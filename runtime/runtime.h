#pragma once
// The runtime services the sixteen runtime-based programs are written against: program
// start and end, the error trap, the text screen, printing, keys and key traps, input,
// sound and music strings, the four-colour graphics screen with drawing strings, files,
// random numbers, the clock and bytes at segment:offset.
//
// Every service is one "statement": it costs a little virtual time, and key traps whose
// keys were pressed run their subroutines at its start (between two statements).
// Errors are thrown as runtime::Error; `attempt` resumes after the failing statement.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine.h"
#include "runtime/errors.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/graphics_state.h"
#include "runtime/single.h"
#include "runtime/sound_state.h"

namespace runtime {

// What one service call costs.
inline constexpr pc::Ticks statement_cost = pc::ticks_from_us(40);
// How long a wait for a key sleeps before it looks again: a timer tick. A key that arrives
// ends the sleep at once, so this only sets how often an idle program wakes.
inline constexpr pc::Ticks key_wait_slice = pc::ticks_from_ms(55);

// Items for print(): text, numbers (int prints as an integer, float and double in the
// single-precision form), and these.
struct Tab {
  int column;  // 1-based
};
struct Spc {
  int count;
};
struct Using {
  std::string_view format;  // "#####.##"
  double value;
};
inline Tab tab(int column) {
  return {column};
}
inline Spc spc(int count) {
  return {count};
}
inline Using using_(std::string_view format, double value) {
  return {format, value};
}

// Key trap numbers.
inline constexpr int trap_f1 = 1;  // 1-10: F1-F10
inline constexpr int trap_f9 = 9;
inline constexpr int trap_f10 = 10;
inline constexpr int trap_up = 11;
inline constexpr int trap_left = 12;
inline constexpr int trap_right = 13;
inline constexpr int trap_down = 14;
inline constexpr int trap_count = 14;

enum class PutMode { xor_, pset, preset, or_, and_ };

// A rectangle copied from the graphics screen.
struct Sprite {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // colours 0-3, row by row
};

class Runtime {
 public:
  // Runs on `machine`; restart() starts anew the program the machine names as running.
  explicit Runtime(pc::Machine& machine);
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;
  ~Runtime();

  pc::Machine& machine() { return m_; }

  // --- Program start and end -------------------------------------------------------------
  [[noreturn]] void end();                       // to DOS
  [[noreturn]] void run(std::string_view name);  // replaces this program; Error if unknown
  [[noreturn]] void restart();                   // this program anew, variables cleared

  // --- Error trap: run `statement`; on an Error keep it and return false (resume next) ---
  template <class F>
  bool attempt(F&& statement) {
    try {
      statement();
      return true;
    } catch (const Error& e) {
      last_error_ = e;
      return false;
    }
  }
  const std::optional<Error>& last_error() const { return last_error_; }

  // --- Text screen --------------------------------------------------------------------
  void screen_text(bool colour_burst = true);  // text mode, keeps the width
  void width(int columns);                     // 40 or 80; clears the screen
  int width() const;
  void cls();
  void locate(int row, int column);  // 1-based
  void cursor(bool visible);
  void cursor_shape(int start_line, int end_line);
  void color(int foreground, int background);  // foreground 0-15, +16 blinks; background 0-7
  void color(int foreground);
  void border(int colour);
  void key_line(bool on);  // the function-key line on row 25
  void screen_pages(int write_page, int show_page);
  int screen_char(int row, int column);  // 1-based; character code at the write page
  int screen_attr(int row, int column);
  int csrlin();  // cursor row, 1-based
  int pos();     // cursor column, 1-based

  // --- Printing: print ends the line, print_ keeps the cursor behind (a trailing ';') ----
  template <class... Items>
  void print(const Items&... items) {
    statement();
    (emit(items), ...);
    newline();
  }
  template <class... Items>
  void print_(const Items&... items) {
    statement();
    (emit(items), ...);
  }
  // The same to the printer.
  template <class... Items>
  void lprint(const Items&... items) {
    statement();
    (lemit(items), ...);
    lnewline();
  }
  template <class... Items>
  void lprint_(const Items&... items) {
    statement();
    (lemit(items), ...);
  }

  // --- Keys --------------------------------------------------------------------------
  std::string inkey();     // "", one character, or "\0" and the scan code
  std::string wait_key();  // waits for one key, no echo
  void clear_keys();       // discards keys typed ahead
  void on_key(int trap, std::function<void()> subroutine);
  void key_on(int trap);
  void key_off(int trap);
  void key_stop(int trap);

  // --- Input (with echo; "? " after the prompt unless question is false) ---------------
  std::string input_line(std::string_view prompt = "");  // the whole line, commas included
  // As input_line, but Esc gives the line up (nullopt) instead of clearing it.
  std::optional<std::string> input_line_or_escape(std::string_view prompt);
  std::string input_text(std::string_view prompt, bool question = true);
  float input_number(std::string_view prompt, bool question = true);
  std::vector<float> input_numbers(std::string_view prompt, int count, bool question = true);

  // --- Sound -------------------------------------------------------------------------
  void sound(double hz, double bios_ticks);
  void beep();
  void play(std::string_view music);
  int notes_queued();  // notes still waiting in background mode

  // --- Graphics (320x200, four colours) -----------------------------------------------
  void screen_graphics();  // clears; drawing starts at the centre
  void color_graphics(int background, int palette);
  void pset(int x, int y, int colour = 3);
  void preset(int x, int y, int colour = 0);
  void pset_step(int dx, int dy, int colour = 3);  // relative to the last point
  void line(int x1, int y1, int x2, int y2, int colour = 3);
  void line_to(int x, int y, int colour = 3);  // from the last point
  void box(int x1, int y1, int x2, int y2, int colour = 3);
  void box_fill(int x1, int y1, int x2, int y2, int colour = 3);
  void circle(int x, int y, int radius, int colour = 3, std::optional<double> start = {},
              std::optional<double> end = {}, std::optional<double> aspect = {});
  void paint(int x, int y, int colour = 3, std::optional<int> border = {});
  void draw(std::string_view commands);
  int point(int x, int y);  // -1 outside the screen
  Sprite get(int x1, int y1, int x2, int y2);
  void put(int x, int y, const Sprite& sprite, PutMode mode = PutMode::xor_);

  // --- Files -------------------------------------------------------------------------
  InputFile open_input(std::string_view name);
  OutputFile open_output(std::string_view name);
  // Copies a file whole (the copy is written as a file is rewritten).
  void copy_file(std::string_view from, std::string_view to);
  // Held while a file is read, changed and written back: another process of this
  // collection in the same directory waits until it is released.
  pc::Disk::Lock lock_directory();

  // --- Random numbers, clock, memory, delays -----------------------------------------
  void randomize(double seed);
  float rnd();                // uniform in [0, 1)
  std::string time_string();  // "HH:MM:SS"
  void set_time(std::string_view hh_mm_ss);
  int seconds_of_day();
  int peek(std::uint16_t segment, std::uint16_t offset);
  // Reads the BIOS equipment byte at 0:0410: bits 4-5 both set mean a monochrome display.
  bool monochrome_display();
  void poke(std::uint16_t segment, std::uint16_t offset, int value);
  // A counted busy-wait loop of `count` passes, each lasting `pass`.
  void busy_wait(long count, pc::Ticks pass);

  // --- Arithmetic: results kept in single precision -------------------------------------
  // A result beyond the range is the largest number of its sign; the next statement says
  // "Überlauf" on the screen, once for all overflows since the last one, and goes on.
  float single(double value) { return single_(value); }
  Single& arithmetic() { return single_; }  // for arithmetic done away from the runtime

  // The statement prologue: costs time, tells of an overflow and runs due key traps.
  // Services call it first.
  void statement();

 private:
  // Printing internals (text.cpp).
  void emit(std::string_view text);
  void emit(const char* text) { emit(std::string_view(text)); }
  void emit(const std::string& text) { emit(std::string_view(text)); }
  void emit(int value);
  void emit(long value);
  void emit(float value);
  void emit(double value);
  void emit(Tab t);
  void emit(Spc s);
  void emit(Using u);
  void emit_char(std::uint8_t ch);
  void newline();
  void lemit(std::string_view text);
  void lemit(const char* text) { lemit(std::string_view(text)); }
  void lemit(const std::string& text) { lemit(std::string_view(text)); }
  void lemit(int value);
  void lemit(long value);
  void lemit(float value);
  void lemit(double value);
  void lemit(Tab t);
  void lemit(Spc s);
  void lemit(Using u);
  void lnewline();
  std::uint8_t attribute() const;
  void scroll_text();
  void draw_key_line();
  // nullopt when `escape_gives_up` and Esc was pressed.
  std::optional<std::string> read_line(bool echo_question, std::string_view prompt,
                                       bool escape_gives_up = false);
  int text_page() const;                     // the page printing goes to
  void emit_item(std::string_view pc_text);  // one item, code page 437, kept on one line
  void emit_code(std::uint8_t ch);           // a character or a control code (bell, tab, CR, LF)
  void put_cell(int row, int column, std::uint8_t ch);  // 0-based, current colour
  void advance_line();                                  // to column 1 of the next line, scrolling
  void clear_text_screen();
  void set_text_mode(int mode);
  void lemit_item(std::string_view pc_text);
  void erase_echo(long row, int column);  // input: blanks an echoed character
  void tell_overflow();                   // the line "Überlauf" where printing stands

  // Key traps (keys.cpp).
  void collect_trapped_keys();
  void run_traps();
  // The keyboard interrupt's part: true when a key press belongs to a trap that is on or
  // stopped, which then remembers it instead of the BIOS buffer.
  bool take_trapped_press(std::uint8_t scan_code, std::uint8_t ascii);

  // Sound internals (sound.cpp).
  void queue_tone(double hz, pc::Ticks duration);
  void wait_for_queue_room();
  void start_tone(double hz, pc::Ticks duration);  // a tone by the one-queue rule

  pc::Machine& m_;
  std::optional<Error> last_error_;

  // Text screen state.
  int width_ = 80;
  int write_page_ = 0;
  int foreground_ = 7;
  int background_ = 0;
  bool key_line_ = false;
  int printer_column_ = 0;
  // The last column was just written: the cursor moves to the next line when more follows.
  bool pending_wrap_ = false;
  // Counts scrolls of the text rows, so the input echo can find its start after a scroll.
  long scroll_count_ = 0;

  // Key traps.
  struct Trap {
    std::function<void()> subroutine;
    enum class State { off, on, stopped } state = State::off;
    bool pending = false;
    bool running = false;
  };
  std::array<Trap, trap_count + 1> traps_{};
  // Some trap has a press waiting (run_traps clears it once none has).
  bool trap_pending_ = false;

  // Random numbers.
  std::uint32_t rnd_state_;

  Single single_;

  // The time text last made, and the time it shows.
  std::string time_text_;
  pc::TimeOfDay time_text_of_;

  // Sound and graphics keep their state in their own structs.
  SoundState sound_;
  GraphicsState graphics_;

  // Keyboard interrupt 9, taken over while the runtime lives so that a trapped key reaches
  // its trap however full the BIOS buffer is; the previous handler gets every other key.
  // Declared last: it goes first, before the traps it looks at.
  class KeyboardHook {
   public:
    KeyboardHook(pc::Machine& machine, Runtime& rt);
    ~KeyboardHook();
    KeyboardHook(const KeyboardHook&) = delete;
    KeyboardHook& operator=(const KeyboardHook&) = delete;

   private:
    pc::Machine& m_;
    pc::InterruptHandler previous_;
  };
  KeyboardHook keyboard_hook_;
};

}  // namespace runtime
