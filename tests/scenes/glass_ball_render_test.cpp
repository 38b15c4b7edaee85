// Whole frames of the glass-ball scene on a headless device with the build's
// stock module: the scene refracted inside the ball, the backdrop around it
// (the mask pass lining up with the backdrop quad), the motion of the scene
// inside, the bars of a fitted backdrop picture, the stand in its own colours,
// a hidden ball, and a glow layer's push and pop.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "archive/iof_reader.h"
#include "archive/resource_buffer.h"
#include "platform/gpu/headless.h"
#include "scenes/glass_ball_light.h"
#include "tests/scenes/scene_test_support.h"

namespace tl::test {
namespace {

constexpr Argb kLeft = 0xFF2040C0, kRight = 0xFF30B040, kCentre = 0xFFE02020;
constexpr Argb kBackdropColour = 0xFF806040;
// Stored colours 0x00BBGGRR.
constexpr std::uint32_t kTop = 0x00402010, kBottom = 0x0060C0E0;

int Distance(Argb a, Argb b) {
  int most = 0;
  for (const int shift : {0, 8, 16}) most = std::max(most, std::abs(gpu::test::Channel(a, shift) - gpu::test::Channel(b, shift)));
  return most;
}

class GlassBallScene : public ::testing::Test {
 protected:
  static constexpr int kWidth = 320, kHeight = 180;
  static inline const FileLinkKey kPicture{u"scene.png", 1};
  static inline const FileLinkKey kBackdrop{u"wall.png", 2};

  void SetUp() override {
    auto made = gpu::CreateHeadlessDevice(kWidth, kHeight);
    if (!made) GTEST_SKIP() << "no headless OpenGL device: " << made.error();
    device = std::move(*made);
    device->SetMisuseHandler([this](std::string_view message) { misuses.emplace_back(message); });
    screen.device = device.get();
    adaptor = std::make_unique<GpuDocResDevice>(*device);
    // Left half blue, right half green, a red square in the middle.
    const Bytes picture = PngOf(kWidth, kHeight, [](std::uint32_t x, std::uint32_t y) {
      if (x >= 140 && x < 180 && y >= 70 && y < 110) return kCentre;
      return x < kWidth / 2 ? kLeft : kRight;
    });
    // A 4:3 backdrop picture.
    const Bytes backdrop = PngOf(120, 90, [](std::uint32_t, std::uint32_t) { return kBackdropColour; });
    const Bytes storeBytes = StoreWithPictures({{kPicture, picture}, {kBackdrop, backdrop}});
    ResourceBuffer buffer(storeBytes);
    DS_IOF_ResourceReader reader(buffer);
    ModuleSource modules;
    modules.folders = {std::filesystem::path(TL_SHELFPACK).parent_path()};
    store = DS_DocResManager::Read(reader, *adaptor, std::move(modules),
                                   [this](const std::string& message) { diagnostics.push_back(message); });
    screen.store = store.get();
  }

  void TearDown() override {
    scene.reset();
    screen.store = nullptr;
  }

  // A ball over the gradient, still, without overlays unless asked for.
  static std::unique_ptr<DS_GlassBallLight> Plain() {
    auto made = std::make_unique<DS_GlassBallLight>();
    made->gradientTop.SetValue(kTop);
    made->gradientBottom.SetValue(kBottom);
    made->motionMode.SetValue(kBallStill);
    made->overlay1On.SetValue(0);
    made->overlay2On.SetValue(0);
    return made;
  }

  // The scene prepared and activated as the slide show does.
  template <class Scene>
  std::unique_ptr<Scene> Prepare(std::unique_ptr<Scene> made, std::int32_t position = kPositionStretch) {
    made->PictureLink().SetValue(kPicture);
    made->Camera().motion.SetValue(0);
    made->SetPicturePosition(screen, position);
    made->CreateDeviceResources(screen);
    made->Resize(screen, 1, 1);
    made->Resize(screen, kWidth, kHeight);
    made->ArmCamera();
    made->RestoreDeviceResources(screen);
    return made;
  }

  gpu::test::Picture Frame(DS_2D_Light& shown, float time) {
    EXPECT_TRUE(device->BeginScene());
    shown.Advance(screen, time);
    shown.RenderSlide(screen, {});
    shown.FinishFrame(screen);
    EXPECT_TRUE(device->EndScene());
    return gpu::test::ReadPicture(*device->GetBackBuffer());
  }

  // The ball's radius on the output: the circle of 254 units seen from
  // 600 ÷ f units through a 45° view, f = H ÷ (H + 2).
  static float BallRadius() {
    const float f = static_cast<float>(kHeight) / (kHeight + 2);
    return 254 / (600 / f * std::tan(0.7853982f / 2)) * kHeight / 2;
  }
  static float FromCentre(int x, int y) {
    return std::hypot(static_cast<float>(x) + 0.5f - kWidth / 2.0f, static_cast<float>(y) + 0.5f - kHeight / 2.0f);
  }

