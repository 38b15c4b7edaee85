// The scene player's three steps on one screen: the loading image, the load,
// then the show; and a project that cannot be loaded.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/scene_player.h"
#include "platform/gpu/headless.h"
#include "platform/image/decoded_image.h"
#include "platform/image/png_encode.h"
#include "show/slide_show.h"
#include "tests/slide_show/slide_show_fixture.h"

namespace tl::test {
namespace {

constexpr int kWidth = 90;
constexpr int kHeight = 60;

Bytes WhitePng() {
  DecodedImage image;
  image.width = image.height = 8;
  image.pitch = 32;
  ImageFrame frame;
  frame.pixels.assign(8 * 32, 0xFF);
  image.frames.push_back(frame);
  return EncodePng(image).value();
}

class ScenePlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = gpu::CreateHeadlessDevice(kWidth, kHeight);
    ASSERT_TRUE(made) << made.error();
    device = std::move(*made);
    loadingImage = WhitePng();
    setup.loadingImage = loadingImage;
    setup.modules = [] { return ModuleSource{}; };
    setup.picturePosition = [] { return 2; };
    setup.diagnostic = [this](const std::string& line) { diagnostics.push_back(line); };
    setup.onLoaded = [this](DS_SlideShow_Light&) { ++loadedCalls; };
  }
  std::uint32_t PixelAt(int x, int y) const {
    return device->GetBackBuffer()->ReadArgb()[static_cast<std::size_t>(y * kWidth + x)];
  }

  std::unique_ptr<gpu::Device> device;
  Bytes loadingImage;
  Bytes project;
  PlayerSetup setup;
  std::vector<std::string> diagnostics;
  int loadedCalls = 0;
};

TEST_F(ScenePlayerTest, ShowsTheLoadingImageThenLoadsThenPlays) {
  const std::vector<SlideSpec> slides{{1, 10, 1, 0xFF00FF00}};
  project = ProjectArchive(*MakeShow(slides), slides);
  setup.project = [this]() -> Expected<std::span<const std::uint8_t>> {
    return std::span<const std::uint8_t>(project);
  };
  ScenePlayer player(setup);

  player.Select(device.get());
  ASSERT_EQ(player.Step(0), kSuccess);
  EXPECT_TRUE(player.SplashShown());
  EXPECT_FALSE(player.Loaded());
  // A white square of two thirds of the height, centred, on black.
  EXPECT_EQ(PixelAt(kWidth / 2, kHeight / 2), 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(2, kHeight / 2) & 0xFFFFFFu, 0u);

  player.Select(device.get());
  ASSERT_EQ(player.Step(0.1f), kSuccess);
  EXPECT_TRUE(player.Loaded());
  ASSERT_NE(player.Show(), nullptr);
  EXPECT_EQ(loadedCalls, 1);
  EXPECT_EQ(player.Screen().store, player.ResourceManager()) << "the player's screen plays its own copy";

  player.Select(device.get());
  ASSERT_EQ(player.Step(0.2f), kSuccess);
  EXPECT_EQ(PixelAt(kWidth / 2, kHeight / 2), 0xFF00FF00u);
  EXPECT_EQ(PixelAt(1, 1), 0xFF00FF00u) << "position 2 fills the whole output";
  EXPECT_TRUE(diagnostics.empty());
}

TEST_F(ScenePlayerTest, AProjectThatCannotBeLoadedFailsWithTheMediaCodeOnce) {
  setup.project = []() -> Expected<std::span<const std::uint8_t>> { return Error{"no project"}; };
  ScenePlayer player(setup);
  player.Select(device.get());
  EXPECT_EQ(player.Step(0), kSuccess);
  player.Select(device.get());
  EXPECT_EQ(player.Step(0), ErrMediaLoadFailed);
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_NE(diagnostics[0].find("no project"), std::string::npos);
  EXPECT_EQ(loadedCalls, 0);
  // Later frames draw nothing and do not try again.
  EXPECT_EQ(player.Step(1), kSuccess);
  EXPECT_EQ(diagnostics.size(), 1u);
}

