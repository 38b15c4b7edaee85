#include "layers/effects/value_noise.h"

#include <cmath>

#include "platform/math/matrix.h"

namespace tl {

float NoiseHash(std::int32_t k) {
  // Unsigned, so that the products wrap instead of overflowing.
  const auto n = static_cast<std::uint32_t>(k);
  const std::uint32_t m = n ^ (n << 13);
  const std::uint32_t mixed = (m * (m * m * 15731u + 789221u) - 771171059u) & 0x7FFFFFFFu;
  return 1.0f - static_cast<float>(mixed) / 1073741824.0f;
}

namespace {

// trunc(x) as a 32-bit integer, wrapping past that range (where a float has
// no fraction left anyway); 0 for NaN and the infinities.
std::int32_t WrappedInteger(float whole) {
  if (!std::isfinite(whole)) return 0;
  constexpr double kTwo32 = 4294967296.0;
  const double wrapped = std::fmod(static_cast<double>(whole), kTwo32);
  const auto bits = static_cast<std::uint32_t>(static_cast<std::int64_t>(wrapped));
  return static_cast<std::int32_t>(bits);
}

}  // namespace

float Noise(float x) {
  const float whole = std::trunc(x);
  const std::int32_t i = WrappedInteger(whole);
  const float f = std::isfinite(x) ? x - whole : 0.0f;
  const float w = (1.0f - std::cos(f * kPi)) * 0.5f;
  const std::int32_t next = static_cast<std::int32_t>(static_cast<std::uint32_t>(i) + 1u);
  return NoiseHash(i) * (1.0f - w) + NoiseHash(next) * w;
}

float NoiseSum(float x, float period, float persistence, int terms) {
  float sum = 0.0f;
  float weight = 1.0f;
  float octave = 1.0f;
  for (int j = 0; j < terms; ++j) {
    sum += weight * Noise(octave * x / period);
    weight *= persistence;
    octave *= 2.0f;
  }
  return sum;
}

}  // namespace tl
