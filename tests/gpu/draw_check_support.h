#pragma once
// What the draw-sequence and device-contract tests share: pixel expectations
// worked out from formulas, blending and filtering arithmetic, coordinate
// ramps, buffers filled from vectors and the 2D scenes' screen view.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "tests/gpu/gpu_test_support.h"

namespace tl::gpu::test {

Rgba Mul(Rgba a, Rgba b);

// One blended write of `source` over `destination` with source factor SRCALPHA
// and destination factor INVSRCALPHA (or ONE), stored in 8 bits as the target
// stores it.
Rgba BlendOver(Rgba source, Rgba destination, bool destinationOne = false);

std::uint32_t Byte(float value);

// Mirror addressing: [0, 1] forwards, [1, 2] backwards, and so on.
float Mirror(float s);

// A 64 × 64 ramp: texel (i, j) is red step·i, green step·j.
std::vector<Argb> RampTexels(std::uint32_t step, std::uint32_t blue, std::uint32_t alpha);
// What the ramp reads at coordinate s (in [0, 1]) with linear filtering:
// between texel centres the value runs straight; the outer half texels read
// the edge texel.
float RampAt(float s, float step);

// A pixel's expected colour and how far each channel may be off.
struct PixelWant {
  Argb color;
  int tolerance;
};

// Compares every pixel for which `expected` gives a PixelWant; returns how many it compared.
template <class Rule>
int ExpectPixelsWithin(const Picture& picture, Rule expected) {
  int checked = 0, wrong = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const std::optional<PixelWant> want = expected(x, y);
      if (!want) continue;
      ++checked;
      if (!Near(picture.At(x, y), want->color, want->tolerance) && ++wrong <= 5)
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << Hex(picture.At(x, y)) << ", expected "
                      << Hex(want->color);
    }
  EXPECT_EQ(wrong, 0) << "wrong pixels of " << checked << " compared";
  return checked;
}

// Compares every pixel for which `expected` gives a colour, all within `tolerance`.
template <class Rule>
int ExpectPixels(const Picture& picture, Rule expected, int tolerance) {
  return ExpectPixelsWithin(picture, [&](int x, int y) -> std::optional<PixelWant> {
    const std::optional<Argb> color = expected(x, y);
    if (!color) return std::nullopt;
    return PixelWant{*color, tolerance};
  });
}

void NextFrame(Device& device);

// The screen view of the 2D scenes: the eye one unit in front, one unit per
// pixel, y down.
void UseScreenView(Device& device, int width, int height);

template <class T>
std::shared_ptr<VertexBuffer> MakeVertexBuffer(Device& device, const std::vector<T>& vertices, Usage usage) {
  auto buffer = device.CreateVertexBuffer(vertices.size() * sizeof(T), usage);
  if (!buffer) return nullptr;
  std::span<std::byte> bytes = buffer->Lock();
  std::memcpy(bytes.data(), vertices.data(), bytes.size());
  buffer->Unlock();
  return buffer;
}

// An index buffer of `bytes` bytes that starts with `indices`, zero after them.
std::shared_ptr<IndexBuffer> MakeIndexBuffer(Device& device, const std::vector<std::uint16_t>& indices,
                                             std::size_t bytes);

}  // namespace tl::gpu::test
