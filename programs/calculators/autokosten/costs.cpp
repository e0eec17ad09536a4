/*
 * Derives the yearly and per-kilometre costs of a car from the answers. present_value and
 * distance_in_km prepare two inputs before compute runs, and per_km_in_dm converts its Pfennig
 * results for printing. All of them round through the caller's fit.
 */
#include "calculators/autokosten/costs.h"

#include <cmath>

#include "runtime/single.h"

namespace autokosten {

float present_value(float residual_value, float years, runtime::Single& fit) {
  // Nothing left stays nothing, however the factor grows or shrinks.
  if (residual_value == 0.0f) return 0.0f;
  // 1000 DM after 5 years: 1000 / 1.035^5 gives about 841.97.
  return fit(residual_value / std::pow(double{discount_factor}, years));
}

float distance_in_km(float answer, runtime::Single& fit) {
  // 599 becomes 599000, while 600 stays 600.
  return answer < distance_in_thousands_below ? fit(answer * 1000.0) : answer;
}

// Each operation is rounded to single precision on its own, as the report's arithmetic is
// single precision throughout.
Costs compute(const Inputs& in, runtime::Single& fit) {
  // Widening one operand makes the operation run in double, so fit does the rounding to single.
  const auto add = [&](float a, float b) { return fit(static_cast<double>(a) + b); };
  const auto sub = [&](float a, float b) { return fit(static_cast<double>(a) - b); };
  const auto mul = [&](float a, float b) { return fit(static_cast<double>(a) * b); };
  const auto div = [&](float a, float b) { return fit(static_cast<double>(a) / b); };
  Costs c;
  c.capital = std::floor(mul(add(in.price, in.residual_value), 0.5f));
  c.interest = std::floor(div(mul(c.capital, in.interest_rate), 100.0f));
  c.depreciation = std::floor(div(sub(in.price, in.residual_value), in.years_of_use));
  c.fixed = add(add(add(add(add(c.interest, c.depreciation), in.vehicle_tax), in.liability),
                    in.comprehensive),
                in.garage);
  c.fuel = div(mul(in.consumption, in.fuel_price), 100.0f);
  c.lubricants = mul(c.fuel, 0.224f);
  // DM over thousands of km times 10 gives Pfennig a km: 600 DM and 40 give 600 / 400 = 1.5.
  c.tyres = div(in.tyre_price, mul(in.tyre_life, 10.0f));
  c.upkeep = div(mul(in.upkeep, 100.0f), in.distance);
  c.variable = add(add(add(c.fuel, c.lubricants), c.tyres), c.upkeep);
  // Fixed costs are turned into Pfennig and spread over the year's distance before the variable
  // costs are added.
  c.total_per_km = add(div(mul(c.fixed, 100.0f), in.distance), c.variable);
  c.total_per_year = std::floor(div(mul(c.total_per_km, in.distance), 100.0f));
  return c;
}

float per_km_in_dm(float pfennig, runtime::Single& fit) {
  // Adding 0.5 before floor rounds to the nearest tenth: 12.36 gives 123.6, then 124, then 0.124.
  return fit(std::floor(fit(fit(pfennig * 10.0) + 0.5)) / 1000.0);
}

}  // namespace autokosten
