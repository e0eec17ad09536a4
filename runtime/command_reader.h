#pragma once
// Reads the one-letter commands and numbers of music and drawing strings. Letters come in
// upper case; anything malformed is the "value out of range" error of the statement.

#include <cstddef>
#include <optional>
#include <string_view>

#include "runtime/errors.h"

namespace runtime {

class CommandReader {
 public:
  CommandReader(std::string_view text, std::string_view statement)
      : text_(text), statement_(statement) {}

  [[noreturn]] void bad() const { throw Error(ErrorCode::value_out_of_range, statement_); }

  bool done() const { return pos_ >= text_.size(); }
  char peek() const { return done() ? '\0' : upper(text_[pos_]); }
  char next() { return upper(text_[pos_++]); }
  // Blanks and ';' stand between commands.
  void skip_separators() {
    while (!done() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == ';')) ++pos_;
  }
  void skip_blanks() {
    while (!done() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }
  bool sign_follows() {
    skip_blanks();
    return peek() == '+' || peek() == '-';
  }
  // A decimal number, or nothing when no digit follows.
  std::optional<long> number() {
    skip_blanks();
    if (done() || !is_digit(text_[pos_])) return std::nullopt;
    long value = 0;
    while (!done() && is_digit(text_[pos_])) {
      if (value < number_ceiling) value = value * 10 + (text_[pos_] - '0');
      ++pos_;
    }
    return value;
  }
  // An optionally signed number, or nothing when no digit follows (a lone sign is bad).
  std::optional<long> signed_number() {
    skip_blanks();
    long sign = 1;
    const bool has_sign = peek() == '+' || peek() == '-';
    if (has_sign && next() == '-') sign = -1;
    const std::optional<long> n = number();
    if (!n) {
      if (has_sign) bad();
      return std::nullopt;
    }
    return sign * *n;
  }
  // A number that must be there and within [low, high].
  long number_in(long low, long high) { return within(number(), low, high); }
  long signed_in(long low, long high) { return within(signed_number(), low, high); }
  // Dots after a length, at most `max`.
  int dots(int max) {
    int count = 0;
    while (!done() && text_[pos_] == '.') {
      ++count;
      ++pos_;
    }
    if (count > max) bad();
    return count;
  }
  void expect(char c) {
    skip_blanks();
    if (done() || next() != c) bad();
  }

 private:
  // Digits beyond this value cannot make a valid number; stop growing to avoid overflow.
  static constexpr long number_ceiling = 1'000'000;
  static char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  static bool is_digit(char c) { return c >= '0' && c <= '9'; }
  long within(std::optional<long> n, long low, long high) const {
    if (!n || *n < low || *n > high) bad();
    return *n;
  }

  std::string_view text_;
  std::string_view statement_;
  std::size_t pos_ = 0;
};

}  // namespace runtime
