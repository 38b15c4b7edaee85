#include "tests/gpu/draw_check_support.h"

#include <algorithm>
#include <cmath>

#include "platform/math/matrix.h"

namespace tl::gpu::test {

Rgba Mul(Rgba a, Rgba b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

Rgba BlendOver(Rgba source, Rgba destination, bool destinationOne) {
  const float keep = destinationOne ? 1.0f : 1.0f - source.a;
  return Unpack(Pack({source.r * source.a + destination.r * keep, source.g * source.a + destination.g * keep,
                      source.b * source.a + destination.b * keep, source.a * source.a + destination.a * keep}));
}

std::uint32_t Byte(float value) { return static_cast<std::uint32_t>(std::lround(std::clamp(value, 0.0f, 255.0f))); }

float Mirror(float s) {
  const float period = s - 2 * std::floor(s / 2);
  return period < 1 ? period : 2 - period;
}

std::vector<Argb> RampTexels(std::uint32_t step, std::uint32_t blue, std::uint32_t alpha) {
  std::vector<Argb> texels;
  for (std::uint32_t j = 0; j < 64; ++j)
    for (std::uint32_t i = 0; i < 64; ++i) texels.push_back(MakeArgb(alpha, step * i, step * j, blue));
  return texels;
}

float RampAt(float s, float step) { return step * std::clamp(64 * s - 0.5f, 0.0f, 63.0f); }

void NextFrame(Device& device) {
  ASSERT_TRUE(device.EndScene());
  ASSERT_TRUE(device.Present());
  ASSERT_TRUE(device.BeginScene());
}

void UseScreenView(Device& device, int width, int height) {
  device.SetTransform(TransformType::World, Identity());
  device.SetTransform(TransformType::View, MatrixLookAtLH({0, 0, -1}, {0, 0, 0}, {0, 1, 0}));
  device.SetTransform(TransformType::Projection, PixelOrtho(static_cast<float>(width), static_cast<float>(height)));
}

std::shared_ptr<IndexBuffer> MakeIndexBuffer(Device& device, const std::vector<std::uint16_t>& indices,
                                             std::size_t bytes) {
  auto buffer = device.CreateIndexBuffer(bytes, Usage::Static);
  if (!buffer) return nullptr;
  std::span<std::uint16_t> locked = buffer->Lock();
  std::fill(locked.begin(), locked.end(), std::uint16_t{0});
  std::copy(indices.begin(), indices.end(), locked.begin());
  buffer->Unlock();
  return buffer;
}

}  // namespace tl::gpu::test
