#include "platform/image/resample.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tl {

namespace {

struct Tap {
  std::uint32_t source = 0;
  float weight = 0;
};

// For each output index along one axis, its source indices and weights
// (summing to 1).
struct AxisTaps {
  std::vector<std::uint32_t> first;  // index into taps, one more than outputs
  std::vector<Tap> taps;
};

AxisTaps TapsFor(std::uint32_t sourceSize, std::uint32_t outSize) {
  AxisTaps axis;
  axis.first.reserve(std::size_t{outSize} + 1);
  const double ratio = static_cast<double>(sourceSize) / outSize;
  const double radius = std::max(1.0, ratio);
  const auto last = static_cast<std::int64_t>(sourceSize) - 1;
  for (std::uint32_t out = 0; out < outSize; ++out) {
    axis.first.push_back(static_cast<std::uint32_t>(axis.taps.size()));
    const double centre = (out + 0.5) * ratio - 0.5;
    const auto from = static_cast<std::int64_t>(std::ceil(centre - radius));
    const auto to = static_cast<std::int64_t>(std::floor(centre + radius));
    const std::size_t begin = axis.taps.size();
    double total = 0;
    for (std::int64_t s = from; s <= to; ++s) {
      const double weight = 1.0 - std::abs(static_cast<double>(s) - centre) / radius;
      if (weight <= 0) continue;
      axis.taps.push_back(
          {static_cast<std::uint32_t>(std::clamp<std::int64_t>(s, 0, last)), static_cast<float>(weight)});
      total += weight;
    }
    for (std::size_t i = begin; i < axis.taps.size(); ++i) {
      axis.taps[i].weight = static_cast<float>(axis.taps[i].weight / total);
    }
  }
  axis.first.push_back(static_cast<std::uint32_t>(axis.taps.size()));
  return axis;
}

std::uint32_t Channel(std::uint32_t pixel, std::size_t channel) { return (pixel >> (8 * channel)) & 0xFF; }

}  // namespace

std::vector<std::uint32_t> ResampleTriangle(std::span<const std::uint32_t> pixels, std::uint32_t width,
                                            std::uint32_t height, std::uint32_t outWidth, std::uint32_t outHeight) {
  if (width == 0 || height == 0 || outWidth == 0 || outHeight == 0 || pixels.size() < std::size_t{width} * height) {
    return {};
  }
  const AxisTaps columns = TapsFor(width, outWidth);
  const AxisTaps rows = TapsFor(height, outHeight);
  std::vector<std::uint32_t> out(std::size_t{outWidth} * outHeight);
  // One source-wide row of the vertical pass, four channels a pixel.
  std::vector<float> mixed(std::size_t{width} * 4);
  for (std::uint32_t y = 0; y < outHeight; ++y) {
    std::fill(mixed.begin(), mixed.end(), 0.0f);
    for (std::uint32_t t = rows.first[y]; t < rows.first[y + 1]; ++t) {
      const Tap& tap = rows.taps[t];
      const std::uint32_t* row = pixels.data() + std::size_t{tap.source} * width;
      for (std::uint32_t x = 0; x < width; ++x) {
        for (std::size_t c = 0; c < 4; ++c)
          mixed[std::size_t{x} * 4 + c] += tap.weight * static_cast<float>(Channel(row[x], c));
      }
    }
    for (std::uint32_t x = 0; x < outWidth; ++x) {
      std::array<float, 4> sum{};
      for (std::uint32_t t = columns.first[x]; t < columns.first[x + 1]; ++t) {
        const Tap& tap = columns.taps[t];
        for (std::size_t c = 0; c < 4; ++c) sum[c] += tap.weight * mixed[std::size_t{tap.source} * 4 + c];
      }
      std::uint32_t pixel = 0;
      for (std::size_t c = 0; c < 4; ++c) {
        const auto value = static_cast<std::uint32_t>(std::clamp(std::lround(sum[c]), 0L, 255L));
        pixel |= value << (8 * c);
      }
      out[std::size_t{y} * outWidth + x] = pixel;
    }
  }
  return out;
}

}  // namespace tl
