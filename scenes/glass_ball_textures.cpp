/*
 * Builds the CPU texels for the ball's three generated textures: a bump map holding the slopes of
 * a hemisphere centred on the square, an alpha mask that is opaque outside a circle, and a
 * vertical gradient between two stored colours. Each function returns its texels row by row, top
 * row first, in the layout MakeGeneratedTextures passes to CreateTextureFromPixels.
 */
#include "scenes/glass_ball_textures.h"

#include <cmath>

namespace tl {

namespace {

constexpr int kHemisphereRadiusSquared = 128 * 128;
// atan's ±π/2 to ±25,600 of the 16-bit range.
constexpr float kSlopeScale = 16297.466f;
constexpr int kMaskRadiusSquared = 508 * 508;

// The height of a hemisphere of radius 128 over the square's centre, and 0 outside it.
float Height(int x, int y) {
  const int dx = x - kBallBumpSize / 2, dy = y - kBallBumpSize / 2;
  const int d2 = dx * dx + dy * dy;
  return d2 > kHemisphereRadiusSquared ? 0.0f : std::sqrt(static_cast<float>(kHemisphereRadiusSquared - d2));
}

// Truncation rounds toward zero, so small slopes of either sign map alike.
std::int16_t Slope(float step) { return static_cast<std::int16_t>(std::trunc(std::atan(step) * kSlopeScale)); }

int Channel(std::uint32_t color, int shift) { return static_cast<int>((color >> shift) & 0xFF); }

}  // namespace

std::vector<std::int16_t> BallBumpMap() {
  std::vector<std::int16_t> texels;
  texels.reserve(std::size_t{2} * kBallBumpSize * kBallBumpSize);
  for (int y = 0; y < kBallBumpSize; ++y) {
    for (int x = 0; x < kBallBumpSize; ++x) {
      // The last column and row have no neighbour beyond: their step is 0.
      const int right = x + 1 < kBallBumpSize ? x + 1 : x;
      const int below = y + 1 < kBallBumpSize ? y + 1 : y;
      const float h = Height(x, y);
      // Height minus the right neighbour's height: positive where the surface falls away to the
      // right, giving du; the next value gives dv the same way downward.
      texels.push_back(Slope(h - Height(right, y)));
      texels.push_back(Slope(h - Height(x, below)));
    }
  }
  return texels;
}

std::vector<std::uint8_t> BallMask() {
  std::vector<std::uint8_t> alpha;
  alpha.reserve(std::size_t{kBallMaskSize} * kBallMaskSize);
  for (int y = 0; y < kBallMaskSize; ++y) {
    for (int x = 0; x < kBallMaskSize; ++x) {
      const int dx = x - kBallMaskSize / 2, dy = y - kBallMaskSize / 2;
      // A texel is opaque when its squared distance from the centre exceeds 508², and clear
      // inside.
      alpha.push_back(static_cast<std::uint8_t>(dx * dx + dy * dy > kMaskRadiusSquared ? 0xFF : 0x00));
    }
  }
  return alpha;
}

std::vector<std::uint32_t> BallGradient(std::uint32_t topColor, std::uint32_t bottomColor) {
  std::vector<std::uint32_t> texels;
  texels.reserve(std::size_t{kBallGradientSize} * kBallGradientSize);
  for (int row = 0; row < kBallGradientSize; ++row) {
    std::uint32_t argb = 0;  // alpha 0
    // Stored red is the low byte; A8R8G8B8 keeps it at bits 16 to 23.
    constexpr int kStoredShift[3] = {0, 8, 16}, kArgbShift[3] = {16, 8, 0};
    for (int channel = 0; channel < 3; ++channel) {
      const auto top = static_cast<float>(Channel(topColor, kStoredShift[channel]));
      const auto bottom = static_cast<float>(Channel(bottomColor, kStoredShift[channel]));
      // With a top channel of 0 and a bottom of 255, row 128 gives 128 × 255 / 255 = 128, and row
      // 255 gives exactly the bottom value.
      const float value = std::trunc(top + (bottom - top) * static_cast<float>(row) / 255.0f);
      argb |= static_cast<std::uint32_t>(value) << kArgbShift[channel];
    }
    for (int column = 0; column < kBallGradientSize; ++column) texels.push_back(argb);
  }
  return texels;
}

}  // namespace tl
