#pragma once
// The runtime's number forms: print form, formatted fields, text to number.

#include <optional>
#include <string>
#include <string_view>

namespace runtime {

// " 126 ", "-3 "
std::string format_integer(long value);
// " 72.4 ", " .5 ", "-.25 ", " 1.234568E+07 "  (at most 7 significant digits)
std::string format_single(double value);
// Like the print form without the trailing blank (" 72.4"): the text form of a number.
std::string str(double value);
std::string str(long value);
// "#####.##": right-aligned, rounded; "%" in front when too wide.
std::string format_using(std::string_view format, double value);
// Leading blanks skipped, optional sign, digits, point, exponent; anything else ends the
// number; no digits give 0.
double val(std::string_view text);
// The number the text starts with, as val reads it, or nullopt when it has no digits.
std::optional<double> leading_number(std::string_view text);
// As val, but nullopt when the text (blanks aside) is not exactly one number, or is one
// beyond the single-precision range (about 3.4E+38).
std::optional<double> parse_number(std::string_view text);

}  // namespace runtime
