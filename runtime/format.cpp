#include "runtime/format.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace runtime {

namespace {

// Numbers are single precision: values beyond its range are held at its largest value.
constexpr double single_max = static_cast<double>(FLT_MAX);

double clamp_to_single(double v) {
  if (std::isnan(v)) return 0.0;
  if (v > single_max) return single_max;
  if (v < -single_max) return -single_max;
  return v;
}

// The print form without the trailing blank: " 72.4", "-.25", " 1.234568E+07".
std::string single_text(double value) {
  const float f = static_cast<float>(clamp_to_single(value));
  if (f == 0.0f) return " 0";
  const double magnitude = std::fabs(static_cast<double>(f));
  // Seven significant digits, rounded: "d.dddddde+XX".
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6e", magnitude);
  std::string digits(1, buf[0]);
  digits.append(buf + 2, 6);
  const int exponent = std::atoi(buf + 9);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out(1, f < 0 ? '-' : ' ');
  if (exponent >= 7 || exponent < -2) {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += 'E';
    out += exponent < 0 ? '-' : '+';
    const int e = std::abs(exponent);
    if (e < 10) out += '0';
    out += std::to_string(e);
  } else if (exponent >= 0) {
    const auto int_len = static_cast<std::size_t>(exponent + 1);
    if (digits.size() <= int_len) {
      out += digits;
      out.append(int_len - digits.size(), '0');
    } else {
      out.append(digits, 0, int_len);
      out += '.';
      out.append(digits, int_len);
    }
  } else {
    out += '.';
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
  }
  return out;
}

// A number at the start of text: where it ends, and whether it had digits at all.
struct Scan {
  double value = 0.0;
  std::size_t end = 0;
  bool digits = false;
  bool fits = true;  // false when the number is beyond the single-precision range
};

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

Scan scan_number(std::string_view text, std::size_t i) {
  Scan s;
  std::string clean;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) clean += text[i++];
  while (i < text.size() && is_digit(text[i])) {
    clean += text[i++];
    s.digits = true;
  }
  if (i < text.size() && text[i] == '.') {
    clean += text[i++];
    while (i < text.size() && is_digit(text[i])) {
      clean += text[i++];
      s.digits = true;
    }
  }
  if (!s.digits) return s;
  // An exponent counts only when digits follow the letter (and its sign).
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    if (j < text.size() && is_digit(text[j])) {
      while (j < text.size() && is_digit(text[j])) exponent += text[j++];
      clean += exponent;
      i = j;
    }
  }
  const double exact = std::strtod(clean.c_str(), nullptr);
  s.fits = std::isfinite(static_cast<float>(exact));
  s.value = clamp_to_single(exact);
  s.end = i;
  return s;
}

std::size_t skip_blanks(std::string_view text, std::size_t i) {
  while (i < text.size() && is_blank(text[i])) ++i;
  return i;
}

// The magnitude rounded to `places` after the point, as digits without the point
// ("12345" for 123.45), at least places + 1 of them.
std::string rounded_digits(double magnitude, int places) {
  std::string s;
  const double scaled = magnitude * std::pow(10.0, places);
  if (scaled < 9.0e15) {
    // Halves round away from zero.
    s = std::to_string(static_cast<long long>(std::floor(scaled + 0.5)));
  } else {
    // Single-precision values have at most 39 digits before the point.
    std::vector<char> buf(static_cast<std::size_t>(places) + 64);
    std::snprintf(buf.data(), buf.size(), "%.*f", places, magnitude);
    for (const char* p = buf.data(); *p != '\0'; ++p)
      if (*p != '.') s += *p;
  }
  const auto need = static_cast<std::size_t>(places) + 1;
  if (s.size() < need) s.insert(0, need - s.size(), '0');
  return s;
}

}  // namespace

std::string format_integer(long value) {
  std::string out = value < 0 ? std::to_string(value) : " " + std::to_string(value);
  out += ' ';
  return out;
}

std::string format_single(double value) {
  return single_text(value) + ' ';
}

std::string str(double value) {
  return single_text(value);
}

std::string str(long value) {
  return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

std::string format_using(std::string_view format, double value) {
  // The field is a run of '#' with at most one point; text around it is copied as it stands.
  std::size_t start = 0;
  while (start < format.size() &&
         !(format[start] == '#' ||
           (format[start] == '.' && start + 1 < format.size() && format[start + 1] == '#')))
    ++start;
  if (start == format.size()) return std::string(format);
  std::size_t end = start;
  int int_places = 0;
  int places = 0;
  bool point = false;
  while (end < format.size()) {
    if (format[end] == '#') {
      ++(point ? places : int_places);
    } else if (format[end] == '.' && !point) {
      point = true;
    } else {
      break;
    }
    ++end;
  }
  const int width = int_places + (point ? 1 + places : 0);

  const double v = clamp_to_single(value);
  const std::string digits = rounded_digits(std::fabs(v), places);
  const std::string int_digits = digits.substr(0, digits.size() - static_cast<std::size_t>(places));
  const std::string fraction = digits.substr(int_digits.size());
  const bool zero = digits.find_first_not_of('0') == std::string::npos;
  const std::string sign = v < 0 && !zero ? "-" : "";
  const std::string tail = point ? "." + fraction : "";

  std::string number = sign + int_digits + tail;
  if (int_digits == "0" && point && static_cast<int>(number.size()) > width) number = sign + tail;
  std::string field;
  if (static_cast<int>(number.size()) > width) {
    field = "%" + sign + int_digits + tail;
  } else {
    field.assign(static_cast<std::size_t>(width) - number.size(), ' ');
    field += number;
  }
  return std::string(format.substr(0, start)) + field + std::string(format.substr(end));
}

double val(std::string_view text) {
  return scan_number(text, skip_blanks(text, 0)).value;
}

std::optional<double> leading_number(std::string_view text) {
  const Scan s = scan_number(text, skip_blanks(text, 0));
  if (!s.digits) return std::nullopt;
  return s.value;
}

std::optional<double> parse_number(std::string_view text) {
  const Scan s = scan_number(text, skip_blanks(text, 0));
  if (!s.digits || !s.fits || skip_blanks(text, s.end) != text.size()) return std::nullopt;
  return s.value;
}

}  // namespace runtime
