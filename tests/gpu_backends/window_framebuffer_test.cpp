// A back buffer of the window's size is the window's own framebuffer: a
// frame of every kind of draw lands on the same pixels, upright, as on a
// headless device, read back before Present and shown by it; a back buffer
// of another size still goes through a texture and is shown scaled. The
// window has no depth buffer: a frame that tests depth continues in a
// texture from its first such draw, and the frames after it return to the
// window once one does not test depth.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "platform/gpu/gl/gl_device.h"
#include "platform/gpu/headless.h"
#include "platform/gpu/window.h"
#include "tests/gpu_backends/x11_screenshot.h"

namespace tl::gpu::test {
namespace {

constexpr Argb kRgb = 0x00FFFFFF;  // the window keeps no alpha

struct ScreenVertex {  // XyzRhw | Diffuse | Tex1
  float x, y, z, rhw;
  Argb color;
  float u, v;
};
constexpr FvfFlags kScreenFvf = Fvf::XyzRhw | Fvf::Diffuse | Fvf::Tex1;

struct ClipVertex {  // Xyz | Diffuse, through identity transforms: clip space
  float x, y, z;
  Argb color;
};
constexpr FvfFlags kClipFvf = Fvf::Xyz | Fvf::Diffuse;

bool DrawRect(Device& device, float x0, float y0, float x1, float y1, float z, Argb color) {
  const std::array<ScreenVertex, 4> strip{{{x0, y0, z, 1, color, 0, 0},
                                           {x1, y0, z, 1, color, 1, 0},
                                           {x0, y1, z, 1, color, 0, 1},
                                           {x1, y1, z, 1, color, 1, 1}}};
  return device.DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, std::as_bytes(std::span(strip)),
                                sizeof(ScreenVertex));
}

// Every way a frame reaches the back buffer: clears of colour and depth,
// the depth test, culling of transformed triangles, edges on pixel
// centres, and a render target drawn and then shown through a texture.
bool DrawMixedFrame(Device& device) {
  const SurfaceDesc size = device.GetBackBuffer()->Desc();
  const auto w = static_cast<float>(size.width), h = static_cast<float>(size.height);
  auto target = device.CreateTexture(32, 16, 1, Usage::RenderTarget, Format::A8R8G8B8);
  if (!target || !device.BeginScene()) return false;
  const std::shared_ptr<Surface> back = device.GetRenderTarget(0);
  // Into the render target: a mark in its top-left corner only.
  bool drawn = device.SetRenderTarget(0, target->GetSurfaceLevel(0));
  device.Clear(ClearFlags::Target, 0xFF000080, 1.0f);
  device.SetRenderState(RenderState::Lighting, false);
  device.SetFVF(kScreenFvf);
  drawn = drawn && DrawRect(device, 0, 0, 8, 4, 0, 0xFFFFFF00);
  drawn = drawn && device.SetRenderTarget(0, back);
  // The back buffer: depth decides which of two quads shows where they overlap.
  device.Clear(ClearFlags::Target | ClearFlags::ZBuffer, 0xFF203040, 1.0f);
  drawn = drawn && DrawRect(device, 2, 2, w / 2, h / 2, 0.5f, 0xFFFF0000);
  drawn = drawn && DrawRect(device, w / 4, h / 4, w * 3 / 4, h * 3 / 4, 0.7f, 0xFF00FF00);
  drawn = drawn && DrawRect(device, 3, h - 5, 4, h - 4, 0, 0xFFFFFFFF);  // one pixel
  // The render target upright in the lower right.
  device.SetTexture(0, target);
  drawn = drawn && DrawRect(device, w / 2, h * 5 / 8, w, h, 0, 0xFFFFFFFF);
  device.SetTexture(0, nullptr);
  // Transformed: a clockwise triangle on the screen stays, a counter-clockwise one goes.
  device.SetRenderState(RenderState::ZEnable, false);
  device.SetFVF(kClipFvf);
  const std::array<ClipVertex, 6> triangles{{{-1.0f, -0.2f, 0.5f, 0xFFFF00FF},
                                             {-0.6f, -0.2f, 0.5f, 0xFFFF00FF},
                                             {-1.0f, -0.9f, 0.5f, 0xFFFF00FF},
                                             {0.6f, 0.9f, 0.5f, 0xFF00FFFF},
                                             {0.9f, 0.2f, 0.5f, 0xFF00FFFF},
                                             {0.9f, 0.9f, 0.5f, 0xFF00FFFF}}};
  drawn = drawn && device.DrawPrimitiveUP(PrimitiveType::TriangleList, 2, std::as_bytes(std::span(triangles)),
                                          sizeof(ClipVertex));
  return device.EndScene() && drawn;
}

std::vector<Argb> Rgb(std::vector<Argb> pixels) {
  for (Argb& p : pixels) p &= kRgb;
  return pixels;
}

std::string Hex(Argb color) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", color);
  return text;
}