  ScreenContext screen;
  std::unique_ptr<gpu::Device> device;
  std::unique_ptr<GpuDocResDevice> adaptor;
  std::unique_ptr<DS_DocResManager> store;
  std::unique_ptr<DS_GlassBallLight> scene;
  std::vector<std::string> misuses;
  std::vector<std::string> diagnostics;
};

TEST_F(GlassBallScene, TheBallShowsTheSceneAndTheBackdropLiesAroundIt) {
  scene = Prepare(Plain());
  const auto frame = Frame(*scene, 1.0f);
  gpu::test::WritePng(frame, "glass_ball_plain.png");
  const float radius = BallRadius();
  int outside = 0, inside = 0, pictureColoured = 0;
  for (int y = 0; y < kHeight; ++y) {
    // The backdrop's row: the gradient at the left edge, beside the ball.
    const Argb row = frame.At(0, y);
    for (int x = 0; x < kWidth; ++x) {
      const float d = FromCentre(x, y);
      if (d > radius + 3) {
        // Outside the circle: the backdrop quad, or the mask pass over the
        // ball quad's corners, which must line up with it.
        ++outside;
        EXPECT_LE(Distance(frame.At(x, y), row), 4) << x << ", " << y;
      } else if (d < radius - 12) {
        ++inside;
        const Argb c = frame.At(x, y);
        const int nearest = std::min({Distance(c, kLeft), Distance(c, kRight), Distance(c, kCentre)});
        pictureColoured += nearest < Distance(c, row) && nearest < 40 ? 1 : 0;
      }
    }
  }
  EXPECT_GT(outside, 15000);
  EXPECT_GT(pictureColoured, inside * 95 / 100) << "the scene inside the ball";
  // The gradient from the top colour to the bottom one (red 0x10 to 0xE0).
  EXPECT_LT(gpu::test::Channel(frame.At(0, 0), 16), 0x18);
  EXPECT_GT(gpu::test::Channel(frame.At(0, kHeight - 1), 16), 0xD8);
  // A still, centred ball looks at the middle of the scene, magnified.
  EXPECT_LE(Distance(frame.At(kWidth / 2, kHeight / 2), kCentre), 8);
  EXPECT_TRUE(misuses.empty());
}

TEST_F(GlassBallScene, TheSceneInsideScrollsEachWay) {
  struct Case {
    std::int32_t mode;
    Argb atCentre;  // after 4 s: a shift of an eighth of the width
  };
  for (const Case c : {Case{kBallStill, kCentre}, Case{kBallScrollRight, kLeft}, Case{kBallScrollLeft, kRight}}) {
    SCOPED_TRACE(c.mode);
    auto made = Plain();
    made->motionMode.SetValue(c.mode);
    scene = Prepare(std::move(made));
    Frame(*scene, 10.0f);
    const auto frame = Frame(*scene, 14.0f);
    EXPECT_LE(Distance(frame.At(kWidth / 2, kHeight / 2), c.atCentre), 8)
        << gpu::test::Hex(frame.At(kWidth / 2, kHeight / 2));
  }
  EXPECT_TRUE(misuses.empty());
}

TEST_F(GlassBallScene, AFittedBackdropPictureHasBarsAndTheGradientHasNone) {
  for (const std::int32_t mode : {DS_GlassBallLight::kBackdropPicture, DS_GlassBallLight::kBackdropGradient}) {
    SCOPED_TRACE(mode);
    auto made = Plain();
    made->backdropMode.SetValue(mode);
    made->backdropPicture.SetValue(kBackdrop);
    scene = Prepare(std::move(made), kPositionFit);
    const auto frame = Frame(*scene, 1.0f);
    if (mode == DS_GlassBallLight::kBackdropPicture) {
      // 120 × 90 in 320 × 180: 240 wide from x 40, black either side.
      EXPECT_EQ(scene->BackdropPosition(), kPositionFit);
      EXPECT_EQ(frame.At(5, 90), 0xFF000000u);
      EXPECT_EQ(frame.At(kWidth - 5, 90), 0xFF000000u);
      // The one-pixel top bar lies along the backdrop's top edge, all of it.
      EXPECT_EQ(frame.At(kWidth - 45, 0), 0xFF000000u);
      EXPECT_LE(Distance(frame.At(kWidth - 45, 1), kBackdropColour), 2);
      EXPECT_LE(Distance(frame.At(45, 90), kBackdropColour), 2);
      EXPECT_LE(Distance(frame.At(45, 5), kBackdropColour), 2) << "the mask pass shows the same backdrop";
      gpu::test::WritePng(frame, "glass_ball_backdrop_picture.png");
    } else {
      EXPECT_EQ(scene->BackdropPosition(), kPositionFill) << "whatever the user's setting";
      EXPECT_LE(Distance(frame.At(5, 90), frame.At(kWidth - 5, 90)), 2);
      EXPECT_GT(gpu::test::Channel(frame.At(5, 90), 16), 0x60) << "the gradient, not a bar";
    }
  }
  EXPECT_TRUE(misuses.empty());
}

// Stage 1 is switched off while it has no texture: the stand and the
// overlays keep their own colours instead of reading white.
TEST_F(GlassBallScene, TheStandAndTheOverlaysShowTheirOwnColours) {
  auto made = Plain();
  made->standOn.SetValue(1);
  scene = Prepare(std::move(made));
  const auto withStand = Frame(*scene, 1.0f);
  int brass = 0, white = 0;
  for (int y = kHeight * 3 / 4; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Argb c = withStand.At(x, y);
      const int r = gpu::test::Channel(c, 16), b = gpu::test::Channel(c, 0);
      brass += r > b + 60 && r > 0x70 ? 1 : 0;
      white += c == 0xFFFFFFFF ? 1 : 0;
    }
  }
  EXPECT_GT(brass, 300) << "brass and walnut below the ball";
  EXPECT_EQ(white, 0);

