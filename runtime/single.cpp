#include "runtime/single.h"

#include <cmath>
#include <limits>

#include "runtime/errors.h"

namespace runtime {

float Single::operator()(double value) {
  // 0/0 and the like: there is no largest number of no sign.
  if (std::isnan(value)) throw Error(ErrorCode::value_out_of_range, "arithmetic");
  const auto f = static_cast<float>(value);
  if (std::isfinite(f)) return f;
  overflow_ = true;
  return std::copysign(std::numeric_limits<float>::max(), f);
}

bool Single::take_overflow() {
  const bool happened = overflow_;
  overflow_ = false;
  return happened;
}

}  // namespace runtime
