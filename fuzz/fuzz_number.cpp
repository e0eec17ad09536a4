// Text to number and back: val, parse_number, the print form and formatted fields.
// Input: "FORMAT\nNUMBER TEXT" (without a line end the whole input is the number text).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "runtime/format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto nl = input.find('\n');
  const std::string_view format = nl == std::string_view::npos ? "#####.##" : input.substr(0, nl);
  const std::string_view text = nl == std::string_view::npos ? input : input.substr(nl + 1);

  const double v = runtime::val(text);
  if (!std::isfinite(v)) std::abort();
  if (const auto exact = runtime::parse_number(text)) {
    if (*exact != v) std::abort();  // an exact number is also the number the text starts with
  }
  // The print form reads back as the same single to seven digits.
  const auto single = static_cast<double>(static_cast<float>(v));
  const auto back = runtime::parse_number(runtime::str(v));
  if (!back) std::abort();
  if (std::fabs(*back - single) > std::fabs(single) * 1e-6) std::abort();
  if (format.size() <= 64) (void)runtime::format_using(format, v);
  return 0;
}
