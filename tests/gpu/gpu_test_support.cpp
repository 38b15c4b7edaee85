#include "tests/gpu/gpu_test_support.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/gpu/headless.h"
#include "platform/image/png_encode.h"
#include "platform/math/matrix.h"

namespace tl::gpu::test {

Picture ReadPicture(const Surface& surface) {
  const SurfaceDesc d = surface.Desc();
  return Picture{d.width, d.height, surface.ReadArgb()};
}

bool WritePng(const Picture& picture, const std::string& path) {
  DecodedImage image;
  image.width = static_cast<std::uint32_t>(picture.width);
  image.height = static_cast<std::uint32_t>(picture.height);
  image.pitch = image.width * 4;
  image.hasAlpha = true;
  image.frames.resize(1);
  image.frames[0].pixels.resize(picture.pixels.size() * 4);
  std::memcpy(image.frames[0].pixels.data(), picture.pixels.data(), image.frames[0].pixels.size());
  return SavePng(image, path).has_value();
}

std::string Hex(Argb color) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", color);
  return text;
}

bool Near(Argb actual, Argb expected, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > tolerance) return false;
  return true;
}

Argb FromFloats(float r, float g, float b, float a) {
  auto byte = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return MakeArgb(byte(a), byte(r), byte(g), byte(b));
}

std::vector<RhwColor> RhwRect(float x0, float y0, float x1, float y1, Argb color) {
  return {{x0, y0, 0, 1, color}, {x1, y0, 0, 1, color}, {x0, y1, 0, 1, color}, {x1, y1, 0, 1, color}};
}

std::vector<RhwColorTex> RhwTexRect(float x0, float y0, float x1, float y1, Argb color, float u0, float v0, float u1,
                                    float v1) {
  return {{x0, y0, 0, 1, color, u0, v0},
          {x1, y0, 0, 1, color, u1, v0},
          {x0, y1, 0, 1, color, u0, v1},
          {x1, y1, 0, 1, color, u1, v1}};
}

Matrix Identity() { return MatrixIdentity(); }
Matrix Translation(float x, float y, float z) { return MatrixTranslation(x, y, z); }
Matrix Scaling(float x, float y, float z) { return MatrixScaling(x, y, z); }

Matrix PixelOrtho(float width, float height) { return MatrixOrthoOffCenterLH(0, width, height, 0, -5000, 5000); }

void GpuTest::SetUp() {
  auto made = CreateHeadlessDevice(kWidth, kHeight);
  if (!made) GTEST_SKIP() << "no headless OpenGL device: " << made.error();
  device = std::move(*made);
  device->SetMisuseHandler([this](std::string_view message) { misuses.emplace_back(message); });
  ASSERT_TRUE(device->BeginScene());
}

void GpuTest::TearDown() {
  if (!device || !HasFailure()) return;
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  const Picture picture = shown.pixels.empty() ? BackBuffer() : shown;
  const std::string path = name + ".png";
  if (WritePng(picture, path)) std::fprintf(stderr, "saved the output as %s\n", path.c_str());
}

std::shared_ptr<Texture> MakeArgbTexture(Device& device, int width, int height, const std::vector<Argb>& texels,
                                         int levels) {
  auto texture =
      device.CreateTextureFromPixels(width, height, levels, Format::A8R8G8B8,
                                     std::as_bytes(std::span<const Argb>(texels)), static_cast<std::size_t>(width) * 4);
  EXPECT_NE(texture, nullptr);
  return texture;
}

std::shared_ptr<Texture> GpuTest::MakeTexture(int width, int height, const std::vector<Argb>& texels, int levels) {
  return MakeArgbTexture(*device, width, height, texels, levels);
}

}  // namespace tl::gpu::test
