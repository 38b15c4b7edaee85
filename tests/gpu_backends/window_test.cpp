// The window back end on a real display (CTest runs it under Xvfb): what the
// window shows after Present, read back from the X server.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/gpu/headless.h"
#include "platform/gpu/window.h"
#include "tests/gpu_backends/known_picture.h"
#include "tests/gpu_backends/x11_screenshot.h"

namespace tl::gpu::test {
namespace {

bool HaveDisplay() { return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr; }

std::string Hex(Argb color) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", color);
  return text;
}

class WindowDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no display: window tests skipped";
  }

  std::shared_ptr<DeviceWindow> Open(int x, int y, int width, int height) {
    auto window = OpenDeviceWindow({.title = "device test", .x = x, .y = y, .width = width, .height = height});
    if (!window) {
      ADD_FAILURE() << window.error();
      return nullptr;
    }
    return *window;
  }

  std::unique_ptr<Device> DeviceFor(std::shared_ptr<DeviceWindow> window, PresentParameters parameters = {}) {
    auto device = CreateWindowDevice(std::move(window), parameters);
    if (!device) {
      ADD_FAILURE() << device.error();
      return nullptr;
    }
    return std::move(*device);
  }

  // The picture of `palette` as a back buffer of backWidth × backHeight shows
  // it, stretched over the whole window.
  static void ExpectShown(const DeviceWindow& window, const Palette& palette, int backWidth, int backHeight) {
    const Screenshot shot = TakeScreenshot(window);
    ASSERT_FALSE(shot.pixels.empty()) << "no screenshot of the window";
    for (const Probe& p : KnownPictureProbes(palette, backWidth, backHeight)) {
      const int x = p.x * shot.width / backWidth, y = p.y * shot.height / backHeight;
      EXPECT_EQ(Hex(shot.At(x, y)), Hex(p.color)) << "window pixel " << x << ", " << y;
    }
  }
};

TEST_F(WindowDevice, ShowsTheBackBufferUpright) {
  auto window = Open(0, 0, 64, 48);
  ASSERT_TRUE(window);
  auto device = DeviceFor(window);  // 0 × 0: the window's size
  ASSERT_TRUE(device);
  const SurfaceDesc back = device->GetBackBuffer()->Desc();
  EXPECT_EQ(back.width, 64);
  EXPECT_EQ(back.height, 48);
  ASSERT_TRUE(DrawKnownPictures({{device.get(), kPaletteA}}));
  ExpectShown(*window, kPaletteA, 64, 48);
}

TEST_F(WindowDevice, StretchesABackBufferOfAnotherSize) {
  auto window = Open(0, 0, 64, 48);
  ASSERT_TRUE(window);
  PresentParameters parameters;
  parameters.width = 32;
  parameters.height = 24;
  auto device = DeviceFor(window, parameters);
  ASSERT_TRUE(device);
  ASSERT_TRUE(DrawKnownPictures({{device.get(), kPaletteB}}));
  ExpectShown(*window, kPaletteB, 32, 24);
}

// One device per window, their calls interleaved; then one goes and the
// other carries on.
TEST_F(WindowDevice, TwoWindowsWithADeviceEach) {
  auto left = Open(0, 0, 64, 48);
  auto right = Open(100, 0, 80, 60);
  ASSERT_TRUE(left && right);
  auto leftDevice = DeviceFor(left);
  auto rightDevice = DeviceFor(right);
  ASSERT_TRUE(leftDevice && rightDevice);
  ASSERT_TRUE(DrawKnownPictures({{leftDevice.get(), kPaletteA}, {rightDevice.get(), kPaletteB}}));
  ExpectShown(*left, kPaletteA, 64, 48);
  ExpectShown(*right, kPaletteB, 80, 60);

  leftDevice.reset();
  left.reset();
  ASSERT_TRUE(DrawKnownPictures({{rightDevice.get(), kPaletteA}}));
  ExpectShown(*right, kPaletteA, 80, 60);
}

// A headless device (EGL without a surface) in the same process: switching
// between the two kinds of context must work both ways.
TEST_F(WindowDevice, BesideAHeadlessDevice) {
  auto window = Open(0, 0, 64, 48);
  ASSERT_TRUE(window);
  auto device = DeviceFor(window);
  auto headless = CreateHeadlessDevice(32, 32);
  ASSERT_TRUE(device);
  ASSERT_TRUE(headless) << headless.error();
  ASSERT_TRUE(DrawKnownPictures({{headless->get(), kPaletteB}, {device.get(), kPaletteA}}));
  ExpectShown(*window, kPaletteA, 64, 48);
  const std::vector<Argb> pixels = (*headless)->GetBackBuffer()->ReadArgb();
  for (const Probe& p : KnownPictureProbes(kPaletteB, 32, 32))
    EXPECT_EQ(Hex(pixels[static_cast<std::size_t>(p.y * 32 + p.x)]), Hex(p.color)) << "headless " << p.x << ", " << p.y;
}

// The presentation interval becomes the context's swap interval, at creation
// and at Reset (Xvfb's EGL lets us choose).
TEST_F(WindowDevice, PresentationIntervalSetsTheSwapInterval) {
  auto window = Open(0, 0, 32, 32);
  ASSERT_TRUE(window);
  PresentParameters parameters;
  parameters.presentationInterval = 0;
  auto device = DeviceFor(window, parameters);
  ASSERT_TRUE(device);
  // The device's context is current. GLX on Xvfb, for one, keeps the choice.
  if (SDL_GL_SetSwapInterval(1) != 0) GTEST_SKIP() << "this platform does not let a program choose the swap interval";
  ASSERT_TRUE(device->Reset(parameters));
  EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);
  parameters.presentationInterval = 1;
  ASSERT_TRUE(device->Reset(parameters));
  EXPECT_EQ(SDL_GL_GetSwapInterval(), 1);
  const SurfaceDesc back = device->GetBackBuffer()->Desc();
  EXPECT_EQ(back.width, 32) << "Reset takes the window's size for 0 too";
}

TEST_F(WindowDevice, RefusesWhatCannotBeAWindow) {
  EXPECT_FALSE(OpenDeviceWindow({.width = 0, .height = 10}));
  class Foreign final : public DeviceWindow {
    WindowSize DrawableSize() const override { return {10, 10}; }
    void Show() override {}
    std::uint32_t Id() const override { return 0; }
    void* NativeHandle() const override { return nullptr; }
  };
  auto device = CreateWindowDevice(std::make_shared<Foreign>(), {});
  EXPECT_FALSE(device);
  EXPECT_NE(device.error().find("OpenDeviceWindow"), std::string::npos) << device.error();
}

// Without a display SDL would settle for its off-screen driver; a window
// nobody sees must fail instead.
TEST(WindowNoDisplay, OpeningAWindowFails) {
  if (HaveDisplay()) GTEST_SKIP() << "a display is there";
  auto window = OpenDeviceWindow({.title = "nowhere"});
  ASSERT_FALSE(window);
  EXPECT_NE(window.error().find("display"), std::string::npos) << window.error();
}

}  // namespace
}  // namespace tl::gpu::test
