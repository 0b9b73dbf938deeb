// Reals to whole numbers at the services' boundary: halves to even, then the
// 16-bit range.
#include <cmath>
#include <limits>

#include "platform/host.h"
#include "platform/screen.h"

std::int32_t to_int(double value) {
  // The default rounding mode rounds halves to even.
  const double rounded = std::rint(value);
  if (!(rounded >= std::numeric_limits<std::int32_t>::min() &&
        rounded <= std::numeric_limits<std::int32_t>::max()))
    platform::stop("Overflow");
  return static_cast<std::int32_t>(rounded);
}

namespace {

int checked_16_bit(std::int64_t value) {
  if (value < -32768 || value > 32767) platform::stop("Overflow");
  return static_cast<int>(value);
}

}  // namespace

Whole::Whole(int value) : value_(checked_16_bit(value)) {}
Whole::Whole(float value) : value_(checked_16_bit(to_int(value))) {}
Whole::Whole(double value) : value_(checked_16_bit(to_int(value))) {}
