// The families of creatures, light, atmosphere, grass and placed pictures
// drawn by the 2D scene on a headless device: each changes the picture only
// inside its sprites, and one picture of each is saved as <family>.png beside
// the test.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drawing/picture_metrics.h"
#include "drawing/screen_view.h"
#include "layers/particles/bird_constructor.h"
#include "layers/particles/discharge_constructor.h"
#include "layers/particles/fish_constructor.h"
#include "layers/particles/flower_constructor.h"
#include "layers/particles/fog_constructor.h"
#include "layers/particles/ghost_constructor.h"
#include "layers/particles/god_ray_constructor.h"
#include "layers/particles/grass_constructor.h"
#include "layers/particles/lighting_constructor.h"
#include "layers/particles/stat_obj_constructor.h"
#include "scenes/ds_2d_light.h"
#include "tests/gpu/gpu_test_support.h"
#include "tests/particles/particle_test_support.h"

namespace tl::test {
namespace {

using gpu::test::Near;
using gpu::test::Picture;

constexpr int kWidth = 256;
constexpr int kHeight = 192;

const FileLinkKey kMeadow{u"meadow.png", 1};
const FileLinkKey kFish{u"fish.png", 2};
const FileLinkKey kBird{u"bird.png", 3};
const FileLinkKey kGhost{u"ghost.png", 4};
const FileLinkKey kPuff{u"puff.png", 5};
const FileLinkKey kBeam{u"beam.png", 6};
const FileLinkKey kBolt{u"bolt.png", 7};
const FileLinkKey kBlade{u"blade.png", 8};
const FileLinkKey kSign{u"sign.png", 9};
const FileLinkKey kFlower{u"flower.png", 10};
const FileLinkKey kSpark{u"spark.png", 11};

float F(std::uint32_t value) { return static_cast<float>(value); }
Argb WithAlpha(float alpha, Argb rgb) {
  return static_cast<Argb>(255.0f * std::clamp(alpha, 0.0f, 1.0f)) << 24 | (rgb & 0xFFFFFF);
}

// A dusky sky over a meadow, one picture pixel per screen pixel.
Argb Meadow(std::uint32_t x, std::uint32_t y) {
  const float hill = 120.0f - 12.0f * std::sin(F(x) / 30.0f);
  if (F(y) > hill) return 0xFF000000 | (30 + y / 8) << 16 | (70 + y / 4) << 8 | 30;
  return 0xFF000000 | (40 + y / 3) << 16 | (50 + y / 3) << 8 | (110 + y / 2);
}

// An orange fish facing right, its tail on the left.
Argb Fish(std::uint32_t x, std::uint32_t y) {
  const float bx = (F(x) - 9.5f) / 6.0f, by = (F(y) - 3.5f) / 3.5f;
  if (bx * bx + by * by <= 1.0f) return x == 13 && y == 2 ? 0xFF101010 : 0xFFFF8020;
  if (x < 4 && std::fabs(F(y) - 3.5f) <= 3.5f - F(x)) return 0xFFE06010;
  return 0;
}

// A dark bird seen from afar: a flat V.
Argb Bird(std::uint32_t x, std::uint32_t y) {
  const float wing = std::fabs(F(x) - 7.5f) * 0.5f;
  return std::fabs(F(y) - (1.0f + wing)) < 1.0f ? 0xFF202028 : 0;
}

// A pale ghost with dark eyes, its hem ragged.
Argb Ghost(std::uint32_t x, std::uint32_t y) {
  const float dx = (F(x) - 7.5f) / 7.5f, dy = (F(y) - 7.0f) / 7.0f;
  if ((y == 5 || y == 6) && (x == 5 || x == 10)) return 0xFF000020;
  const bool body = y < 7 ? dx * dx + dy * dy <= 1.0f : std::fabs(dx) <= 1.0f && y < 14 + (x / 2) % 2;
  return body ? 0xE0E8F0FF : 0;
}

// A soft puff of mist.
Argb Puff(std::uint32_t x, std::uint32_t y) {
  const float rim = std::max(0.0f, 1.0f - std::hypot(F(x) - 15.5f, F(y) - 15.5f) / 16.0f);
  return WithAlpha(rim * rim, 0xE8ECF0);
}

// A warm beam of light, soft at its sides.
Argb Beam(std::uint32_t x, std::uint32_t) { return WithAlpha(0.6f - std::fabs(F(x) - 3.5f) / 6.0f, 0xFFE8A0); }

// A jagged bolt.
Argb Bolt(std::uint32_t x, std::uint32_t y) {
  const float path = 8.0f + 4.0f * std::sin(F(y) * 0.9f) + (y > 20 ? 2.0f : 0.0f);
  return WithAlpha(1.0f - std::fabs(F(x) - path) / 2.0f, 0xE0E8FF);
}

// A blade of grass narrowing to its tip.
Argb Blade(std::uint32_t x, std::uint32_t y) {
  return std::fabs(F(x) - 1.5f) <= 2.0f * F(y) / 32.0f + 0.3f ? 0xFF40A030 : 0;
}

// A wooden sign: a board with a frame.
Argb Sign(std::uint32_t x, std::uint32_t y) {
  if (y > 16 && (x < 14 || x > 17)) return 0;
  const bool frame = x < 2 || x > 29 || y < 2 || (y > 13 && y < 16);
  return frame ? 0xFF5A3A1A : 0xFFB08040;
}

// A flower: a red head on a green stem.
Argb Flower(std::uint32_t x, std::uint32_t y) {
  if (std::hypot(F(x) - 7.5f, F(y) - 6.5f) <= 6.0f)
    return std::hypot(F(x) - 7.5f, F(y) - 6.5f) < 2.0f ? 0xFFFFD020 : 0xFFE02040;
  return (x == 7 || x == 8) && y > 10 ? 0xFF30A040 : 0;
}

// Four frames of a spark, side by side: an arc at a different height each.
Argb Spark(std::uint32_t x, std::uint32_t y) {
  const std::uint32_t frame = x / 16;
  const float arc = 8.0f + (F(frame) - 1.5f) * 2.5f * std::sin(F(x % 16) / 15.0f * kPi);
  return WithAlpha(1.0f - std::fabs(F(y) - arc) / 1.5f, 0x90C0FF);
}

class FamiliesRenderTest : public ParticleDeviceTest {
 protected:
  FamiliesRenderTest() : ParticleDeviceTest(kWidth, kHeight) {}

