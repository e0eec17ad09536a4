#pragma once
// The cost arithmetic of the report, in single precision: what the user enters and what is
// derived from it. A result beyond the single range is an overflow kept by `fit`.

#include "runtime/single.h"

namespace autokosten {

inline constexpr float discount_factor = 1.035f;
inline constexpr float longest_tyre_life = 5000.0f;  // thousands of km
inline constexpr float lowest_fuel_price = 50.0f;    // Pfennig a litre
inline constexpr float distance_in_thousands_below = 600.0f;

struct Inputs {
  float price = 0.0f;           // DM
  float tyre_price = 0.0f;      // DM a set
  float tyre_life = 0.0f;       // thousands of km
  float consumption = 0.0f;     // litres per 100 km
  float fuel_price = 0.0f;      // Pf a litre
  float years_of_use = 0.0f;    // years
  float residual_value = 0.0f;  // DM, already discounted to its present value
  float interest_rate = 0.0f;   // percent
  float vehicle_tax = 0.0f;     // DM a year
  float liability = 0.0f;       // DM a year
  float comprehensive = 0.0f;   // DM a year
  float garage = 0.0f;          // DM a year
  float distance = 0.0f;        // km a year
  float upkeep = 0.0f;          // DM a year
};

struct Costs {
  float capital = 0.0f;         // K, DM
  float interest = 0.0f;        // Z, DM a year
  float depreciation = 0.0f;    // A, DM a year
  float fixed = 0.0f;           // S, DM a year
  float fuel = 0.0f;            // f, Pf a km
  float lubricants = 0.0f;      // l, Pf a km
  float tyres = 0.0f;           // r, Pf a km
  float upkeep = 0.0f;          // u, Pf a km
  float variable = 0.0f;        // v, Pf a km
  float total_per_km = 0.0f;    // g, Pf a km
  float total_per_year = 0.0f;  // G, DM a year
};

// The residual value after `years` of use, discounted to today at 3.5 % a year.
float present_value(float residual_value, float years, runtime::Single& fit);

// An answer below 600 is thousands of km, 600 and more is km.
float distance_in_km(float answer, runtime::Single& fit);

// Needs years of use, tyre life and distance other than 0.
Costs compute(const Inputs& in, runtime::Single& fit);

// Pf a km to DM a km, rounded to a tenth of a Pfennig.
float per_km_in_dm(float pfennig, runtime::Single& fit);

}  // namespace autokosten
