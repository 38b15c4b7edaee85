// The flame scene: its stored forms, the distortion's values and clock, the
// fire band's place, and whole frames with the stock fire and distortion
// effects on a headless device.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "archive/iof_reader.h"
#include "archive/iof_writer.h"
#include "archive/item.h"
#include "archive/resource_buffer.h"
#include "platform/gpu/effect.h"
#include "platform/gpu/headless.h"
#include "scenes/flame_light.h"
#include "tests/scenes/scene_test_support.h"

namespace tl::test {
namespace {

// Every kind of field gets a value away from the defaults, including one on the fire sub-object.
// The read must apply derived values and write back the same bytes. Every cut, from zero bytes up
// to one byte short of the whole, must report a fault.
TEST(FlameStoredForm, WrittenAndReadBackByteForByteAndCutAnywhereWithoutHarm) {
  DS_FlameLight scene;
  // The default scene draws flames (see the burning frame below), so 0 checks that a cleared flag
  // survives the round trip.
  scene.fireEnabled.SetValue(0);
  scene.flameOffset.SetValue(40);
  scene.distortion.speed.SetValue(70);
  scene.distortion.strength.SetValue(30);
  scene.distortion.bumpScale.SetValue(60);
  scene.fire->brightness.SetValue(35);
  scene.PictureLink().SetValue(FileLinkKey{u"hearth.png", 3});
  const Bytes bytes = Written(scene);
  bool fault = true;
  const auto read = ReadStored<DS_FlameLight>(bytes, &fault);
  EXPECT_FALSE(fault);
  EXPECT_EQ(read->fireEnabled.Value(), 0);
  EXPECT_EQ(read->flameOffset.Value(), 40u);
  // Speed derives at 0.001 a unit: 70 gives 0.07.
  EXPECT_FLOAT_EQ(read->distortion.speed.Derived(), 0.07f) << "applied: the derived speed follows";
  // Bump scale derives as 1 − 0.009 × value: 60 gives 1 − 0.54 = 0.46.
  EXPECT_FLOAT_EQ(read->distortion.bumpScale.Derived(), 1 - 0.009f * 60);
  EXPECT_EQ(read->fire->brightness.Value(), 35u);
  // The pattern was never set, so this is its default coming back unchanged.
  EXPECT_EQ(read->fire->pattern.Value(), (FileLinkKey{u"shelfpack.dll", 7}));
  EXPECT_EQ(read->PictureLink().Value(), (FileLinkKey{u"hearth.png", 3}));
  EXPECT_EQ(Written(*read), bytes);
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    // It starts false so that only the reader can turn it true.
    bool cutFault = false;
    ReadStored<DS_FlameLight>(std::span(bytes).first(length), &cutFault);
    ASSERT_TRUE(cutFault) << "cut at " << length;
  }
}

// Version 1 is built field by field, in the order the reader takes it. Only the offset (10), the
// fire's speed (80) and the two trailing picture links are checked; the other values only have to
// be consumed.
TEST(FlameStoredForm, VersionOneGivesTheFireItsSpeedAndDropsTheTwoOldPictures) {
  MemorySink sink;
  DS_IOF_W w(sink);
  WriteItemHeader(w, DS_FlameLight::kClassName, 1);
  w.WriteInt(1);
  w.WriteInt(1);
  w.WriteUInt(10);
  w.WriteUInt(80);  // the fire's speed
  w.WriteString(u"shelfpack.dll");
  w.WriteInt64(62);
  w.WriteString(u"shelfpack.dll");
  w.WriteInt64(63);
  w.WriteUInt(50);
  w.WriteUInt(25);
  w.WriteUInt(88);
  // The reader must still get past the two old picture links, or the base scene after them would
  // be read out of step. The fire keeps its default pattern.
  for (int i = 0; i < 2; ++i) {
    w.WriteString(u"old.png");
    w.WriteInt64(i);
  }
  // The base scene's own stored form closes the item.
  DS_2D_Light plain;
  plain.Write(w);
  bool fault = true;
  const auto read = ReadStored<DS_FlameLight>(sink.Take(), &fault);
  EXPECT_FALSE(fault);
  EXPECT_EQ(read->flameOffset.Value(), 10u);
  EXPECT_EQ(read->fire->speed.Value(), 80u);
  EXPECT_EQ(read->fire->pattern.Value(), (FileLinkKey{u"shelfpack.dll", 7})) << "the old pictures are not used";
}

// A headless screen showing a 160 × 90 picture stretched over the whole back
// buffer, with the build's stock module.
class FlameScene : public ::testing::Test {
 protected:
  // The picture is made at the back buffer's size, so with Stretch each texel lands on one pixel.
  static constexpr int kWidth = 160, kHeight = 90;

