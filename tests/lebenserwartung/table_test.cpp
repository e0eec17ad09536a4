// The base table lookup and the stepped deductions of the questionnaire.

#include "calculators/lebenserwartung/table.h"

#include <gtest/gtest.h>

namespace {

using lebenserwartung::base_entry;
using lebenserwartung::base_table;

float base(float age, bool woman) {
  return base_table[static_cast<std::size_t>(base_entry(age, woman))];
}

TEST(LebenserwartungTable, AgeIsRoundedToTheNearestEntryOfTheOwnSex) {
  const struct {
    float age;
    bool woman;
    float expected;
  } cases[] = {
      {20.0f, false, 69.9f}, {20.4f, false, 69.9f}, {20.6f, false, 70.0f}, {25.0f, false, 70.4f},
      {25.0f, true, 77.2f},  {20.4f, true, 77.0f},  {20.6f, true, 77.0f},  {22.6f, true, 77.1f},
      {69.0f, false, 79.9f}, {70.0f, false, 80.4f}, {69.0f, true, 83.3f},  {70.0f, true, 83.6f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(base(c.age, c.woman), c.expected) << c.age;
}

TEST(LebenserwartungTable, OlderThanSeventyKeepsTheAgeSeventyEntry) {
  // Men must not slide into the women's entries, women not past the table's end.
  for (float age : {70.4f, 70.6f, 71.0f, 85.0f, 120.0f, 1e30f}) {
    EXPECT_FLOAT_EQ(base(age, false), 80.4f) << age;
    EXPECT_FLOAT_EQ(base(age, true), 83.6f) << age;
  }
}

TEST(LebenserwartungTable, OnlyAWMeansAWoman) {
  EXPECT_TRUE(lebenserwartung::is_woman("W"));
  EXPECT_TRUE(lebenserwartung::is_woman("weiblich"));
  EXPECT_FALSE(lebenserwartung::is_woman(""));
  EXPECT_FALSE(lebenserwartung::is_woman("M"));
  EXPECT_FALSE(lebenserwartung::is_woman("Frau"));
  EXPECT_FALSE(lebenserwartung::is_woman("7"));  // bit 5 cleared gives no W either
}

TEST(LebenserwartungTable, CigaretteStaircaseHasAStepForEveryAmount) {
  const struct {
    float packs;
    float deduction;
  } cases[] = {{0.0f, 0.0f},  {0.5f, 2.0f},  {1.0f, 4.0f},  {1.2f, 5.5f},
               {1.5f, 7.0f},  {1.9f, 7.0f},  {2.0f, 8.0f},  {2.5f, 10.0f},
               {3.0f, 11.0f}, {3.9f, 11.0f}, {4.0f, 12.0f}, {10.0f, 12.0f}};
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(lebenserwartung::cigarette_deduction(c.packs), c.deduction) << c.packs;
}

TEST(LebenserwartungTable, OverweightTakesATenth) {
  EXPECT_FLOAT_EQ(lebenserwartung::overweight_deduction(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(lebenserwartung::overweight_deduction(15.0f), 1.5f);
}

}  // namespace
