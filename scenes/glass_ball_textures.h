#pragma once
// The three textures the glass ball makes on the CPU: the bump map that bends
// the scene seen through the ball, the mask that lays the backdrop over the
// corners outside the ball's circle, and the vertical backdrop gradient.

#include <cstdint>
#include <vector>

namespace tl {

inline constexpr int kBallBumpSize = 256;
inline constexpr int kBallMaskSize = 1024;
inline constexpr int kBallGradientSize = 256;

// 256 × 256 texels of two signed 16-bit components (du, then dv): the slopes
// of a hemisphere of radius 128 centred on the map, as atan of the height
// step to the next column (du) and row (dv), scaled so that ±π/2 is ±25,600.
std::vector<std::int16_t> BallBumpMap();

// 1024 × 1024 alpha bytes: 255 outside a circle of radius 508 about the
// centre, 0 inside.
std::vector<std::uint8_t> BallMask();

// 256 × 256 texels in A8R8G8B8 (one 32-bit value each, alpha 0), row 0 the
// top colour and row 255 the bottom one, each channel truncated. Colours are
// stored values, 0x00BBGGRR.
std::vector<std::uint32_t> BallGradient(std::uint32_t topColor, std::uint32_t bottomColor);

}  // namespace tl
