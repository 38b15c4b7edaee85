// A particle layer allocates nothing per frame: Advance moves every particle,
// steps the picture animation and rewrites the sprite batch in place; a
// glowing discharge also makes its new paths in place and draws its glow
// without allocating. The
// global operator new of this test program counts every allocation.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "bench/allocation_counter.h"
#include "layers/particles/bird_constructor.h"
#include "layers/particles/discharge_constructor.h"
#include "layers/particles/discharge_fx_constructor.h"
#include "layers/particles/fish_constructor.h"
#include "layers/particles/flow_constructor.h"
#include "layers/particles/flower_constructor.h"
#include "layers/particles/fog_constructor.h"
#include "layers/particles/ghost_constructor.h"
#include "layers/particles/god_ray_constructor.h"
#include "layers/particles/grass_constructor.h"
#include "layers/particles/lighting_constructor.h"
#include "layers/particles/rain_constructor.h"
#include "layers/particles/sparkle_constructor.h"
#include "layers/particles/stat_obj_constructor.h"
#include "scenes/ds_2d_light.h"
#include "tests/particles/particle_test_support.h"


namespace tl::test {
namespace {

// The picture key every layer uses as its sprite image; SetUp stores three white frames under it,
// and the glowing discharge test stores a single sky picture under it instead.
const FileLinkKey kBlink{u"blink.png", 1};

class NoAllocationTest : public ParticleDeviceTest {
 protected:
  // If the device fixture skipped the test, SetUp returns before touching the store, so no
  // pictures are set up.
  void SetUp() override {
    ParticleDeviceTest::SetUp();
    if (IsSkipped()) return;
    const Bytes white = PngOf(4, 4, [](std::uint32_t, std::uint32_t) { return 0xFFFFFFFFu; });
    // Three frames of 0.05 each give the strip animation real frames to step through during the
    // counted frames.
    UseStore(StoreWithPictures({{kBlink, {white, white, white}, {0.05f, 0.05f, 0.05f}}}));
  }