// The first pixel where two pictures of `width` columns differ, or "".
std::string FirstDifference(const std::vector<Argb>& a, const std::vector<Argb>& b, int width) {
  if (a.size() != b.size()) return "sizes differ";
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) {
      return "at " + std::to_string(i % static_cast<std::size_t>(width)) + ", " +
             std::to_string(i / static_cast<std::size_t>(width)) + ": " + Hex(a[i]) + " against " + Hex(b[i]);
    }
  }
  return "";
}

TEST(WindowDeviceFramebuffer, DrawsTheSamePixelsAsAHeadlessDeviceUprightAndShowsThem) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  constexpr int kWidth = 96, kHeight = 64;
  struct Case {
    const char* what;
    int backWidth, backHeight;
    bool intoWindow;
  } const cases[] = {
      {"the window's size", 0, 0, true},
      {"half the window's size, shown scaled", kWidth / 2, kHeight / 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto window = OpenDeviceWindow({.title = "framebuffer test", .x = 0, .y = 0, .width = kWidth, .height = kHeight});
    ASSERT_TRUE(window) << window.error();
    PresentParameters parameters;
    parameters.width = c.backWidth;
    parameters.height = c.backHeight;
    auto device = CreateWindowDevice(*window, parameters);
    ASSERT_TRUE(device) << device.error();
    const auto* gl = dynamic_cast<const gl::GlDevice*>(device->get());
    ASSERT_NE(gl, nullptr);
    EXPECT_EQ(gl->DrawsIntoWindow(), c.intoWindow);
    const SurfaceDesc back = (*device)->GetBackBuffer()->Desc();
    auto headless = CreateHeadlessDevice(back.width, back.height);
    ASSERT_TRUE(headless) << headless.error();

    ASSERT_TRUE(DrawMixedFrame(**device));
    ASSERT_TRUE(DrawMixedFrame(**headless));
    const std::vector<Argb> drawn = Rgb((*device)->GetBackBuffer()->ReadArgb());
    const std::vector<Argb> expected = Rgb((*headless)->GetBackBuffer()->ReadArgb());
    EXPECT_EQ(FirstDifference(drawn, expected, back.width), "");
    // Not a blank frame: the marks that show the orientation are where they belong.
    struct Mark {
      const char* what;
      int x, y;
      Argb color;
      bool large;  // keeps its colour when shown scaled
    };
    const int bw = back.width, bh = back.height;
    const Mark marks[] = {
        {"the one-pixel rectangle", 3, bh - 5, 0xFFFFFF, false},
        {"the render target's top row", bw / 2 + 1, bh * 5 / 8 + 1, 0xFFFF00, true},
        {"the nearer quad", bw * 3 / 8, bh * 3 / 8, 0xFF0000, true},
        {"the farther quad where nothing is nearer", bw * 5 / 8, bh * 3 / 8, 0x00FF00, true},
        {"the clockwise triangle", bw / 16, bh * 7 / 10, 0xFF00FF, true},
        {"the culled triangle", bw * 15 / 16, bh / 8, 0x203040, true},
    };
    for (const Mark& m : marks) {
      EXPECT_EQ(Hex(expected[static_cast<std::size_t>(m.y * bw + m.x)]), Hex(m.color)) << m.what;
    }

    ASSERT_TRUE((*device)->Present());
    const Screenshot shot = TakeScreenshot(**window);
    ASSERT_EQ(shot.pixels.size(), static_cast<std::size_t>(kWidth * kHeight));
    if (c.intoWindow) {
      EXPECT_EQ(FirstDifference(Rgb(shot.pixels), expected, kWidth), "") << "what the window shows";
      // The depth test held the next frame out of the window; a frame without
      // it brings the following ones back, and each shows what it drew.
      EXPECT_FALSE(gl->DrawsIntoWindow());
      for (const bool expectedIntoWindow : {false, true}) {
        ASSERT_TRUE((*device)->BeginScene());
        (*device)->Clear(ClearFlags::Target | ClearFlags::ZBuffer, 0xFF102030, 1.0f);
        (*device)->SetRenderState(RenderState::ZEnable, false);
        (*device)->SetFVF(kScreenFvf);
        ASSERT_TRUE(DrawRect(**device, 8, 8, 16, 12, 0.5f, 0xFFFFFF00));
        ASSERT_TRUE((*device)->EndScene());
        EXPECT_EQ(gl->DrawsIntoWindow(), expectedIntoWindow);
        ASSERT_TRUE((*device)->Present());
        EXPECT_TRUE(gl->DrawsIntoWindow());
        const Screenshot plain = TakeScreenshot(**window);
        EXPECT_EQ(Hex(plain.At(10, 9) & kRgb), Hex(0xFFFF00));
        EXPECT_EQ(Hex(plain.At(20, 20) & kRgb), Hex(0x102030));
      }
    } else {
      for (const Mark& m : marks) {
        if (m.large) {
          EXPECT_EQ(Hex(shot.At(2 * m.x + 1, 2 * m.y + 1) & kRgb), Hex(m.color)) << m.what << ", scaled";
        }
      }
    }
  }
}

}  // namespace
}  // namespace tl::gpu::test
