#pragma once
// The questionnaire's figures apart from the dialogue: the base table of life expectancy by
// age and sex, and the deductions that come in steps.

#include <array>
#include <string_view>

namespace lebenserwartung {

// Years of life expected: entries 0-50 men aged 20-70, entries 51-101 women aged 20-70.
inline constexpr std::array<float, 102> base_table{
    // men, 20-29, 30-39, 40-49, 50-59, 60-69, 70
    69.9f,
    70.0f,
    70.1f,
    70.2f,
    70.3f,
    70.4f,
    70.5f,
    70.6f,
    70.7f,
    70.8f,  //
    70.9f,
    70.9f,
    71.0f,
    71.1f,
    71.2f,
    71.3f,
    71.4f,
    71.5f,
    71.6f,
    71.7f,  //
    71.8f,
    71.9f,
    72.0f,
    72.2f,
    72.3f,
    72.5f,
    72.6f,
    72.8f,
    73.0f,
    73.2f,  //
    73.4f,
    73.6f,
    73.8f,
    74.1f,
    74.3f,
    74.6f,
    74.9f,
    75.2f,
    75.5f,
    75.8f,  //
    76.2f,
    76.5f,
    76.9f,
    77.3f,
    77.7f,
    78.1f,
    78.6f,
    79.0f,
    79.5f,
    79.9f,  //
    80.4f,
    // women, 20-29, 30-39, 40-49, 50-59, 60-69, 70
    77.0f,
    77.0f,
    77.1f,
    77.1f,
    77.2f,
    77.2f,
    77.3f,
    77.3f,
    77.4f,
    77.4f,  //
    77.5f,
    77.5f,
    77.5f,
    77.6f,
    77.6f,
    77.7f,
    77.8f,
    77.8f,
    77.9f,
    78.0f,  //
    78.0f,
    78.1f,
    78.2f,
    78.3f,
    78.4f,
    78.5f,
    78.6f,
    78.7f,
    78.9f,
    79.0f,  //
    79.1f,
    79.3f,
    79.4f,
    79.6f,
    79.7f,
    79.9f,
    80.1f,
    80.3f,
    80.5f,
    80.7f,  //
    80.9f,
    81.2f,
    81.4f,
    81.6f,
    81.9f,
    82.2f,
    82.4f,
    82.7f,
    83.0f,
    83.3f,  //
    83.6f,
};
inline constexpr float youngest_age = 20.0f;
inline constexpr int women_offset = 51;
inline constexpr int oldest_entry = 50;  // age 70

// Only an answer starting with "W" or "w" means a woman; an empty answer means a man.
bool is_woman(std::string_view answer);

// The table entry for an age of at least 20: (age - 20) rounded to the nearest whole
// number, plus 51 for a woman. Older than 70 uses the age-70 entry of the same sex.
int base_entry(float age, bool woman);

// Overweight w: 0 for none, else w / 10.
float overweight_deduction(float overweight);

// The staircase of packs a day; 3 to under 4 packs get a step of their own between the
// 2-to-3 step and the 4-and-more step.
float cigarette_deduction(float packs);

}  // namespace lebenserwartung
