/*
 * Does the chart's date arithmetic with functions that keep no state and read only constant
 * tables. day_number turns a date into a running count, which weekday_index reduces to a table
 * index, while next_day and end_date walk through the month lengths. is_calendar_date applies the
 * Gregorian leap rule; the two walking functions give every year divisible by 4 a 29 February.
 */
#include "calculators/biorhythmus/calendar.h"

#include <cmath>

namespace biorhythmus {

namespace {

constexpr float two_pi = 6.28318f;
constexpr float amplitude = 25.0f;

// The month must be 1 to 12: 0 would wrap round to a huge index.
std::size_t month_index(float month) {
  return static_cast<std::size_t>(month) - 1;
}

bool is_whole(float value) {
  return std::floor(value) == value;
}

float length_of(float month, float year) {
  const float extra = month == 2.0f && divisible_by_4(year) ? 1.0f : 0.0f;
  return month_length[month_index(month)] + extra;
}

}  // namespace

float full_year(float year) {
  return year < 100.0f ? year + century : year;
}

std::string_view long_month(float month) {
  if (month >= 1.0f && month <= 11.0f && is_whole(month))
    return long_month_names[month_index(month)];
  return long_month_names[11];
}

std::string_view short_month(float month) {
  if (month >= 1.0f && month <= 11.0f && is_whole(month))
    return short_month_names[month_index(month)];
  return short_month_names[11];
}

bool divisible_by_4(float year) {
  return std::floor(year * 0.25f) == year * 0.25f;
}

bool is_calendar_date(const Date& date) {
  if (!is_whole(date.day) || !is_whole(date.month) || !is_whole(date.year)) return false;
  // Infinity passes is_whole, so this bound stops it and keeps the cast to long in range.
  if (std::fabs(date.year) >= years_told_apart) return false;
  if (date.month < 1.0f || date.month > 12.0f || date.day < 1.0f) return false;
  float length = month_length[month_index(date.month)];
  const auto year = static_cast<long>(date.year);
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  if (date.month == 2.0f && leap) length += 1.0f;
  return date.day <= length;
}

float day_number(const Date& date) {
  const float y = date.year - first_year;
  const float q = std::floor(y * 0.25f);
  const float c = std::floor(q / 25.0f);
  const float f = std::floor((y + 200.0f) / 400.0f);
  // Only years divisible by 400 count as that kind of leap year here.
  const float leap = q * 4.0f == y && c * 100.0f == y && f * 400.0f - 200.0f == y ? 1.0f : 0.0f;
  float n = 365.0f * y - c + q - leap + f;
  n = n + days_before_month[month_index(date.month)] + date.day - 1.0f;
  if (date.month >= 3.0f) n = n + leap;
  // q counts a leap day from 1 January of its year (26 for 1904), so January and February take it
  // off again.
  if (std::floor(y * 0.25f) == y * 0.25f && date.month <= 2.0f) n = n - 1.0f;
  return n;
}

int weekday_index(float day_number) {
  const float w = day_number - std::floor(day_number / 7.0f) * 7.0f;
  if (w >= 0.0f && w < 7.0f) return static_cast<int>(w);
  // Rounding of very large day numbers must not step outside the table.
  const double exact = std::isfinite(day_number) ? std::fmod(double{day_number}, 7.0) : 0.0;
  // A tiny negative remainder plus 7 can round to 7.0, which the last % 7 turns into 0.
  return static_cast<int>(exact < 0 ? exact + 7.0 : exact) % 7;
}

int cycle_column(float days, float period) {
  const float cycles = days / period;
  const float angle = (cycles - std::floor(cycles)) * two_pi;
  // Adding 0.5 before floor rounds to the nearest column: day 7 of 28 gives 25 + 49.5, so column
  // 74.
  return static_cast<int>(
      std::floor(std::sin(angle) * amplitude + static_cast<float>(middle_column) + 0.5f));
}

Date end_date(const Date& start, float days) {
  float e = start.day + days - 1.0f;
  float month = start.month;
  float year = start.year;
  float extra = 0.0f;
  for (;;) {
    // The year moves on as December is entered, before it is known whether the period ends there.
    // 30 days from 20 December 1984 start with e = 49, leaving 18 January 1985.
    if (month == 12.0f) {
      year += 1.0f;
    } else if (month == 2.0f && divisible_by_4(year)) {
      extra = 1.0f;
    }
    const float length = month_length[month_index(month)] + extra;
    if (e <= length) break;
    const float rest = e - length;
    if (rest == e) break;  // a count too large for single precision would never shrink
    e = rest;
    month = month == 12.0f ? 1.0f : month + 1.0f;
    extra = 0.0f;
  }
  // Ending inside December takes back the early step.
  if (month == 12.0f) year -= 1.0f;
  return {e, month, year};
}

Date next_day(const Date& date) {
  Date next = date;
  next.day += 1.0f;
  if (next.day > length_of(next.month, next.year)) {
    next.month += 1.0f;
    next.day = 1.0f;
    if (next.month > 12.0f) {
      next.month = 1.0f;
      next.year += 1.0f;
    }
  }
  return next;
}

}  // namespace biorhythmus