  void SetUp() override {
    ParticleDeviceTest::SetUp();
    if (IsSkipped()) return;
    UseStore(StoreWithPictures({
        {kMeadow, {PngOf(kWidth, kHeight, Meadow)}, {}},
        {kFish, {PngOf(16, 8, Fish)}, {}},
        {kBird, {PngOf(16, 8, Bird)}, {}},
        {kGhost, {PngOf(16, 16, Ghost)}, {}},
        {kPuff, {PngOf(32, 32, Puff)}, {}},
        {kBeam, {PngOf(8, 32, Beam)}, {}},
        {kBolt, {PngOf(16, 32, Bolt)}, {}},
        {kBlade, {PngOf(4, 32, Blade)}, {}},
        {kSign, {PngOf(32, 24, Sign)}, {}},
        {kFlower, {PngOf(16, 32, Flower)}, {}},
        {kSpark, {PngOf(64, 16, Spark)}, {}},
    }));
    // Prepared and activated as the slide show does, without camera motion.
    scene = std::make_unique<DS_2D_Light>();
    scene->PictureLink().SetValue(kMeadow);
    scene->Camera().motion.SetValue(0);
    scene->SetPicturePosition(screen, kPositionFit);
    scene->CreateDeviceResources(screen);
    scene->Resize(screen, 1, 1);
    scene->Resize(screen, kWidth, kHeight);
    scene->ArmCamera();
    scene->RestoreDeviceResources(screen);
  }

  void TearDown() override {
    objects.clear();
    scene.reset();
    ParticleDeviceTest::TearDown();
  }

  // One frame: the scene and the objects advance, the slide draws.
  Picture Frame(float time) {
    EXPECT_TRUE(device->BeginScene());
    scene->Advance(screen, time);
    for (const auto& object : objects) object->Advance(screen, time);
    scene->RenderSlide(screen, objects);
    scene->FinishFrame(screen);
    EXPECT_TRUE(device->EndScene());
    return gpu::test::ReadPicture(*device->GetBackBuffer());
  }

