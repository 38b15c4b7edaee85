#pragma once
// The C run-time random generator that the particle layers draw from: a linear
// congruential generator whose state starts at 1 and is never seeded by the
// program, so every run of a project draws the same numbers. One generator for the
// whole process; only the rendering thread uses it.

#include <cstdint>

namespace tl {

inline constexpr int kRandMax = 32767;

// The next number, 0 to kRandMax.
int Rand();

// The draws the layers make from the generator:
// r = Rand() ÷ 32767, in [0, 1] with both ends included;
inline float RandUnit() { return static_cast<float>(Rand()) / static_cast<float>(kRandMax); }
// a + r × (b − a), in single precision;
inline float RandRange(float a, float b) { return a + RandUnit() * (b - a); }
// +1 for an even draw, −1 for an odd one;
inline float RandSign() { return Rand() % 2 == 0 ? 1.0f : -1.0f; }
// one chance in two: "yes" for an odd draw.
inline bool RandChance() { return Rand() % 2 != 0; }

// Puts the generator back to `state` (1 is the state at process start).
void ResetRandForTests(std::uint32_t state = 1);

}  // namespace tl
