#pragma once
// The chart's own calendar arithmetic, in single precision: day numbers counted from 1800,
// weekdays, month names, stepping a date on, the end of the charted period and the printer
// column of a cycle.

#include <array>
#include <string_view>

namespace biorhythmus {

inline constexpr std::array<float, 12> days_before_month{0,   31,  59,  90,  120, 151,
                                                         181, 212, 243, 273, 304, 334};
inline constexpr std::array<float, 12> month_length{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// By weekday index w = dayNumber mod 7.
inline constexpr std::array<std::string_view, 7> long_weekday{
    "MITTWOCH", "DONNERSTAG", "FREITAG", "SAMSTAG", "SONNTAG", "MONTAG", "DIENSTAG"};
inline constexpr std::array<std::string_view, 7> short_weekday{"MI", "DO", "FR", "SA",
                                                               "SO", "MO", "DI"};

inline constexpr std::array<std::string_view, 12> long_month_names{
    "JANUAR", "FEBRUAR", "MÄRZ",      "APRIL",   "MAI",      "JUNI",
    "JULI",   "AUGUST",  "SEPTEMBER", "OKTOBER", "NOVEMBER", "DEZEMBER"};
inline constexpr std::array<std::string_view, 12> short_month_names{
    "JAN", "FEB", "MRZ", "APR", "MAI", "JUN", "JUL", "AUG", "SEP", "OKT", "NOV", "DEZ"};

inline constexpr float first_year = 1800.0f;
inline constexpr float century = 1900.0f;  // added to a year below 100

// The three cycles in days.
inline constexpr float physical_period = 23.0f;
inline constexpr float emotional_period = 28.0f;
inline constexpr float mental_period = 33.0f;
inline constexpr int middle_column = 49;

struct Date {
  float day = 1.0f;
  float month = 1.0f;
  float year = 1900.0f;
};

// A year below 100 is a year of the 1900s.
float full_year(float year);

// The names of a month 1-12; any other number gives the December names.
std::string_view long_month(float month);
std::string_view short_month(float month);

// Whether the year is divisible by 4: the chart's test for a 29 February.
bool divisible_by_4(float year);

// From 2^24 on, single precision can no longer tell one year from the next.
inline constexpr float years_told_apart = 16777216.0f;

// A real date of the calendar: whole numbers, month 1-12, day within the month, a year
// below 2^24 in size.
bool is_calendar_date(const Date& date);

// Whole days since 1800 by the chart's own reckoning.
float day_number(const Date& date);
// 0-6, an index into the weekday tables.
int weekday_index(float day_number);

// The printer column (24-74) of a cycle of `period` days on day `days` of life.
int cycle_column(float days, float period);

// The last day of a period of `days` days from `start`, as the heading shows it.
Date end_date(const Date& start, float days);

// The chart's next line: one day on, 29 days in February of a year divisible by 4.
Date next_day(const Date& date);

}  // namespace biorhythmus
