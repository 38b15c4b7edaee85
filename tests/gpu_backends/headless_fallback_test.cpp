// The headless back end's fallback on SDL's off-screen video driver, taken on
// purpose here because EGL without a surface works on this machine.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/gpu/gl/gl_device.h"
#include "platform/gpu/gl/headless_context.h"
#include "platform/gpu/headless.h"
#include "tests/gpu_backends/known_picture.h"

namespace tl::gpu::test {
namespace {

std::string Hex(Argb color) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", color);
  return text;
}

void ExpectKnownPicture(const Device& device, const Palette& palette) {
  const SurfaceDesc d = device.GetBackBuffer()->Desc();
  const std::vector<Argb> pixels = device.GetBackBuffer()->ReadArgb();
  ASSERT_EQ(pixels.size(), static_cast<std::size_t>(d.width * d.height));
  for (const Probe& p : KnownPictureProbes(palette, d.width, d.height))
    EXPECT_EQ(Hex(pixels[static_cast<std::size_t>(p.y * d.width + p.x)]), Hex(p.color)) << "at " << p.x << ", " << p.y;
}

std::unique_ptr<Device> FallbackDevice(int width, int height) {
  auto context = gl::CreateHeadlessContext(gl::HeadlessRoute::SdlOffscreen);
  if (!context) {
    ADD_FAILURE() << context.error();
    return nullptr;
  }
  PresentParameters parameters;
  parameters.width = width;
  parameters.height = height;
  auto device = gl::GlDevice::Create(std::move(*context), parameters);
  if (!device) {
    ADD_FAILURE() << device.error();
    return nullptr;
  }
  return std::move(*device);
}

TEST(HeadlessFallback, RendersUprightIntoItsBackBuffer) {
  auto device = FallbackDevice(64, 48);
  ASSERT_TRUE(device);
  EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "offscreen") << "even where a display is there";
  const SurfaceDesc d = device->GetBackBuffer()->Desc();
  EXPECT_EQ(d.width, 64);
  EXPECT_EQ(d.height, 48);
  ASSERT_TRUE(DrawKnownPictures({{device.get(), kPaletteA}}));
  ExpectKnownPicture(*device, kPaletteA);
}

// Two fallback devices and a surfaceless one in one process, their calls
// interleaved: each must switch to its own context, and SDL's idea of the
// current context goes stale whenever the surfaceless device runs.
TEST(HeadlessFallback, LivesBesideOtherDevices) {
  auto surfaceless = CreateHeadlessDevice(40, 30);
  ASSERT_TRUE(surfaceless) << surfaceless.error();
  auto first = FallbackDevice(64, 48);
  auto second = FallbackDevice(32, 32);
  ASSERT_TRUE(first && second);
  const Palette palettes[] = {kPaletteA, kPaletteB, kPaletteA};
  ASSERT_TRUE(
      DrawKnownPictures({{first.get(), palettes[0]}, {surfaceless->get(), palettes[1]}, {second.get(), palettes[2]}}));
  ExpectKnownPicture(*first, palettes[0]);
  ExpectKnownPicture(**surfaceless, palettes[1]);
  ExpectKnownPicture(*second, palettes[2]);

  // The first goes while the surfaceless one is current; the others carry on.
  ASSERT_TRUE(DrawKnownPictures({{surfaceless->get(), kPaletteA}}));
  first.reset();
  ASSERT_TRUE(DrawKnownPictures({{second.get(), kPaletteB}, {surfaceless->get(), kPaletteB}}));
  ExpectKnownPicture(*second, kPaletteB);
  ExpectKnownPicture(**surfaceless, kPaletteB);
}

// A context that goes while another one is current (a resource's or a
// program's own context, say) must leave that other one current.
TEST(HeadlessContext, OneGoingLeavesTheCurrentOneCurrent) {
  auto device = CreateHeadlessDevice(64, 48);
  ASSERT_TRUE(device) << device.error();
  auto other = gl::CreateSurfacelessContext();
  ASSERT_TRUE(other) << other.error();
  (*device)->Clear(ClearFlags::Target, 0xFF000000, 1.0f);  // the device's context is current again
  other->reset();
  ASSERT_TRUE(DrawKnownPictures({{device->get(), kPaletteA}}));
  ExpectKnownPicture(**device, kPaletteA);
}

}  // namespace
}  // namespace tl::gpu::test
