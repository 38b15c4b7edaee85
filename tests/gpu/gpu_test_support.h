#pragma once
// Shared pieces of the device's pixel tests: a fixture with a headless device,
// vertex layouts, read-back pictures and colour comparison.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/gpu/device.h"

namespace tl::gpu::test {

// Vertex layouts as the drawing code fills them.
struct RhwColor {  // XyzRhw | Diffuse, 20 bytes
  float x, y, z, rhw;
  Argb color;
};
struct RhwColorTex {  // XyzRhw | Diffuse | Tex1, 28 bytes
  float x, y, z, rhw;
  Argb color;
  float u, v;
};
struct PosColor {  // Xyz | Diffuse, 16 bytes
  float x, y, z;
  Argb color;
};
struct PosTex {  // Xyz | Tex1, 20 bytes
  float x, y, z, u, v;
};
struct PosTex2 {  // Xyz | Tex2, 28 bytes
  float x, y, z, u0, v0, u1, v1;
};
struct PosNormalColorTex {  // Xyz | Normal | Diffuse | Tex1, 36 bytes
  float x, y, z, nx, ny, nz;
  Argb color;
  float u, v;
};
inline constexpr FvfFlags kRhwColor = Fvf::XyzRhw | Fvf::Diffuse;
inline constexpr FvfFlags kRhwColorTex = Fvf::XyzRhw | Fvf::Diffuse | Fvf::Tex1;
inline constexpr FvfFlags kPosColor = Fvf::Xyz | Fvf::Diffuse;
inline constexpr FvfFlags kPosTex = Fvf::Xyz | Fvf::Tex1;
inline constexpr FvfFlags kPosTex2 = Fvf::Xyz | Fvf::Tex2;
inline constexpr FvfFlags kPosNormalColorTex = Fvf::Xyz | Fvf::Normal | Fvf::Diffuse | Fvf::Tex1;

// A picture read back from a surface, row 0 at the top.
struct Picture {
  int width = 0, height = 0;
  std::vector<Argb> pixels;
  Argb At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};
Picture ReadPicture(const Surface& surface);
// Writes `picture` as an RGBA PNG; false on failure.
bool WritePng(const Picture& picture, const std::string& path);

// "0xAARRGGBB" for messages.
std::string Hex(Argb color);
// Whether every channel of `actual` is within `tolerance` of `expected`.
bool Near(Argb actual, Argb expected, int tolerance = 2);
// Channel c (0 = blue, 8 = green, 16 = red, 24 = alpha) as an integer.
inline int Channel(Argb color, int shift) { return static_cast<int>((color >> shift) & 0xFF); }
// A colour from floats in [0, 1], rounded as the GPU writes them.
Argb FromFloats(float r, float g, float b, float a);

// A colour as four floats in 0..1, for expected values computed from formulas.
struct Rgba {
  float r, g, b, a;
};
inline Rgba Unpack(Argb c) {
  auto f = [&](int shift) { return static_cast<float>(Channel(c, shift)) / 255.0f; };
  return {f(16), f(8), f(0), f(24)};
}
inline Argb Pack(const Rgba& c) { return FromFloats(c.r, c.g, c.b, c.a); }

template <class Vertex>
std::span<const std::byte> Bytes(const std::vector<Vertex>& vertices) {
  return std::as_bytes(std::span<const Vertex>(vertices));
}

// Four corners of the rectangle (x0, y0)-(x1, y1) as a strip: top-left,
// top-right, bottom-left, bottom-right (clockwise triangles on the screen).
std::vector<RhwColor> RhwRect(float x0, float y0, float x1, float y1, Argb color);
std::vector<RhwColorTex> RhwTexRect(float x0, float y0, float x1, float y1, Argb color, float u0 = 0, float v0 = 0,
                                    float u1 = 1, float v1 = 1);

Matrix Identity();
Matrix Translation(float x, float y, float z);
Matrix Scaling(float x, float y, float z);
// The orthographic projection the screen views use: one unit = one pixel,
// (0, 0) top-left, y down, z in [-5000, 5000] → [0, 1].
Matrix PixelOrtho(float width, float height);

// A texture of `width` × `height` A8R8G8B8 texels given row by row; a failed
// expectation and nullptr when the device refuses it.
std::shared_ptr<Texture> MakeArgbTexture(Device& device, int width, int height, const std::vector<Argb>& texels,
                                         int levels = 1);

// The fixture: a headless device of kWidth × kHeight; wrong use is recorded
// rather than fatal. A test that fails leaves a PNG of the back buffer (or of
// `shown`, if set) named after itself in the working folder.
class GpuTest : public ::testing::Test {
 public:
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 48;

 protected:
  void SetUp() override;
  void TearDown() override;

  // Texture of `width` × `height` A8R8G8B8 texels given row by row.
  std::shared_ptr<Texture> MakeTexture(int width, int height, const std::vector<Argb>& texels, int levels = 1);
  // Draws a pre-transformed strip in its own scene.
  template <class Vertex>
  void DrawStrip(FvfFlags fvf, const std::vector<Vertex>& vertices) {
    device->SetFVF(fvf);
    ASSERT_TRUE(device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, static_cast<std::uint32_t>(vertices.size() - 2),
                                        Bytes(vertices), sizeof(Vertex)));
  }
  Picture BackBuffer() const { return ReadPicture(*device->GetBackBuffer()); }

  std::unique_ptr<Device> device;
  std::vector<std::string> misuses;
  Picture shown;  // what to save on failure instead of the back buffer
};

}  // namespace tl::gpu::test
