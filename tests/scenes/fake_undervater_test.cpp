// The underwater scene: its stored forms (the old one's halved speed), and
// whole frames on a headless device wobbled by the stock underwater effect.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "archive/iof_reader.h"
#include "archive/iof_writer.h"
#include "archive/item.h"
#include "archive/resource_buffer.h"
#include "scenes/fake_undervater.h"
#include "tests/scenes/scene_test_support.h"

namespace tl::test {
namespace {

TEST(UnderwaterStoredForm, WrittenAndReadBackByteForByteAndCutAnywhereWithoutHarm) {
  FakeUndervater scene;
  scene.Underwater().speed.SetValue(70);
  scene.Underwater().amplitude.SetValue(120);
  scene.Underwater().wavelength.SetValue(30);
  scene.Underwater().zoom.SetValue(60);
  scene.PictureLink().SetValue(FileLinkKey{u"reef.png", 4});
  const Bytes bytes = Written(scene);
  bool fault = true;
  const auto read = ReadStored<FakeUndervater>(bytes, &fault);
  EXPECT_FALSE(fault);
  EXPECT_EQ(read->Underwater().speed.Value(), 70u);
  EXPECT_FLOAT_EQ(read->Underwater().amplitude.Derived(), 120 * 0.000125f) << "applied: the derived value follows";
  EXPECT_FLOAT_EQ(read->Underwater().wavelength.Derived(), 30 * 0.002f + 0.001f);
  EXPECT_EQ(read->Underwater().zoom.Value(), 60u);
  EXPECT_EQ(read->PictureLink().Value(), (FileLinkKey{u"reef.png", 4}));
  EXPECT_EQ(Written(*read), bytes);
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    bool cutFault = false;
    ReadStored<FakeUndervater>(std::span(bytes).first(length), &cutFault);
    ASSERT_TRUE(cutFault) << "cut at " << length;
  }
}

// Version 1 stored the effect's speed alone, at twice the rate it plays at.
TEST(UnderwaterStoredForm, VersionOneHalvesTheStoredSpeedAndKeepsTheRestOfTheEffect) {
  struct Case {
    std::uint32_t stored, plays;
  };
  for (const Case& c : {Case{50, 25}, Case{51, 25}, Case{1, 0}, Case{0, 0}, Case{0xFFFFFFFF, 0x7FFFFFFF}}) {
    SCOPED_TRACE("stored speed " + std::to_string(c.stored));
    MemorySink sink;
    DS_IOF_W w(sink);
    WriteItemHeader(w, FakeUndervater::kClassName, 1);
    w.WriteUInt(c.stored);
    DS_2D_Light plain;
    plain.PictureLink().SetValue(FileLinkKey{u"old.png", 9});
    plain.Write(w);
    bool fault = true;
    const auto read = ReadStored<FakeUndervater>(sink.Take(), &fault);
    EXPECT_FALSE(fault);
    EXPECT_EQ(read->Underwater().speed.Value(), c.plays);
    EXPECT_FLOAT_EQ(read->Underwater().speed.Derived(), 0.02f * static_cast<float>(c.plays));
    const DS_UnderwaterFX defaults;
    EXPECT_EQ(read->Underwater().amplitude.Value(), defaults.amplitude.Value());
    EXPECT_EQ(read->PictureLink().Value(), (FileLinkKey{u"old.png", 9}));
  }
}

// A 128 × 96 picture stretched over a back buffer of its size, with the
// build's stock module (which holds the underwater effect).
class UnderwaterScene : public SceneDeviceTest {
 protected:
  static constexpr FileLinkKey Picture() { return FileLinkKey{u"reef.png", 1}; }

