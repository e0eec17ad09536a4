#pragma once
// The DOS services the programs use (interrupt 21h): console, time of day, program start
// and end.

#include <cstdint>
#include <string_view>

namespace pc {

class Machine;

struct TimeOfDay {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int hundredths = 0;
};

inline constexpr std::uint8_t ctrl_c = 3;
inline constexpr std::uint8_t bell_char = 7;
inline constexpr double bell_hz = 896.0;
inline constexpr double bell_duration_ms = 250.0;
// Loading a program from disk: the screen stays as the last program left it meanwhile, so
// its closing message can be read.
inline constexpr double program_load_ms = 1000.0;

class Dos {
 public:
  explicit Dos(Machine& machine) : m_(machine) {}

  void write_char(std::uint8_t ch);          // function 02h (the bell rings)
  void write_string(std::string_view text);  // function 09h
  std::uint8_t read_char_echo();             // function 01h
  std::uint8_t read_char();                  // function 08h: no echo, Ctrl-C ends the program
  std::uint8_t read_char_raw();              // function 07h: no echo, no break check
  bool input_ready();                        // function 0Bh (with the break check)
  TimeOfDay time();                          // function 2Ch
  void set_time(const TimeOfDay& t);         // function 2Dh
  [[noreturn]] void terminate();             // function 4Ch
  // Starts a program by name, replacing the running one; returns false when there is none.
  bool exec(std::string_view name);

 private:
  void check_break();
  void charge();
  Machine& m_;
  // A key without a character is read as 0 and then its scan code.
  std::uint8_t pending_scan_ = 0;
  // The time of day last worked out, and the BIOS tick count it belongs to.
  std::uint32_t time_count_ = ~std::uint32_t{0};
  TimeOfDay time_;
};

}  // namespace pc
