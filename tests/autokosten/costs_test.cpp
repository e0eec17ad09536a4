// The report's arithmetic: the discounted residual value, the distance rule, the derived
// costs and the scaling of Pfennig per km to DM per km.

#include "calculators/autokosten/costs.h"

#include <gtest/gtest.h>

namespace {

TEST(AutokostenCosts, ResidualValueIsDiscountedByThreeAndAHalfPercentAYear) {
  EXPECT_NEAR(autokosten::present_value(10000.0f, 5.0f), 8419.73f, 0.01f);
  EXPECT_FLOAT_EQ(autokosten::present_value(10000.0f, 0.0f), 10000.0f);
  EXPECT_FLOAT_EQ(autokosten::present_value(0.0f, 8.0f), 0.0f);
}

TEST(AutokostenCosts, DistanceBelow600IsThousandsOfKm) {
  const struct {
    float answer;
    float km;
  } cases[] = {{15, 15000}, {599, 599000}, {600, 600}, {12000, 12000}, {0.5f, 500}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(autokosten::distance_in_km(c.answer), c.km);
}

TEST(AutokostenCosts, PerKmValuesTurnIntoDmRoundedToATenthPfennig) {
  EXPECT_FLOAT_EQ(autokosten::per_km_in_dm(13.0f), 0.13f);
  EXPECT_FLOAT_EQ(autokosten::per_km_in_dm(2.912f), 0.029f);
  EXPECT_FLOAT_EQ(autokosten::per_km_in_dm(2.95f), 0.030f);
  EXPECT_FLOAT_EQ(autokosten::per_km_in_dm(0.04f), 0.0f);
}

TEST(AutokostenCosts, DerivedCostsOfAWholeCar) {
  autokosten::Inputs in;
  in.price = 20000;
  in.tyre_price = 600;
  in.tyre_life = 40;
  in.consumption = 10;
  in.fuel_price = 130;
  in.years_of_use = 5;
  in.residual_value = autokosten::present_value(10000, 5);
  in.interest_rate = 7;
  in.vehicle_tax = 300;
  in.liability = 900;
  in.comprehensive = 600;
  in.garage = 480;
  in.distance = 15000;
  in.upkeep = 1200;
  const autokosten::Costs c = autokosten::compute(in);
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

}  // namespace
