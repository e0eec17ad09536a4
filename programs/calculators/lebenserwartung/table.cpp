/*
 * Pure lookups: age and sex become an index into the base table, overweight and cigarette packs
 * become deductions.
 */
#include "calculators/lebenserwartung/table.h"

#include <cmath>

namespace lebenserwartung {

bool is_woman(std::string_view answer) {
  if (answer.empty()) return false;
  // Bit 5 cleared turns the lower-case letter into the capital.
  return (static_cast<unsigned char>(answer.front()) & ~0x20u) == 'W';
}

int base_entry(float age, bool woman) {
  // Adding 0.5 before the floor rounds halves up: a woman of 45.5 gets 26, then entry 77.
  const float years = std::floor(age - youngest_age + 0.5f);
  // Capped while still a float, because converting a value beyond int's range is undefined.
  int entry = years > static_cast<float>(oldest_entry) ? oldest_entry : static_cast<int>(years);
  if (entry < 0) entry = 0;
  return woman ? entry + women_offset : entry;
}

float overweight_deduction(float overweight) {
  return overweight == 0.0f ? 0.0f : overweight / 10.0f;
}

float cigarette_deduction(float packs) {
  if (packs == 0.0f) return 0.0f;
  if (packs < 1.0f) return 2.0f;
  if (packs == 1.0f) return 4.0f;
  if (packs < 1.5f) return 5.5f;
  if (packs < 2.0f) return 7.0f;
  if (packs == 2.0f) return 8.0f;
  if (packs < 3.0f) return 10.0f;
  if (packs < 4.0f) return 11.0f;
  return 12.0f;
}

}  // namespace lebenserwartung
