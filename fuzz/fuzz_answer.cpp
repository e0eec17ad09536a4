// Typed answers: the first byte chooses how many numbers are asked for, the rest is the
// answer.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "runtime/answers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int count = data[0] % 8 + 1;
  const std::string_view answer(reinterpret_cast<const char*>(data + 1), size - 1);
  if (const auto values = runtime::parse_numeric_answer(answer, count)) {
    if (static_cast<int>(values->size()) != count) std::abort();
    for (double v : *values)
      if (!std::isfinite(v)) std::abort();
  }
  if (runtime::parse_text_answer(answer).size() > answer.size()) std::abort();
  return 0;
}
