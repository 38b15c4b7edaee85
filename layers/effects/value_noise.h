#pragma once
// One-dimensional value noise: a pseudo-random value in (−1, 1] at every
// integer, eased between neighbours with a cosine. The light's flicker and
// the move's jitter come from it.

#include <cstdint>

namespace tl {

// The value at integer k, in (−1, 1]; 32-bit arithmetic that wraps.
float NoiseHash(std::int32_t k);
// The noise at x: the hashes of the integers either side of x (truncated
// toward zero) mixed by (1 − cos(πf)) ÷ 2, f being x's distance past the
// first. Beyond the 32-bit integers x wraps around them; NaN gives h(0).
float Noise(float x);
// Σ for j = 0 … terms − 1 of persistence^j × Noise(2^j × x ÷ period).
float NoiseSum(float x, float period, float persistence, int terms);

}  // namespace tl
