#pragma once
// The lean of a swaying sprite (grass blades, flowers): a sprite standing at
// d degrees from the horizontal has its height axis (k, 1, 0) with
// k = 1 ÷ tan((180 − d) × 2π ÷ 360), which keeps its vertical extent and
// shifts its top by k pixels for every pixel up.
//
// d = sin(phase) × amplitude + 90, in double with π as the float π widened.
// The amplitude comes from the archive: a lean of 90° or more would make k
// unbounded (a blade lying flat, with its centre thrown off to infinity), so
// the lean stops kMaxLeanDegrees from the horizontal, and a NaN amplitude
// stands the sprite upright.

#include <algorithm>
#include <cmath>

#include "platform/math/matrix.h"

namespace tl {

inline constexpr double kSwayPi = static_cast<double>(kPi);  // 3.1415927410125732
inline constexpr double kMaxLeanDegrees = 89.0;

inline double SwaySlant(double phase, float amplitude) {
  double degrees = std::sin(phase) * static_cast<double>(amplitude) + 90.0;
  if (std::isnan(degrees)) degrees = 90.0;
  degrees = std::clamp(degrees, 90.0 - kMaxLeanDegrees, 90.0 + kMaxLeanDegrees);
  return 1.0 / std::tan((180.0 - degrees) * 2.0 * kSwayPi / 360.0);
}

}  // namespace tl