  std::unique_ptr<DS_2D_Light> scene;
  std::vector<std::shared_ptr<DS_ABObj>> objects;
};

bool Differs(Argb a, Argb b) { return !Near(a, b, 1); }

struct FamilyPicture {
  const char* name;
  std::function<std::unique_ptr<DS_ParticleSystemCtrl>()> make;
  int frames = 45;  // of 1/30 s before the picture is taken
  // For flashing families: take the picture once a sprite is this bright.
  float brightEnough = 0.0f;
};

template <class L>
std::unique_ptr<L> Layer(const FileLinkKey& picture, std::uint32_t count, std::uint32_t size) {
  auto layer = std::make_unique<L>();
  layer->count.SetValue(count);
  layer->size.SetValue(size);
  layer->spriteImage.SetValue(picture);
  return layer;
}

template <class L>
std::unique_ptr<L> Placed(const FileLinkKey& picture, std::uint32_t size, std::int32_t x, std::int32_t y,
                          std::uint32_t rotation) {
  auto layer = Layer<L>(picture, 1, size);
  layer->placeRect.extraX.SetValue(x);
  layer->placeRect.extraY.SetValue(y);
  layer->rotation.SetValue(rotation);
  return layer;
}

const FamilyPicture kPictures[] = {
    {"fish",
     [] {
       auto layer = Layer<DS_FishConstructor>(kFish, 14, 22);
       layer->speedX = 60.0f;
       layer->speedY = 15.0f;
       layer->viewY0 = 0.65f;
       return layer;
     }},
    {"birds",
     [] {
       auto layer = Layer<DS_BirdConstructor>(kBird, 10, 18);
       layer->viewY1 = 0.45f;
       return layer;
     }},
    {"ghosts",
     [] {
       auto layer = Layer<DS_GhostConstructor>(kGhost, 8, 26);
       layer->fadeSpeed = 0.8f;
       layer->fadeMin = 0.2f;
       layer->fadeMax = 0.9f;
       return layer;
     }},
    {"fog",
     [] {
       auto layer = Layer<DS_FogConstructor>(kPuff, 7, 100);
       layer->driftX = 20.0f;
       layer->driftY = 4.0f;
       layer->viewY0 = 0.5f;
       layer->fadeSpeed = 0.3f;
       return layer;
     }},
    {"god_rays",
     [] {
       auto layer = Layer<DS_GodRayConstructor>(kBeam, 5, 22);
       layer->rayAngle.SetValue(70);
       layer->blendMode.SetValue(1);
       layer->fadeSpeed = 0.3f;
       layer->fadeMin = 0.3f;
       return layer;
     }},
    {"lightning",
     [] {
       auto layer = Layer<DS_LightingConstructor>(kBolt, 2, 90);
       layer->viewY1 = 0.6f;
       return layer;
     },
     600, 0.8f},
    {"grass",
     [] {
       auto layer = Layer<DS_GrassConstructor>(kBlade, 70, 30);
       layer->swayAmplitude = 10.0f;
       layer->sizeMin = 0.6f;
       return layer;
     }},
    {"static_sprites", [] { return Placed<DS_StatObjConstructor>(kSign, 48, 70, 118, 12); }},
    {"flowers",
     [] {
       auto layer = Placed<DS_FlowerConstructor>(kFlower, 44, 180, 130, 0);
       layer->swayAmplitude = 12.0f;
       return layer;
     }},
    {"discharges",
     [] {
       auto layer = Placed<DS_DischargeConstructor>(kSpark, 60, 128, 60, 0);
       layer->stripEnabled = true;
       layer->stripFrames = 4;
       layer->stripRate = 12.0f;
       layer->blendMode.SetValue(1);
       return layer;
     }},
};

TEST_F(FamiliesRenderTest, EachFamilyDrawsAPicture) {
  objects.clear();
  const Picture plain = Frame(0.0f);
  for (const FamilyPicture& family : kPictures) {
    SCOPED_TRACE(family.name);
    objects.clear();
    const std::unique_ptr<DS_ParticleSystemCtrl> layer = family.make();
    std::unique_ptr<DS_ABObj> made = layer->CreateObject(screen);
    auto* sprites = static_cast<DS_SpriteArrayObj*>(made.get());
    objects.emplace_back(std::move(made));
    // The picture after frame 45, or the first one after it that shows a
    // sprite bright enough.
    Picture frame;
    bool lit = false;
    for (int i = 1; i <= family.frames && !(lit && i > 45); ++i) {
      frame = Frame(static_cast<float>(i) / 30.0f);
      lit = std::any_of(sprites->particles.begin(), sprites->particles.end(),
                        [&](const ParticleRecord& p) { return p.fade >= family.brightEnough; });
    }
    ASSERT_TRUE(lit) << "no sprite lit up";
    int changed = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (!Differs(plain.At(x, y), frame.At(x, y))) continue;
        ASSERT_TRUE(InsideASprite(*sprites, x, y)) << x << ", " << y;
        ++changed;
      }
    }
    EXPECT_GT(changed, 150);
    EXPECT_TRUE(gpu::test::WritePng(frame, std::string(family.name) + ".png"));
  }
}

}  // namespace
}  // namespace tl::test
