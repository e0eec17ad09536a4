// The report's arithmetic: the discounted residual value, the distance rule, the derived
// costs and the scaling of Pfennig per km to DM per km.

#include "calculators/autokosten/costs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr float single_max = std::numeric_limits<float>::max();

TEST(AutokostenCosts, ResidualValueIsDiscountedByThreeAndAHalfPercentAYear) {
  runtime::Single fit;
  EXPECT_NEAR(autokosten::present_value(10000.0f, 5.0f, fit), 8419.73f, 0.01f);
  EXPECT_FLOAT_EQ(autokosten::present_value(10000.0f, 0.0f, fit), 10000.0f);
  EXPECT_FLOAT_EQ(autokosten::present_value(0.0f, 8.0f, fit), 0.0f);
}

TEST(AutokostenCosts, DistanceBelow600IsThousandsOfKm) {
  const struct {
    float answer;
    float km;
  } cases[] = {{15, 15000}, {599, 599000}, {600, 600}, {12000, 12000}, {0.5f, 500}};
  runtime::Single fit;
  for (const auto& c : cases) EXPECT_FLOAT_EQ(autokosten::distance_in_km(c.answer, fit), c.km);
}

TEST(AutokostenCosts, PerKmValuesTurnIntoDmRoundedToATenthPfennig) {
  runtime::Single fit;
  EXPECT_FLOAT_EQ(autokosten::per_km_in_dm(13.0f, fit), 0.13f);
  EXPECT_FLOAT_EQ(autokosten::per_km_in_dm(2.912f, fit), 0.029f);
  EXPECT_FLOAT_EQ(autokosten::per_km_in_dm(2.95f, fit), 0.030f);
  EXPECT_FLOAT_EQ(autokosten::per_km_in_dm(0.04f, fit), 0.0f);
}

TEST(AutokostenCosts, DerivedCostsOfAWholeCar) {
  autokosten::Inputs in;
  in.price = 20000;
  in.tyre_price = 600;
  in.tyre_life = 40;
  in.consumption = 10;
  in.fuel_price = 130;
  in.years_of_use = 5;
  runtime::Single fit;
  in.residual_value = autokosten::present_value(10000, 5, fit);
  in.interest_rate = 7;
  in.vehicle_tax = 300;
  in.liability = 900;
  in.comprehensive = 600;
  in.garage = 480;
  in.distance = 15000;
  in.upkeep = 1200;
  const autokosten::Costs c = autokosten::compute(in, fit);
  EXPECT_FLOAT_EQ(c.capital, 14209);      // INT((20000 + 8419.73) / 2)
  EXPECT_FLOAT_EQ(c.interest, 994);       // INT(14209 * 7 / 100)
  EXPECT_FLOAT_EQ(c.depreciation, 2316);  // INT((20000 - 8419.73) / 5)
  EXPECT_FLOAT_EQ(c.fixed, 5590);
  EXPECT_FLOAT_EQ(c.fuel, 13);
  EXPECT_NEAR(c.lubricants, 2.912f, 1e-5f);
  EXPECT_FLOAT_EQ(c.tyres, 1.5f);
  EXPECT_FLOAT_EQ(c.upkeep, 8);
  EXPECT_NEAR(c.variable, 25.412f, 1e-4f);
  EXPECT_NEAR(c.total_per_km, 62.6787f, 1e-3f);
  EXPECT_FLOAT_EQ(c.total_per_year, 9401);
}

// Answers at the top of the single range: every result stays a number, the overflowing
// ones at the largest number of their sign, and the overflow is noted.
TEST(AutokostenCosts, HugeAnswersOverflowToTheLargestNumber) {
  runtime::Single fit;
  autokosten::Inputs in;
  in.price = single_max;
  in.residual_value = single_max;
  in.tyre_price = single_max;
  in.tyre_life = 1e-30f;
  in.consumption = single_max;
  in.fuel_price = single_max;
  in.years_of_use = -1e-30f;
  in.interest_rate = -single_max;
  in.vehicle_tax = single_max;
  in.distance = 1e-30f;
  in.upkeep = single_max;
  const autokosten::Costs c = autokosten::compute(in, fit);
  EXPECT_TRUE(fit.take_overflow());
  EXPECT_FALSE(fit.take_overflow());  // told once
  for (float v : {c.capital, c.interest, c.depreciation, c.fixed, c.fuel, c.lubricants, c.tyres,
                  c.upkeep, c.variable, c.total_per_km, c.total_per_year})
    EXPECT_TRUE(std::isfinite(v)) << v;
  EXPECT_EQ(c.capital, single_max / 2);  // the sum overflowed, then was halved
  EXPECT_EQ(c.fuel, single_max / 100);
  EXPECT_EQ(c.tyres, single_max);
  EXPECT_EQ(c.total_per_km, single_max);
  EXPECT_EQ(autokosten::per_km_in_dm(c.total_per_km, fit), single_max / 1000);
  EXPECT_EQ(autokosten::present_value(1, -1e30f, fit), single_max);
  EXPECT_EQ(autokosten::present_value(-1, 1e30f, fit), 0.0f);
}

}  // namespace
