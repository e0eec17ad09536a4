// The chart's calendar: day numbers and weekdays, valid dates, stepping on, the end of the
// period and the cycle columns.

#include "calculators/biorhythmus/calendar.h"

#include <gtest/gtest.h>

#include <limits>
#include <string_view>

namespace {

using biorhythmus::Date;

std::string_view weekday_of(const Date& d) {
  return biorhythmus::long_weekday[static_cast<std::size_t>(
      biorhythmus::weekday_index(biorhythmus::day_number(d)))];
}

TEST(BiorhythmusCalendar, FirstOfJanuary1985IsATuesday) {
  // 365 * 185 - 1 + 46, nothing added for 1 January of a year not divisible by 4.
  EXPECT_FLOAT_EQ(biorhythmus::day_number({1, 1, 1985}), 67570.0f);
  EXPECT_EQ(weekday_of({1, 1, 1985}), "DIENSTAG");
}

TEST(BiorhythmusCalendar, WeekdaysOfKnownDates) {
  const struct {
    Date date;
    std::string_view weekday;
  } cases[] = {
      {{29, 2, 1960}, "MONTAG"},   {{1, 1, 1960}, "FREITAG"},    {{30, 12, 1985}, "MONTAG"},
      {{3, 10, 1990}, "MITTWOCH"}, {{1, 3, 2000}, "MITTWOCH"},   {{24, 12, 2023}, "SONNTAG"},
      {{31, 12, 1899}, "SONNTAG"}, {{1, 3, 1900}, "DONNERSTAG"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(weekday_of(c.date), c.weekday)
        << c.date.day << "." << c.date.month << "." << c.date.year;
}

TEST(BiorhythmusCalendar, DayNumbersKeepTheirOwnReckoningAroundYear2000) {
  // January and February of a year divisible by 400 are counted one day short, so the
  // day after New Year's Eve 1999 gets the same number and March is three days after 28
  // February.
  EXPECT_FLOAT_EQ(biorhythmus::day_number({1, 1, 2000}), biorhythmus::day_number({31, 12, 1999}));
  EXPECT_FLOAT_EQ(biorhythmus::day_number({1, 3, 2000}) - biorhythmus::day_number({28, 2, 2000}),
                  3.0f);
}

TEST(BiorhythmusCalendar, OnlyCalendarDatesAreTaken) {
  const struct {
    Date date;
    bool valid;
  } cases[] = {
      {{1, 1, 1985}, true},     {{31, 12, 1985}, true},    {{29, 2, 1984}, true},
      {{29, 2, 2000}, true},    {{29, 2, 1985}, false},    {{29, 2, 1900}, false},
      {{31, 4, 1960}, false},   {{0, 3, 1960}, false},     {{1, 13, 1960}, false},
      {{1, 0, 1960}, false},    {{32, 1, 1960}, false},    {{1.5f, 1, 1960}, false},
      {{1, 2.5f, 1960}, false}, {{-1, 1, 1960}, false},    {{1, 1, 1960.5f}, false},
      {{1, 1, 16777215}, true}, {{1, 1, 16777216}, false}, {{1, 1, -3.4e38f}, false},
      {{1, 1, 3.4e38f}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(biorhythmus::is_calendar_date(c.date), c.valid)
        << c.date.day << "." << c.date.month << "." << c.date.year;
}

TEST(BiorhythmusCalendar, AnyDayNumberGivesAWeekdayOfTheTable) {
  for (float n :
       {3.4e38f, -3.4e38f, 1e20f, -1e20f, 16777217.0f * 365.0f,
        std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    const int w = biorhythmus::weekday_index(n);
    EXPECT_GE(w, 0) << n;
    EXPECT_LE(w, 6) << n;
  }
}

TEST(BiorhythmusCalendar, YearsBelowHundredAreOfThe1900s) {
  EXPECT_FLOAT_EQ(biorhythmus::full_year(85), 1985.0f);
  EXPECT_FLOAT_EQ(biorhythmus::full_year(0), 1900.0f);
  EXPECT_FLOAT_EQ(biorhythmus::full_year(1985), 1985.0f);
}

TEST(BiorhythmusCalendar, MonthNamesFallBackToDecember) {
  EXPECT_EQ(biorhythmus::long_month(3), "MÄRZ");
  EXPECT_EQ(biorhythmus::short_month(3), "MRZ");
  EXPECT_EQ(biorhythmus::long_month(12), "DEZEMBER");
  EXPECT_EQ(biorhythmus::long_month(0), "DEZEMBER");
  EXPECT_EQ(biorhythmus::short_month(13), "DEZ");
}

bool same(const Date& a, const Date& b) {
  return a.day == b.day && a.month == b.month && a.year == b.year;
}

TEST(BiorhythmusCalendar, NextDayRollsMonthsAndYears) {
  const struct {
    Date from;
    Date to;
  } cases[] = {
      {{28, 2, 1984}, {29, 2, 1984}}, {{29, 2, 1984}, {1, 3, 1984}},  {{28, 2, 1985}, {1, 3, 1985}},
      {{30, 4, 1985}, {1, 5, 1985}},  {{31, 12, 1985}, {1, 1, 1986}}, {{5, 6, 1985}, {6, 6, 1985}},
  };
  for (const auto& c : cases) EXPECT_TRUE(same(biorhythmus::next_day(c.from), c.to)) << c.from.day;
}

TEST(BiorhythmusCalendar, EndDateIsTheLastChartedDay) {
  const struct {
    Date start;
    float days;
    Date end;
  } cases[] = {
      {{1, 1, 1985}, 1, {1, 1, 1985}},   {{1, 1, 1985}, 31, {31, 1, 1985}},
      {{1, 1, 1985}, 32, {1, 2, 1985}},  {{28, 2, 1984}, 5, {3, 3, 1984}},
      {{28, 2, 1985}, 5, {4, 3, 1985}},  {{30, 12, 1985}, 2, {31, 12, 1985}},
      {{30, 12, 1985}, 4, {2, 1, 1986}}, {{1, 1, 1985}, 365, {31, 12, 1985}},
      {{1, 1, 1985}, 366, {1, 1, 1986}}, {{15, 11, 1985}, 100, {22, 2, 1986}},
  };
  for (const auto& c : cases) {
    const Date e = biorhythmus::end_date(c.start, c.days);
    EXPECT_TRUE(same(e, c.end)) << c.start.day << "." << c.start.month << " + " << c.days << ": "
                                << e.day << "." << e.month << "." << e.year;
  }
}

TEST(BiorhythmusCalendar, EndDateOfAnEnormousPeriodStillReturns) {
  const Date e = biorhythmus::end_date({1, 1, 1985}, 1e30f);
  EXPECT_GE(e.month, 1.0f);
  EXPECT_LE(e.month, 12.0f);
}

TEST(BiorhythmusCalendar, CyclesStartOnTheMiddleLineAndStayInTheChart) {
  for (float p : {23.0f, 28.0f, 33.0f}) {
    EXPECT_EQ(biorhythmus::cycle_column(0, p), 49);
    for (float t = 0; t < 200; ++t) {
      const int c = biorhythmus::cycle_column(t, p);
      EXPECT_GE(c, 24);
      EXPECT_LE(c, 74);
    }
  }
  // A quarter of the physical cycle: near the top of the sine.
  EXPECT_EQ(biorhythmus::cycle_column(6, 23.0f), 74);
  EXPECT_EQ(biorhythmus::cycle_column(1, 23.0f), 56);
  EXPECT_EQ(biorhythmus::cycle_column(8765, 23.0f), 62);
}

}  // namespace