TEST_F(ScenePlayerTest, RecoversItsPictureAfterADeviceReset) {
  const std::vector<SlideSpec> slides{{1, 10, 1, 0xFF2040C0}};
  project = ProjectArchive(*MakeShow(slides), slides);
  setup.project = [this]() -> Expected<std::span<const std::uint8_t>> {
    return std::span<const std::uint8_t>(project);
  };
  ScenePlayer player(setup);
  for (int frame = 0; frame < 3; ++frame) {
    player.Select(device.get());
    player.Step(0.1f * static_cast<float>(frame));
  }
  player.ReleaseDeviceResources();
  ASSERT_TRUE(device->Reset(gpu::PresentParameters{kWidth, kHeight}));
  player.Select(device.get());
  player.RestoreDeviceResources();
  player.Step(1.0f);
  EXPECT_EQ(PixelAt(kWidth / 2, kHeight / 2), 0xFF2040C0u);
}

}  // namespace
}  // namespace tl::test

namespace tl::test {
namespace {

TEST_F(ScenePlayerTest, InReverseOrderTheLastSlideComesFirst) {
  const std::vector<SlideSpec> slides{{0, 5, 0, 0xFFFF0000}, {0, 5, 0, 0xFF0000FF}, {0, 5, 0, 0xFF00FF00}};
  project = ProjectArchive(*MakeShow(slides), slides);
  setup.project = [this]() -> Expected<std::span<const std::uint8_t>> {
    return std::span<const std::uint8_t>(project);
  };
  ScenePlayer player(setup);
  player.SetReverseOrder(true);
  const float times[] = {0, 0, 1, 6.5f, 12, 17.5f};
  std::vector<std::uint32_t> colours;
  for (const float time : times) {
    player.Select(device.get());
    player.Step(time);
    colours.push_back(PixelAt(kWidth / 2, kHeight / 2));
  }
  const std::vector<std::uint32_t> expected{0xFF00FF00, 0xFF0000FF, 0xFFFF0000, 0xFF00FF00};
  EXPECT_EQ(std::vector<std::uint32_t>(colours.begin() + 2, colours.end()), expected);
}

// Two screens of other shapes play side by side, each with its own player, as
// the saver serves its screen units in turn: each draws exactly what it draws
// alone, so neither reads the other's device, fit, picture record or store.
// (The camera stands still: a drifting camera draws from the one process-wide
// random generator, which the screens share by design.)
TEST_F(ScenePlayerTest, TwoScreensServedInTurnDoNotDisturbEachOther) {
  const std::vector<SlideSpec> slides{{1, 10, 1, 0xFF2080C0, true, 0, 150}};  // a gradient under a zoomed still camera
  project = ProjectArchive(*MakeShow(slides), slides);
  setup.project = [this]() -> Expected<std::span<const std::uint8_t>> {
    return std::span<const std::uint8_t>(project);
  };
  setup.picturePosition = [] { return 1; };  // fit: the bars depend on each screen's shape
  auto tall = gpu::CreateHeadlessDevice(40, 70);
  ASSERT_TRUE(tall) << tall.error();
  const float times[] = {0, 0, 0.5f, 1.5f, 3.0f};

  // Each screen alone.
  std::vector<std::vector<std::uint32_t>> wideAlone, tallAlone;
  {
    ScenePlayer wide(setup);
    wide.Select(device.get());
    for (const float time : times) {
      ASSERT_EQ(wide.Step(time), kSuccess);
      wideAlone.push_back(device->GetBackBuffer()->ReadArgb());
    }
  }
  {
    ScenePlayer narrow(setup);
    narrow.Select(tall->get());
    for (const float time : times) {
      ASSERT_EQ(narrow.Step(time), kSuccess);
      tallAlone.push_back((*tall)->GetBackBuffer()->ReadArgb());
    }
  }

  // Both, served in turn within every frame.
  ScenePlayer wide(setup);
  ScenePlayer narrow(setup);
  for (std::size_t frame = 0; frame < std::size(times); ++frame) {
    SCOPED_TRACE(frame);
    wide.Select(device.get());
    ASSERT_EQ(wide.Step(times[frame]), kSuccess);
    narrow.Select(tall->get());
    ASSERT_EQ(narrow.Step(times[frame]), kSuccess);
    EXPECT_EQ(device->GetBackBuffer()->ReadArgb(), wideAlone[frame]);
    EXPECT_EQ((*tall)->GetBackBuffer()->ReadArgb(), tallAlone[frame]);
  }
  EXPECT_NE(wide.Screen().store, narrow.Screen().store) << "each screen plays its own copy";
  EXPECT_EQ(wide.Screen().metrics.pictureWidth, 32u);
  EXPECT_NE(wide.Screen().view.ratioY, narrow.Screen().view.ratioY) << "each screen keeps its own fit";
  EXPECT_TRUE(diagnostics.empty());
}

}  // namespace
}  // namespace tl::test
