#pragma once
// The answers typed to the input services, taken apart without touching the PC.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {

// `count` numbers separated by commas. An empty answer (blanks only) gives zeros; an empty
// field gives 0. nullopt when a field is no number or the count of fields differs.
std::optional<std::vector<double>> parse_numeric_answer(std::string_view answer, int count);

// A text answer: leading and trailing blanks removed, or the text between quotes.
std::string parse_text_answer(std::string_view answer);

}  // namespace runtime
