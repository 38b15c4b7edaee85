// What every particle family must do over a run of frames: stay finite,
// place the same particles in every run of a project, and keep its copy
// independent of the archived layer.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "layers/particles/bird_constructor.h"
#include "layers/particles/discharge_constructor.h"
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
#include "platform/crt/rand.h"
#include "tests/particles/particle_test_support.h"

namespace tl::test {
namespace {

// How a family's particles fade.
enum class Fading {
  kNone,    // fade stays 1
  kCycles,  // between fadeMin and fadeMax
  kFlashes  // lightning: between 0 and 1
};

// One parameter of the suite; `make` builds a fresh layer on each call, so every Run starts from
// its own unshared layer, `fading` picks the fade check, and `scattered` decides whether two
// particles must differ in x.
struct Family {
  const char* name;
  Fading fading;
  std::function<std::unique_ptr<DS_ParticleSystemCtrl>()> make;
  bool scattered = true;  // placed at random, not all at one place
};

// Settings shared by every family: the 150 particles the count checks expect, and fade bounds of
// 0.1 to 0.9 that kCycles families must stay within.
void Common(DS_ParticleSystemCtrl& layer) {
  layer.count.SetValue(150);
  layer.size.SetValue(24);
  layer.sizeMin = 0.5f;
  layer.sizeMax = 1.5f;
  layer.fadeSpeed = 1.5f;
  layer.fadeMin = 0.1f;
  layer.fadeMax = 0.9f;
  layer.transparency.SetValue(20);
}

// Both flow families take these settings; only the orientation differs between them.
void Flowing(DS_FlowConstructor& flow, std::int32_t orientation) {
  flow.direction.SetValue(30);
  flow.flowSpeed = 300.0f;
  flow.turbulence.SetValue(15);
  flow.wobbleRate.SetValue(8);
  flow.orientation.SetValue(orientation);
}

// A static sprite family centred at (320, 180), 24 pixels square, upright:
// its box is the one placing the sprite stores, so a copy writes what the
// layer does.
template <class L>
std::unique_ptr<DS_ParticleSystemCtrl> Placed(std::function<void(L&)> more) {
  auto layer = std::make_unique<L>();
  Common(*layer);
  // A size factor of exactly 1 makes each sprite `size` (24) pixels, so 320 ± 12 and 180 ± 12 give
  // the box 308 to 332 by 168 to 192.
  layer->sizeMin = 1.0f;
  layer->sizeMax = 1.0f;
  layer->placeRect.left.SetValue(308);
  layer->placeRect.right.SetValue(332);
  layer->placeRect.top.SetValue(168);
  layer->placeRect.bottom.SetValue(192);
  // The extra point is the box's centre: (308 + 332) / 2 = 320 and (168 + 192) / 2 = 180.
  layer->placeRect.extraX.SetValue(320);
  layer->placeRect.extraY.SetValue(180);
  // `more` runs last so a family can override the shared box, as discharges narrow it.
  more(*layer);
  return layer;
}

// Each entry becomes one instantiation of all three parameterised tests, named after `name`.
const Family kFamilies[] = {
    {"sparkles", Fading::kCycles,
     [] {
       auto layer = std::make_unique<DS_SparkleConstructor>();
       Common(*layer);
       return layer;
     }},
    {"flow_in_the_whole_scene", Fading::kNone,
     [] {
       auto layer = std::make_unique<DS_FlowConstructor>();
       Common(*layer);
       Flowing(*layer, DS_FlowConstructor::kAlongFlow);
       return layer;
     }},
    {"flow_bouncing_in_an_area", Fading::kNone,
     [] {
       auto layer = std::make_unique<DS_FlowConstructor>();
       Common(*layer);
       Flowing(*layer, DS_FlowConstructor::kMirrorHorizontally);
       // A sub-area given as fractions of the scene, narrower and shorter than it, so the flow
       // bounces at its edges instead of wrapping as in the previous entry.
       layer->viewX0 = 0.2f;
       layer->viewX1 = 0.7f;
       layer->viewY0 = 0.1f;
       layer->viewY1 = 0.6f;
       return layer;
     }},
    {"rain", Fading::kCycles,
     [] {
       auto layer = std::make_unique<DS_RainConstructor>();
       Common(*layer);
       // 2000 is the fastest flow here; the bounds check's reach allows one frame of it, 2000 / 30
       // ≈ 66.7 pixels.
       layer->flowSpeed = 2000.0f;
       layer->direction.SetValue(280);
       layer->turbulence.SetValue(4);
       layer->wobbleRate.SetValue(2);
       return layer;
     }},
    {"fish", Fading::kNone,
     [] {
       auto layer = std::make_unique<DS_FishConstructor>();
       Common(*layer);
       layer->speedX = 120.0f;
       layer->speedY = 60.0f;
       return layer;
     }},
    {"fish_in_an_area", Fading::kNone,
     [] {
       auto layer = std::make_unique<DS_FishConstructor>();
       Common(*layer);
       layer->viewX0 = 0.2f;
       layer->viewX1 = 0.7f;
       layer->viewY0 = 0.3f;
       layer->viewY1 = 0.6f;
       return layer;
     }},
    {"birds", Fading::kNone,
     [] {
       auto layer = std::make_unique<DS_BirdConstructor>();
       Common(*layer);
       layer->viewY1 = 0.5f;
       return layer;
     }},
    {"ghosts", Fading::kCycles,
     [] {
       auto layer = std::make_unique<DS_GhostConstructor>();
       Common(*layer);
       return layer;
     }},
    {"fog", Fading::kCycles,
     [] {
       auto layer = std::make_unique<DS_FogConstructor>();
       Common(*layer);
       layer->size.SetValue(120);
       layer->driftX = 60.0f;
       layer->viewY0 = 0.4f;
       return layer;
     }},
    {"god_rays", Fading::kCycles,
     [] {
       auto layer = std::make_unique<DS_GodRayConstructor>();
       Common(*layer);
       layer->rayAngle.SetValue(70);
       layer->viewX0 = 0.1f;
       layer->viewX1 = 0.6f;
       return layer;
     }},
    {"lightning", Fading::kFlashes,
     [] {
       auto layer = std::make_unique<DS_LightingConstructor>();
       Common(*layer);
       layer->speed.SetValue(150);  // more strikes in the run
       layer->viewY1 = 0.6f;
       return layer;
     }},
    {"grass", Fading::kNone,
     [] {
       auto layer = std::make_unique<DS_GrassConstructor>();
       Common(*layer);
       layer->swayAmplitude = 12.0f;
       layer->viewY0 = 0.6f;
       layer->viewY1 = 0.95f;
       return layer;
     }},
    {"static_sprites", Fading::kNone, [] { return Placed<DS_StatObjConstructor>([](DS_StatObjConstructor&) {}); },
     false},
    {"flowers", Fading::kNone,
     [] { return Placed<DS_FlowerConstructor>([](DS_FlowerConstructor& flower) { flower.swayAmplitude = 10.0f; }); },
     false},
    {"discharges", Fading::kNone,
     [] {
       return Placed<DS_DischargeConstructor>([](DS_DischargeConstructor& discharge) {
         // A frame of a 4-frame strip is 6 pixels wide.
         discharge.placeRect.left.SetValue(317);
         discharge.placeRect.right.SetValue(323);
         discharge.stripEnabled = true;
         discharge.stripFrames = 4;
         discharge.stripRate = 12.0f;
       });
     },
     false},
};

class ParticleFamilies : public ::testing::TestWithParam<Family> {
 protected:
  // The object of a fresh layer, made with the generator at its start, and
  // advanced `frames` frames of 1/30 s.
  std::unique_ptr<DS_SpriteArrayObj> Run(int frames) {
    // Every Run uses the same 640 × 360 scene, so runs of one family differ only in their frame
    // count.
    ScreenContext screen = SceneScreen(640, 360);
    // The generator is reset before the layer is built and its object made, so every Run draws the
    // same sequence; the determinism test compares two Runs byte for byte.
    ResetRandForTests();
    const std::unique_ptr<DS_ParticleSystemCtrl> layer = GetParam().make();
    MadeObject<DS_ParticleSystemCtrl> made = MakeObject(*layer, screen);
    // Times are absolute (frame / 30), not steps: frame 600 is t = 20 s. With zero frames the loop
    // is skipped and only placement remains.
    for (int frame = 1; frame <= frames; ++frame) made.object->Advance(screen, static_cast<float>(frame) / 30.0f);
    // The layer dies on return while the object lives on, which works because the object holds its
    // own copy of the layer.
    return std::move(made.object);
  }
};

TEST_P(ParticleFamilies, HundredsOfFramesStayFiniteAndNearTheArea) {
  const std::unique_ptr<DS_SpriteArrayObj> object = Run(600);
  // Props() is the object's copy, so fade bounds and alpha are read from what the particles were
  // made with.
  const DS_ParticleSystemCtrl& layer = object->Props();
  const ViewArea area = layer.View();
  // 150 is the count Common sets for every family.
  ASSERT_EQ(object->particles.size(), 150u);
  for (const ParticleRecord& p : object->particles) {
    const float values[] = {p.posX, p.posY,    p.halfWidth, p.halfHeight, p.fade,    p.velX,    p.velY,
                            p.velZ, p.familyA, p.familyB,   p.axisU.x,    p.axisU.y, p.axisV.x, p.axisV.y};
    // ASSERT stops at the first non-finite value, so the bounds checks below never compare NaN.
    for (const float value : values) ASSERT_TRUE(std::isfinite(value));
    // Within a sprite's reach (and one frame of flow) of the area.
    const float reach = 2.0f * (std::fabs(p.halfWidth) + std::fabs(p.halfHeight)) + 2000.0f / 30.0f + 2.0f;
    EXPECT_GE(p.posX, area.x0 - reach);
    EXPECT_LE(p.posX, area.x1 + reach);
    EXPECT_GE(p.posY, area.y0 - reach);
    EXPECT_LE(p.posY, area.y1 + reach);
    switch (GetParam().fading) {
      case Fading::kNone:
        EXPECT_EQ(p.fade, 1.0f);
        break;
      case Fading::kCycles:
        EXPECT_GE(p.fade, layer.fadeMin);
        EXPECT_LE(p.fade, layer.fadeMax);
        break;
      case Fading::kFlashes:
        EXPECT_GE(p.fade, 0.0f);
        EXPECT_LE(p.fade, 1.0f);
        break;
    }
    // The alpha byte is the layer's alpha scaled by the fade and truncated; for example, an alpha
    // of 200 at fade 0.5 gives 100.
    EXPECT_EQ(p.argb >> 24, static_cast<std::uint32_t>(static_cast<float>(layer.Alpha()) * p.fade));
  }
}

TEST_P(ParticleFamilies, EveryRunPlacesAndMovesTheSameParticles) {
  // Zero frames: only the placement draws are compared.
  const std::unique_ptr<DS_SpriteArrayObj> first = Run(0);
  const std::unique_ptr<DS_SpriteArrayObj> again = Run(0);
  ASSERT_EQ(first->particles.size(), again->particles.size());
  // The whole record array is compared, so every field must repeat, not only positions.
  const std::size_t bytes = first->particles.size() * sizeof(ParticleRecord);
  EXPECT_EQ(std::memcmp(first->particles.data(), again->particles.data(), bytes), 0);
  // Not all in one place (unless placed).
  if (GetParam().scattered) {
    // Only the first two particles are compared; placed families put every sprite in the same box.
    EXPECT_NE(first->particles[0].posX, first->particles[1].posX);
  }

  const std::unique_ptr<DS_SpriteArrayObj> moved = Run(120);
  const std::unique_ptr<DS_SpriteArrayObj> movedAgain = Run(120);
  // `bytes` still fits because the count stays 150 across all four runs.
  EXPECT_EQ(std::memcmp(moved->particles.data(), movedAgain->particles.data(), bytes), 0);
}

TEST_P(ParticleFamilies, TheObjectOwnsAnIndependentCopy) {
  ResetRandForTests();
  ScreenContext screen = SceneScreen(640, 360);
  const std::unique_ptr<DS_ParticleSystemCtrl> layer = GetParam().make();
  MadeObject<DS_ParticleSystemCtrl> made = MakeObject(*layer, screen);
  // A distinct address shows MakeObject stored a copy rather than the layer itself.
  EXPECT_NE(&made.object->Props(), layer.get());
  // The same dynamic type shows the copy kept the family.
  EXPECT_EQ(typeid(made.object->Props()), typeid(*layer));
  layer->count.SetValue(3);
  EXPECT_EQ(made.object->particles.size(), 150u) << "the archived layer's count is not bound";
  // The copy's count resizes the particle array at once, from 150 to 170.
  made.object->Props().count.SetValue(170);
  EXPECT_EQ(made.object->particles.size(), 170u) << "the copy's count is";
  // The copy writes what the layer would have written.
  layer->count.SetValue(170);
  EXPECT_EQ(WriteBytes([&](DS_IOF_W& w) { made.object->Props().Write(w); }),
            WriteBytes([&](DS_IOF_W& w) { layer->Write(w); }));
}

// The empty prefix leaves test names as suite/family, so each family name must be unique and valid
// in a test name.
INSTANTIATE_TEST_SUITE_P(, ParticleFamilies, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<Family>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tl::test

namespace tl::test {
namespace {

// A layer that is hit on its view area's left half, to see what reaches it.
class HalfHitLayer final : public DS_ParticleSystemCtrl {
 public:
  HalfHitLayer() = default;
  HalfHitLayer(const HalfHitLayer&) = default;
  // Only the shared level is written; the class adds no settings of its own.
  void Write(DS_IOF_Virtual& stream) const override { WriteLevel(stream); }
  // Cloning into its own type keeps the override in the object's copy, which is what the hit tests
  // below reach.
  std::unique_ptr<DS_ParticleSystemCtrl> Clone() const override { return std::make_unique<HalfHitLayer>(*this); }
  // Hits only the left half, from x0 up to the midpoint of x0 and x1, and the full height of the
  // area.
  bool HitTest(float x, float y) const override {
    const ViewArea area = View();
    return x >= area.x0 && x < (area.x0 + area.x1) / 2 && y >= area.y0 && y < area.y1;
  }
};

TEST(SpriteArrayObject, LayoutAndHitTestAreTheLayerCopys) {
  ScreenContext screen = SceneScreen(200, 100);
  HalfHitLayer layer;
  layer.viewX0 = 0.25f;
  MadeObject<HalfHitLayer> made = MakeObject(layer, screen);
  DS_SpriteArrayObj& object = *made.object;
  // On a 200-wide scene viewX0 0.25 puts the area's left edge at x 50, with its midpoint at 125,
  // so 60 hits, while 130 lies in the right half and 40 lies left of the area.
  EXPECT_TRUE(object.HitTest(Point{60, 50}));
  EXPECT_FALSE(object.HitTest(Point{130, 50}));
  EXPECT_FALSE(object.HitTest(Point{40, 50}));

  // made.layer() is the object's copy, not `layer`.
  made.layer().viewX0 = 0.5f;
  made.layer().viewY1 = 0.5f;
  // Changing the fractions leaves the pixel rectangle untouched.
  EXPECT_EQ(made.layer().viewRect.left.Value(), 0) << "the pixels follow only on a layout";
  // The layout turns fractions into pixels: 0.5 × 200 = 100 on the left and 0.5 × 100 = 50 at the
  // bottom.
  object.UpdateLayout(screen);
  EXPECT_EQ(made.layer().viewRect.left.Value(), 100);
  EXPECT_EQ(made.layer().viewRect.bottom.Value(), 50);
  EXPECT_EQ(layer.viewRect.left.Value(), 0) << "the archived layer is not the object's";
}

}  // namespace
}  // namespace tl::test
