#include "tools/assetgen/test_card.h"

#include "tools/assetgen/paint.h"

namespace tl::assetgen {
namespace {

// Flat colours only, so that a scaled copy keeps them exactly away from edges.
constexpr float kWidth = 600, kHeight = 400, kSide = 200;

Rgba TestCard(float u, float v) {
  const float x = u * kWidth, y = v * kHeight;
  const float left = (kWidth - kSide) / 2, top = (kHeight - kSide) / 2;
  if (x < left || x >= left + kSide || y < top || y >= top + kSide) return {16 / 255.0f, 32 / 255.0f, 64 / 255.0f};
  const bool right = x >= left + kSide / 2, lower = y >= top + kSide / 2;
  if (!right && !lower) return {1, 0.875f, 0.25f};
  if (right && !lower) return {0.25f, 1, 0.5f};
  if (!right) return {1, 0.25f, 0.125f};
  return {0.125f, 0.625f, 1};
}

}  // namespace

DecodedImage DrawTestCard() {
  return Draw(static_cast<std::uint32_t>(kWidth), static_cast<std::uint32_t>(kHeight), false, TestCard);
}

}  // namespace tl::assetgen