  void SetUp() override {
    SceneDeviceTest::SetUp();
    if (!device) return;
    // Red climbs with x, green with y: where a pixel reads from shows in its colour.
    const Bytes picture = PngOf(
        kWidth, kHeight, [](std::uint32_t x, std::uint32_t y) { return 0xFF000000u | (2 * x) << 16 | (2 * y) << 8; });
    const Bytes storeBytes = StoreWithPictures({{Picture(), picture}});
    ResourceBuffer buffer(storeBytes);
    DS_IOF_ResourceReader reader(buffer);
    ModuleSource modules;
    modules.folders = {std::filesystem::path(TL_SHELFPACK).parent_path()};
    store = DS_DocResManager::Read(reader, *adaptor, std::move(modules),
                                   [this](const std::string& message) { diagnostics.push_back(message); });
    screen.store = store.get();
  }

  void Prepare(FakeUndervater& scene) {
    scene.PictureLink().SetValue(Picture());
    scene.Camera().motion.SetValue(0);
    scene.SetPicturePosition(screen, kPositionStretch);
    scene.CreateDeviceResources(screen);
    scene.Resize(screen, 1, 1);
    scene.Resize(screen, kWidth, kHeight);
    scene.ArmCamera();
    scene.RestoreDeviceResources(screen);
  }
};

// The effect's wobble: pixel (u, v) shows the frame at
// (u + A sin(f v + t), v + A sin(f (W ÷ H) u + t)), f = 1 ÷ wavelength,
// t = 0.08 × the effect's phase. Pixel centres are at whole coordinates, so
// the frame reads the picture half a pixel up and left, and the wobble reads
// the frame so again.
TEST_F(UnderwaterScene, TheFinishedFrameWobblesThroughTheUnderwaterEffect) {
  FakeUndervater scene;
  scene.Underwater().amplitude.SetValue(400);  // 0.05 of the picture
  scene.Underwater().speed.SetValue(250);      // 5 units of phase a second
  Prepare(scene);
  ASSERT_NE(scene.Underwater().effect, nullptr) << "the stock effect 88";
  std::vector<gpu::test::Picture> frames;
  float clock = 0;
  for (const float time : {2.0f, 6.0f}) {
    SCOPED_TRACE("time " + std::to_string(time));
    // In frames of 0.1 s: a longer step would count only 0.2 s.
    while (clock < time) scene.Advance(screen, clock += 0.1f);
    ASSERT_TRUE(device->BeginScene());
    scene.RenderSlide(screen, {});
    EXPECT_TRUE(scene.Targets().IsBegun()) << "the frame is drawn offscreen from the picture on";
    scene.FinishFrame(screen);
    EXPECT_FALSE(scene.Targets().IsBegun()) << "and back on the back buffer after it";
    ASSERT_TRUE(device->EndScene());
    frames.push_back(BackBuffer());

    const float amplitude = 400 * 0.000125f;
    const float f = 1.0f / (50 * 0.002f + 0.001f);
    const float t = 0.08f * scene.Underwater().Phase();
    int checked = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        // Pixel (x, y) reads at texel corner (x, y), once for the picture
        // drawn offscreen and once for the wobble: a pixel apart in all.
        const float u = static_cast<float>(x) / kWidth, v = static_cast<float>(y) / kHeight;
        const float su = u + amplitude * std::sin(f * v + t);
        const float sv = v + amplitude * std::sin(f * kWidth / kHeight * u + t);
        // Away from the mirrored edges, where the ramps fold back.
        if (su < 0.02f || su > 0.98f || sv < 0.02f || sv > 0.98f) continue;
        const float red = 2 * (su * kWidth - 1), green = 2 * (sv * kHeight - 1);
        const gpu::Argb pixel = frames.back().At(x, y);
        ASSERT_NEAR(gpu::test::Channel(pixel, 16), red, 3) << "at " << x << ", " << y;
        ASSERT_NEAR(gpu::test::Channel(pixel, 8), green, 3) << "at " << x << ", " << y;
        ++checked;
      }
    }
    EXPECT_GT(checked, kWidth * kHeight / 2);
  }
  gpu::test::WritePng(frames.back(), "underwater_scene.png");
  EXPECT_NE(frames[0].pixels, frames[1].pixels) << "the water moves";
  EXPECT_TRUE(misuses.empty()) << misuses.front();
}

}  // namespace
}  // namespace tl::test