  void SetUp() override {
    auto made = gpu::CreateHeadlessDevice(kWidth, kHeight);
    // GTEST_SKIP in SetUp skips the test body, so a machine without OpenGL never reaches the
    // drawing code.
    if (!made) GTEST_SKIP() << "no headless OpenGL device: " << made.error();
    device = std::move(*made);
    // Tests that draw require this list to stay empty.
    device->SetMisuseHandler([this](std::string_view message) { misuses.emplace_back(message); });
    screen.device = device.get();
    adaptor = std::make_unique<GpuDocResDevice>(*device);
    // A checkerboard of 4 × 4 blocks: (0, 0) is dark, (4, 0) light, (4, 4) dark. Any sideways or
    // vertical shift therefore changes pixels.
    const Bytes picture = PngOf(kWidth, kHeight, [](std::uint32_t x, std::uint32_t y) {
      // Stripes, so that a displacement shows.
      return ((x / 4 + y / 4) % 2 == 0) ? 0xFF304050u : 0xFFC0C8D0u;
    });
    // The store holds only this picture; the shelfpack.dll links resolve through the module folder
    // set next.
    const Bytes storeBytes = StoreWithPictures({{kPicture, picture}});
    ResourceBuffer buffer(storeBytes);
    DS_IOF_ResourceReader reader(buffer);
    ModuleSource modules;
    modules.folders = {std::filesystem::path(TL_SHELFPACK).parent_path()};
    // Store messages are kept; the missing-effect test expects at least one.
    store = DS_DocResManager::Read(reader, *adaptor, std::move(modules),
                                   [this](const std::string& message) { diagnostics.push_back(message); });
    screen.store = store.get();
  }

  void TearDown() override {
    // The scene is released while its store is still set in the screen, and the pointer is cleared
    // only afterwards.
    scene.reset();
    screen.store = nullptr;
  }

  // The scene prepared and activated as the slide show does.
  template <class Scene>
  std::unique_ptr<Scene> Prepare(std::unique_ptr<Scene> made) {
    made->PictureLink().SetValue(kPicture);
    made->Camera().motion.SetValue(0);
    made->SetPicturePosition(screen, kPositionStretch);
    made->CreateDeviceResources(screen);
    made->Resize(screen, 1, 1);
    made->Resize(screen, kWidth, kHeight);
    made->ArmCamera();
    made->RestoreDeviceResources(screen);
    return made;
  }

  // Advance runs between BeginScene and EndScene, so each call moves the scene's clock to the
  // given time before drawing. It returns the back buffer as read after EndScene.
  gpu::test::Picture Frame(DS_2D_Light& shown, float time) {
    EXPECT_TRUE(device->BeginScene());
    shown.Advance(screen, time);
    shown.RenderSlide(screen, {});
    shown.FinishFrame(screen);
    EXPECT_TRUE(device->EndScene());
    return gpu::test::ReadPicture(*device->GetBackBuffer());
  }

  static inline const FileLinkKey kPicture{u"scene.png", 1};
  ScreenContext screen;
  std::unique_ptr<gpu::Device> device;
  std::unique_ptr<GpuDocResDevice> adaptor;
  std::unique_ptr<DS_DocResManager> store;
  std::unique_ptr<DS_FlameLight> scene;
  std::vector<std::string> misuses;
  std::vector<std::string> diagnostics;
};

// The pair is zero-initialised, so any value the effect does not fill reads as zero.
std::array<float, 2> Pair(const gpu::Effect& effect, std::string_view name) {
  std::array<float, 2> values{};
  effect.GetFloatArray(name, values);
  return values;
}

TEST_F(FlameScene, DistortionValuesAndItsClock) {
  scene = Prepare(std::make_unique<DS_FlameLight>());
  ASSERT_TRUE(scene->DistortionOn()) << "the stock effect 63";
  const gpu::Effect& effect = *scene->distortion.effect;
  // Three steps: the first counts at most 0.2 s and the next two 0.1 s each, 0.4 s in all.
  scene->Advance(screen, 1.0f);
  scene->Advance(screen, 1.1f);
  scene->Advance(screen, 1.2f);
  float stenght = 0;
  effect.GetFloatArray("stenght", std::span(&stenght, 1));
  EXPECT_FLOAT_EQ(stenght, 0.0025f);
  // 0.2 s at most for the first step, then 0.1 + 0.1: 0.05 a second.
  EXPECT_NEAR(Pair(effect, "Offset")[0], 0.05f * 0.4f, 1e-6f);
  // The second component runs the other way: −0.05 × 0.4 = −0.02.
  EXPECT_NEAR(Pair(effect, "Offset")[1], -0.05f * 0.4f, 1e-6f);
  EXPECT_NEAR(Pair(effect, "bump_scale")[0], 0.208f, 1e-6f);
  // The second bump-scale component is scaled by the aspect: 0.208 × 90 ÷ 160 = 0.117.
  EXPECT_NEAR(Pair(effect, "bump_scale")[1], 0.208f * kHeight / kWidth, 1e-6f);
  // Time going backwards adds nothing.
  scene->Advance(screen, 0.5f);
  scene->Advance(screen, 0.6f);
  // Going from 1.2 back to 0.5 adds nothing, and 0.5 → 0.6 adds 0.1. That makes 0.5 s in all, and
  // 0.5 × 0.05 = 0.025.
  EXPECT_NEAR(Pair(effect, "Offset")[0], 0.05f * 0.5f, 1e-6f);
}

// At offset 0 the band runs from 0.35 × 90 = 31.5 to 90. Offset 100 lowers both edges by 100 ×
// 0.005 × 90 = 45, which pushes the bottom edge below the screen.
TEST_F(FlameScene, TheFireBandCoversTheLowerPartAndOffsetsPushItDown) {
  scene = Prepare(std::make_unique<DS_FlameLight>());
  // 160 × 90: the band from 0.35 to 1.0 of the height, then lowered by 0.5 % a unit.
  EXPECT_FLOAT_EQ(scene->BandTop(), 31.5f);
  EXPECT_FLOAT_EQ(scene->BandBottom(), 90.0f);
  scene->flameOffset.SetValue(100);
  EXPECT_FLOAT_EQ(scene->BandTop(), 76.5f);
  EXPECT_FLOAT_EQ(scene->BandBottom(), 135.0f);
}

TEST_F(FlameScene, WithBothHalvesOffItDrawsExactlyAsThePlainScene) {
  auto plain = Prepare(std::make_unique<DS_2D_Light>());
  const auto expected = Frame(*plain, 0.5f);
  auto off = std::make_unique<DS_FlameLight>();
  off->fireEnabled.SetValue(0);
  off->distortionEnabled.SetValue(0);
  scene = Prepare(std::move(off));
  // With nothing to burn or distort, no offscreen scene texture is needed.
  EXPECT_FALSE(scene->NeedsSceneTexture());
  const auto drawn = Frame(*scene, 0.5f);
  EXPECT_EQ(drawn.pixels, expected.pixels);
  EXPECT_TRUE(misuses.empty());
}

TEST_F(FlameScene, TheFireBurnsInTheBandAndTheAirAboveShimmers) {
  auto plain = Prepare(std::make_unique<DS_2D_Light>());
  const auto picture = Frame(*plain, 2.0f);
  auto shimmerOnly = std::make_unique<DS_FlameLight>();
  shimmerOnly->fireEnabled.SetValue(0);
  shimmerOnly->distortion.strength.SetValue(400);  // strong enough to see on 160 pixels
  scene = Prepare(std::move(shimmerOnly));
  ASSERT_TRUE(scene->NeedsSceneTexture());
  const auto shimmer = Frame(*scene, 2.0f);
  int moved = 0;
  // Counts the pixels that differ from the plain frame.
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) moved += picture.pixels[i] != shimmer.pixels[i] ? 1 : 0;
  EXPECT_GT(moved, 200) << "the stripes are displaced";

