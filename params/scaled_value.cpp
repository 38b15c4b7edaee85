#include <cmath>

#include "params/scaled_param.h"

namespace tl {

namespace {
// 2^31: from here on a float is a whole multiple of 2^8 (its spacing is 2^8 or more).
constexpr float kInt32Limit = 2147483648.0f;
}  // namespace

// This file is compiled without floating-point contraction (see CMakeLists.txt):
// a fused multiply-add would round once instead of twice and change results such
// as 2.55 × 100, which must give exactly 255.
float ScaledFloat(std::uint32_t value, float scale, float offset) {
  const float asFloat = static_cast<float>(value);
  const float scaled = asFloat * scale;
  return scaled + offset;
}

std::uint8_t ScaledByte(std::uint32_t value, float scale, float offset) {
  const float result = ScaledFloat(value, scale, offset);
  if (!(std::fabs(result) < kInt32Limit)) return 0;      // also NaN
  const auto whole = static_cast<std::int32_t>(result);  // truncates toward zero
  return static_cast<std::uint8_t>(static_cast<std::uint32_t>(whole) & 0xFFu);
}

}  // namespace tl
