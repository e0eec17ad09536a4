#include "runtime/runtime.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace runtime {

namespace {

// Every start of a program begins the random numbers here.
constexpr std::uint32_t rnd_start_state = 0x2F6E2B1u;

// A linear congruential generator; its top 24 bits make the number.
std::uint32_t rnd_step(std::uint32_t state) {
  return state * 1664525u + 1013904223u;
}

// Mixes a seed's bits so that near seeds give unrelated sequences.
std::uint32_t mix_seed(double seed) {
  std::uint64_t bits = 0;
  const double s = std::isfinite(seed) ? seed : 0.0;
  std::memcpy(&bits, &s, sizeof bits);
  bits += 0x9E3779B97F4A7C15ull;
  bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9ull;
  bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBull;
  bits ^= bits >> 31;
  return static_cast<std::uint32_t>(bits);
}

}  // namespace

Runtime::Runtime(pc::Machine& machine)
    : m_(machine), rnd_state_(rnd_start_state), keyboard_hook_(machine, *this) {
  // The screen stays as the previous program left it; printing goes on from there.
  width_ = m_.video().columns();
}

Runtime::~Runtime() {
  // A print job that the program left open ends with the program.
  m_.printer().end_job();
}

// --- Program start and end ----------------------------------------------------------------

void Runtime::end() {
  statement();
  m_.dos().terminate();
}

void Runtime::run(std::string_view name) {
  statement();
  m_.dos().exec(name);  // throws pc::StartProgram when the program exists
  throw Error(ErrorCode::no_such_program, "run");
}

void Runtime::restart() {
  statement();
  m_.dos().exec(m_.program());
  throw Error(ErrorCode::no_such_program, "restart");
}

// --- The statement prologue ----------------------------------------------------------------

void Runtime::statement() {
  m_.charge(statement_cost);
  if (single_.take_overflow()) tell_overflow();
  collect_trapped_keys();
  run_traps();
}

// --- Random numbers ------------------------------------------------------------------------

void Runtime::randomize(double seed) {
  statement();
  rnd_state_ = mix_seed(seed);
}

float Runtime::rnd() {
  statement();
  rnd_state_ = rnd_step(rnd_state_);
  // 24 bits fit a float exactly, so the result is below 1.
  return static_cast<float>(rnd_state_ >> 8) / static_cast<float>(1u << 24);
}

// --- Clock ---------------------------------------------------------------------------------

std::string Runtime::time_string() {
  statement();
  const pc::TimeOfDay t = m_.dos().time();
  // The text is made anew only when the second has moved on.
  if (t.hours != time_text_of_.hours || t.minutes != time_text_of_.minutes ||
      t.seconds != time_text_of_.seconds || time_text_.empty()) {
    const auto two_digits = [](int v, char* at) {
      at[0] = static_cast<char>('0' + v / 10 % 10);
      at[1] = static_cast<char>('0' + v % 10);
    };
    time_text_ = "00:00:00";
    two_digits(t.hours, &time_text_[0]);
    two_digits(t.minutes, &time_text_[3]);
    two_digits(t.seconds, &time_text_[6]);
    time_text_of_ = t;
  }
  return time_text_;
}

void Runtime::set_time(std::string_view hh_mm_ss) {
  statement();
  // "HH", "HH:MM" or "HH:MM:SS"; missing parts are 0.
  int parts[3] = {0, 0, 0};
  std::size_t i = 0;
  for (int k = 0; k < 3; ++k) {
    std::size_t digits = 0;
    int v = 0;
    while (i < hh_mm_ss.size() && std::isdigit(static_cast<unsigned char>(hh_mm_ss[i])) &&
           digits < 2) {
      v = v * 10 + (hh_mm_ss[i] - '0');
      ++i;
      ++digits;
    }
    if (digits == 0) throw Error(ErrorCode::value_out_of_range, "time");
    parts[k] = v;
    if (i == hh_mm_ss.size()) break;
    if (hh_mm_ss[i] != ':' || k == 2) throw Error(ErrorCode::value_out_of_range, "time");
    ++i;
  }
  if (i != hh_mm_ss.size() || parts[0] > 23 || parts[1] > 59 || parts[2] > 59)
    throw Error(ErrorCode::value_out_of_range, "time");
  m_.dos().set_time(pc::TimeOfDay{parts[0], parts[1], parts[2], 0});
}

int Runtime::seconds_of_day() {
  statement();
  const pc::TimeOfDay t = m_.dos().time();
  return t.hours * 3600 + t.minutes * 60 + t.seconds;
}

// --- Memory and delays ---------------------------------------------------------------------

int Runtime::peek(std::uint16_t segment, std::uint16_t offset) {
  statement();
  return m_.peek(segment, offset);
}

bool Runtime::monochrome_display() {
  constexpr std::uint16_t equipment_offset = 0x0400 + pc::bda::equipment;  // 0:0410
  return (peek(0, equipment_offset) & pc::equipment_video_mask) == pc::equipment_video_mono;
}

void Runtime::poke(std::uint16_t segment, std::uint16_t offset, int value) {
  statement();
  if (value < 0 || value > 255) throw Error(ErrorCode::value_out_of_range, "poke");
  m_.poke(segment, offset, static_cast<std::uint8_t>(value));
}

void Runtime::busy_wait(long count, pc::Ticks pass) {
  statement();
  if (count <= 0 || pass == 0) return;
  // The loop's time passes idly; an absurd count stops at about a day.
  constexpr pc::Ticks longest = pc::ticks_from_s(86'400.0);
  const auto passes = static_cast<pc::Ticks>(count);
  const pc::Ticks total = passes > longest / pass ? longest : passes * pass;
  m_.wait(total);
}

}  // namespace runtime