  auto burning = std::make_unique<DS_FlameLight>();
  scene = Prepare(std::move(burning));
  const auto flames = Frame(*scene, 2.0f);
  gpu::test::WritePng(flames, "flame_scene.png");
  // A pixel counts as warm when its red is above its green and more than 60 above its blue.
  // Neither stripe colour passes this test.
  const auto warm = [](gpu::Argb c) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return r > b + 60 && r > g;
  };
  int warmBelow = 0, warmAbove = 0;
  for (int y = 0; y < kHeight; ++y) {
    // Row 32 is the first whole row below the band top of 31.5 at offset 0; every row above it
    // must hold no warm pixel.
    for (int x = 0; x < kWidth; ++x) (y >= 32 ? warmBelow : warmAbove) += warm(flames.At(x, y)) ? 1 : 0;
  }
  EXPECT_GT(warmBelow, 300) << "flames in the band";
  EXPECT_EQ(warmAbove, 0) << "none above it";
  EXPECT_TRUE(misuses.empty());
}

TEST_F(FlameScene, WithoutItsEffectTheDistortionSwitchesOffAndTheFrameIsDrawnDirectly) {
  auto missing = std::make_unique<DS_FlameLight>();
  // This is a link into the stock module at which the test expects no effect to load.
  missing->distortion.effectFile.SetValue(FileLinkKey{u"shelfpack.dll", 4263});
  scene = Prepare(std::move(missing));
  // When its effect cannot be loaded, preparing turns the distortion flag off.
  EXPECT_EQ(scene->distortionEnabled.Value(), 0);
  EXPECT_FALSE(scene->NeedsSceneTexture());
  const auto drawn = Frame(*scene, 0.5f);
  // The pixel is not opaque black, so the picture was drawn straight to the back buffer.
  EXPECT_NE(drawn.At(10, 5), 0xFF000000u) << "the picture reached the back buffer";
  EXPECT_FALSE(diagnostics.empty());
}

TEST_F(FlameScene, AnyNonZeroDistortionFlagDrawsTheSameAsOne) {
  auto one = Prepare(std::make_unique<DS_FlameLight>());
  const auto expected = Frame(*one, 1.0f);
  // The first scene is released before the second one is prepared on the same device.
  one.reset();
  auto two = std::make_unique<DS_FlameLight>();
  // A value of 2 checks that the flag is read as on or off rather than compared with 1.
  two->distortionEnabled.SetValue(2);
  scene = Prepare(std::move(two));
  EXPECT_TRUE(scene->NeedsSceneTexture());
  EXPECT_EQ(Frame(*scene, 1.0f).pixels, expected.pixels);
}

}  // namespace
}  // namespace tl::test
