#include "calculators/autokosten/costs.h"

#include <cmath>

namespace autokosten {

float present_value(float residual_value, float years) {
  return residual_value / std::pow(discount_factor, years);
}

float distance_in_km(float answer) {
  return answer < distance_in_thousands_below ? answer * 1000.0f : answer;
}

Costs compute(const Inputs& in) {
  Costs c;
  c.capital = std::floor((in.price + in.residual_value) * 0.5f);
  c.interest = std::floor(c.capital * in.interest_rate / 100.0f);
  c.depreciation = std::floor((in.price - in.residual_value) / in.years_of_use);
  c.fixed =
      c.interest + c.depreciation + in.vehicle_tax + in.liability + in.comprehensive + in.garage;
  c.fuel = in.consumption * in.fuel_price / 100.0f;
  c.lubricants = c.fuel * 0.224f;
  c.tyres = in.tyre_price / (in.tyre_life * 10.0f);
  c.upkeep = in.upkeep * 100.0f / in.distance;
  c.variable = c.fuel + c.lubricants + c.tyres + c.upkeep;
  c.total_per_km = c.fixed * 100.0f / in.distance + c.variable;
  c.total_per_year = std::floor(c.total_per_km * in.distance / 100.0f);
  return c;
}

float per_km_in_dm(float pfennig) {
  return std::floor(pfennig * 10.0f + 0.5f) / 1000.0f;
}

}  // namespace autokosten
