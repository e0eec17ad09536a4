#include "runtime/answers.h"

#include "runtime/format.h"

namespace runtime {

namespace {

std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

}  // namespace

std::optional<std::vector<double>> parse_numeric_answer(std::string_view answer, int count) {
  if (count < 1) return std::nullopt;
  if (trim(answer).empty()) return std::vector<double>(static_cast<std::size_t>(count), 0.0);
  std::vector<double> values;
  std::size_t start = 0;
  for (;;) {
    const auto comma = answer.find(',', start);
    const std::string_view field = trim(answer.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (static_cast<int>(values.size()) == count) return std::nullopt;  // too many
    if (field.empty()) {
      values.push_back(0.0);
    } else if (auto v = parse_number(field)) {
      values.push_back(*v);
    } else {
      return std::nullopt;
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (static_cast<int>(values.size()) != count) return std::nullopt;
  return values;
}

std::string parse_text_answer(std::string_view answer) {
  std::string_view t = trim(answer);
  if (t.size() >= 1 && t.front() == '"') {
    t.remove_prefix(1);
    const auto close = t.find('"');
    if (close != std::string_view::npos) t = t.substr(0, close);
  }
  return std::string(t);
}

}  // namespace runtime
