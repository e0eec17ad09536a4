#pragma once
// The programs' arithmetic in single precision. A result beyond the single range is an
// overflow: it becomes the largest number of its sign, and the overflow is kept until the
// runtime has said "Überlauf" for it. A result that is no number at all is an error.

namespace runtime {

class Single {
 public:
  // `value` computed in double precision from single-precision operands.
  float operator()(double value);
  // Whether an overflow happened since the last call.
  bool take_overflow();

 private:
  bool overflow_ = false;
};

}  // namespace runtime