  // The stock overlays brighten the ball (glints and rim are white light).
  auto overlaid = Plain();
  overlaid->overlay1On.SetValue(1);
  overlaid->overlay2On.SetValue(1);
  overlaid->standOn.SetValue(1);
  overlaid->motionMode.SetValue(kBallBob);
  scene = Prepare(std::move(overlaid));
  const auto full = Frame(*scene, 1.0f);
  gpu::test::WritePng(full, "glass_ball_scene.png");
  int brighter = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) brighter += gpu::test::Channel(full.At(x, y), 8) > gpu::test::Channel(withStand.At(x, y), 8) + 30 ? 1 : 0;
  EXPECT_GT(brighter, 200);
  EXPECT_TRUE(misuses.empty());
}

TEST_F(GlassBallScene, AHiddenBallDrawsExactlyAsThePlainScene) {
  auto plain = Prepare(std::make_unique<DS_2D_Light>());
  const auto expected = Frame(*plain, 0.5f);
  auto hidden = Plain();
  hidden->ballHidden.SetValue(1);
  scene = Prepare(std::move(hidden));
  EXPECT_FALSE(scene->NeedsSceneTexture());
  EXPECT_EQ(Frame(*scene, 0.5f).pixels, expected.pixels);
}

// The screen's view is shared by the slides: a ball's frames leave the
// user's picture position in it, so the slide after the ball is laid out as
// before it (it was left fitted, with bars, whatever the user chose).
TEST_F(GlassBallScene, TheSlideAfterTheBallKeepsTheUsersPicturePosition) {
  auto plain = Prepare(std::make_unique<DS_2D_Light>(), kPositionFill);
  const auto before = Frame(*plain, 0.5f);
  scene = Prepare(Plain(), kPositionFill);
  Frame(*scene, 0.5f);
  Frame(*scene, 1.0f);
  EXPECT_EQ(screen.view.position, kPositionFill);
  plain->Resize(screen, kWidth, kHeight);
  EXPECT_EQ(Frame(*plain, 0.5f).pixels, before.pixels);
}

TEST_F(GlassBallScene, APushedTargetIsLaidOutForAndPoppedBack) {
  scene = Prepare(Plain());
  Frame(*scene, 0.5f);
  const float fraction = scene->Layout().heightFraction;
  TargetPair glow;
  glow.CreatePair(device.get(), 64, 48);
  ASSERT_TRUE(glow.IsUsable());
  const std::int32_t before = screen.view.position;
  scene->PushTarget(screen, glow, kPositionOffscreen);
  EXPECT_EQ(scene->TargetWidth(), 64u);
  EXPECT_EQ(screen.view.position, kPositionOffscreen) << "drawn into the target as pushed";
  // Laid out in the target's pixels: the 16:9 backdrop fills 64 × 48 (a scale of 4/3 over 36 rows).
  EXPECT_FLOAT_EQ(scene->Layout().heightFraction, 48.0f / (48 + 2 * (8 + 1)));
  scene->PopTarget(screen);
  EXPECT_EQ(scene->TargetWidth(), static_cast<std::uint32_t>(kWidth));
  EXPECT_EQ(screen.view.position, before);
  EXPECT_FLOAT_EQ(scene->Layout().heightFraction, fraction);
}

}  // namespace
}  // namespace tl::test