  // Allocations during 120 frames of a layer after its first frame.
  long long FrameAllocations(DS_ParticleSystemCtrl& layer) {
    // Every layer gets the same load: 3000 particles, a fade and an enabled four-frame strip, so
    // the fade and picture-stepping paths run while allocations are counted.
    layer.count.SetValue(3000);
    layer.size.SetValue(16);
    layer.fadeSpeed = 2.0f;
    layer.fadeMin = 0.2f;
    layer.stripEnabled = true;
    layer.stripFrames = 4;
    layer.stripRate = 10.0f;
    layer.spriteImage.SetValue(kBlink);
    SetSceneSize(320, 240);
    std::unique_ptr<DS_ABObj> object = layer.CreateObject(screen);
    EXPECT_NE(object, nullptr);
    // The first Advance is left out of the count, since that is where a layer may make what later
    // frames reuse.
    object->Advance(screen, 0.02f);
    const long long before = AllocationCount();
    // Frames 2 to 121 are 120 frames, at times 0.04 to 2.42 in steps of 0.02.
    for (int frame = 2; frame <= 121; ++frame) object->Advance(screen, static_cast<float>(frame) * 0.02f);
    return AllocationCount() - before;
  }
};

TEST_F(NoAllocationTest, SparklesFlowAndRainAdvanceWithoutAllocating) {
  DS_SparkleConstructor sparkles;
  EXPECT_EQ(FrameAllocations(sparkles), 0);

  DS_FlowConstructor flow;
  flow.flowSpeed = 400.0f;
  flow.direction.SetValue(20);
  flow.turbulence.SetValue(20);
  flow.wobbleRate.SetValue(20);
  flow.viewX0 = 0.2f;
  EXPECT_EQ(FrameAllocations(flow), 0);

  DS_RainConstructor rain;
  rain.wobbleRate.SetValue(4);
  EXPECT_EQ(FrameAllocations(rain), 0);
}

TEST_F(NoAllocationTest, CreaturesLightGrassAndPlacedPicturesAdvanceWithoutAllocating) {
  DS_FishConstructor fish;
  EXPECT_EQ(FrameAllocations(fish), 0);
  DS_BirdConstructor birds;
  EXPECT_EQ(FrameAllocations(birds), 0);
  DS_GhostConstructor ghosts;
  EXPECT_EQ(FrameAllocations(ghosts), 0);
  DS_FogConstructor fog;
  EXPECT_EQ(FrameAllocations(fog), 0);
  DS_GodRayConstructor rays;
  EXPECT_EQ(FrameAllocations(rays), 0);
  DS_LightingConstructor lightning;
  lightning.speed.SetValue(400);  // strikes within the frames counted
  EXPECT_EQ(FrameAllocations(lightning), 0);
  DS_GrassConstructor grass;
  EXPECT_EQ(FrameAllocations(grass), 0);
  DS_StatObjConstructor still;
  EXPECT_EQ(FrameAllocations(still), 0);
  DS_FlowerConstructor flowers;
  EXPECT_EQ(FrameAllocations(flowers), 0);
  DS_DischargeConstructor discharges;
  EXPECT_EQ(FrameAllocations(discharges), 0);
  DS_DischargeFXConstructor glowing;
  glowing.endPoint.SetValue(Vector3{300, 200, 0});
  EXPECT_EQ(FrameAllocations(glowing), 0);
}

TEST_F(NoAllocationTest, AGlowingDischargeAdvancesAndDrawsWithoutAllocating) {
  const FileLinkKey effectLink{u"shelfpack.dll", 97};
  const std::string effect = GlowTestEffect();
  const Bytes sky = PngOf(32, 24, [](std::uint32_t x, std::uint32_t y) { return 0xFF102040u + x + (y << 8); });
  const Bytes bolt = PngOf(16, 8, [](std::uint32_t, std::uint32_t y) { return y % 4 == 2 ? 0xFFFFFFFFu : 0u; });
  // The sky is stored under kBlink without frame times, the bolt under key 95, and the effect's
  // text under effectLink as raw bytes.
  UseStore(StoreWithPictures({{kBlink, {sky}, {}}, {{u"shelfpack.dll", 95}, {bolt}, {}}},
                             {{effectLink, Bytes(effect.begin(), effect.end())}}));
  DS_2D_Light scene;
  scene.PictureLink().SetValue(kBlink);
  scene.SetPicturePosition(screen, kPositionFit);
  scene.CreateDeviceResources(screen);
  scene.Resize(screen, 1, 1);
  scene.Resize(screen, static_cast<std::uint32_t>(width_), static_cast<std::uint32_t>(height_));
  // The scene is sized, its camera armed and its device resources restored before any frame, so
  // the counted frames only draw.
  scene.ArmCamera();
  scene.RestoreDeviceResources(screen);

  DS_DischargeFXConstructor layer;
  layer.count.SetValue(40);
  layer.startPoint.SetValue(Vector3{5, 5, 0});
  layer.endPoint.SetValue(Vector3{120, 90, 0});
  layer.overlayImage.SetValue({u"shelfpack.dll", 95});
  std::vector<std::shared_ptr<DS_ABObj>> objects{layer.CreateObject(screen)};
  ASSERT_TRUE(objects[0]->UsesBackground()) << "the effect was made";
  // Each call runs one whole frame: the scene and then the layer advance to the same time, and the
  // scene draws with the layer list. A failed ASSERT here leaves only the lambda, not the test.
  const auto frame = [&](float time) {
    ASSERT_TRUE(device->BeginScene());
    scene.Advance(screen, time);
    objects[0]->Advance(screen, time);
    scene.RenderSlide(screen, objects);
    scene.FinishFrame(screen);
    ASSERT_TRUE(device->EndScene());
  };
  // The first frames make what a frame keeps (the effect's programs, the
  // scene's saved layouts).
  frame(0.02f);
  frame(0.04f);
  const long long before = AllocationCount();
  // Frames 3 to 62 are 60 frames, at times 0.06 to 1.24.
  for (int i = 3; i <= 62; ++i) frame(static_cast<float>(i) * 0.02f);  // a new path every sixth frame
  EXPECT_EQ(AllocationCount() - before, 0);
  // The object is cast back to the layer type so its time of last regeneration can be read.
  const auto& discharge = static_cast<const DS_DischargeFXConstructor&>(objects[0]->Layer());
  // Counting starts after time 0.04. A lastRegen above 1.0 therefore shows that paths were remade
  // inside the counted window, not only in the first two frames.
  EXPECT_GT(discharge.lastRegen, 1.0f) << "new paths were made during the frames counted";
}

// Without this check, every zero above could come from a counter that never counts. Making one
// ParticleRecord on the heap must add exactly one.
TEST_F(NoAllocationTest, TheCounterSeesAllocations) {
  const long long before = AllocationCount();
  auto block = std::make_unique<ParticleRecord>();
  EXPECT_EQ(AllocationCount() - before, 1);
}

}  // namespace
}  // namespace tl::test
