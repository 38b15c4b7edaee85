// The lake's ripples for the demo: a two-channel signed bump map (V8U8) of
// the slopes of a tiling wave field. The lake stretches the map over its
// whole width and its much smaller height, so most crests run across the
// map (along u) and come out as long low ripples on the water.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/assetgen/demo_pictures.h"

namespace tl::assetgen {

namespace {

constexpr std::uint32_t kSide = 256;
constexpr float kTwoPi = 6.2831853f;

// Whole wave numbers along u and v, so the field tiles.
struct Wave {
  int ku, kv;
  float amplitude, phase;
};
constexpr std::array kWaves{Wave{0, 7, 1.0f, 0.0f},   Wave{2, 11, 0.7f, 1.3f},   Wave{-3, 13, 0.5f, 2.1f},
                            Wave{4, 17, 0.35f, 0.4f}, Wave{-2, 19, 0.25f, 4.0f}, Wave{5, 4, 0.4f, 5.2f},
                            Wave{-6, 9, 0.3f, 2.7f}};
// The steepest slope maps to this, short of the format's 127.
constexpr float kLargest = 120.0f;

}  // namespace

DecodedImage DrawDemoLakeRipples() {
  DecodedImage image;
  image.fileType = ImageFileType::Dds;
  image.format = PixelFormat::V8U8;
  image.width = image.height = kSide;
  image.pitch = kSide * 2;
  image.frames.resize(1);
  std::vector<std::uint8_t>& texels = image.frames[0].pixels;
  texels.reserve(std::size_t{kSide} * kSide * 2);
  std::vector<float> slopes;
  slopes.reserve(std::size_t{kSide} * kSide * 2);
  float steepest = 0;
  for (std::uint32_t y = 0; y < kSide; ++y) {
    for (std::uint32_t x = 0; x < kSide; ++x) {
      const float u = static_cast<float>(x) / kSide, v = static_cast<float>(y) / kSide;
      float du = 0, dv = 0;
      for (const Wave& wave : kWaves) {
        const float ku = static_cast<float>(wave.ku), kv = static_cast<float>(wave.kv);
        const float slope = wave.amplitude * std::cos(kTwoPi * (ku * u + kv * v) + wave.phase);
        du += slope * ku;
        dv += slope * kv;
      }
      slopes.push_back(du);
      slopes.push_back(dv);
      steepest = std::max({steepest, std::abs(du), std::abs(dv)});
    }
  }
  for (const float slope : slopes) {
    texels.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(std::lround(kLargest * slope / steepest))));
  }
  return image;
}

}  // namespace tl::assetgen
