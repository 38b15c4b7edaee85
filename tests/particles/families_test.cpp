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

#include "layers/flow_constructor.h"
#include "layers/rain_constructor.h"
#include "layers/sparkle_constructor.h"
#include "platform/crt/rand.h"
#include "tests/particles/particle_test_support.h"

namespace tl::test {
namespace {

struct Family {
  const char* name;
  bool fades;  // runs the fade cycle
  std::function<std::unique_ptr<DS_ParticleSystemCtrl>()> make;
};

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

void Flowing(DS_FlowConstructor& flow, std::int32_t orientation) {
  flow.direction.SetValue(30);
  flow.flowSpeed = 300.0f;
  flow.turbulence.SetValue(15);
  flow.wobbleRate.SetValue(8);
  flow.orientation.SetValue(orientation);
}

const Family kFamilies[] = {
    {"sparkles", true,
     [] {
       auto layer = std::make_unique<DS_SparkleConstructor>();
       Common(*layer);
       return layer;
     }},
    {"flow_in_the_whole_scene", false,
     [] {
       auto layer = std::make_unique<DS_FlowConstructor>();
       Common(*layer);
       Flowing(*layer, DS_FlowConstructor::kAlongFlow);
       return layer;
     }},
    {"flow_bouncing_in_an_area", false,
     [] {
       auto layer = std::make_unique<DS_FlowConstructor>();
       Common(*layer);
       Flowing(*layer, DS_FlowConstructor::kMirrorHorizontally);
       layer->viewX0 = 0.2f;
       layer->viewX1 = 0.7f;
       layer->viewY0 = 0.1f;
       layer->viewY1 = 0.6f;
       return layer;
     }},
    {"rain", true,
     [] {
       auto layer = std::make_unique<DS_RainConstructor>();
       Common(*layer);
       layer->flowSpeed = 2000.0f;
       layer->direction.SetValue(280);
       layer->turbulence.SetValue(4);
       layer->wobbleRate.SetValue(2);
       return layer;
     }},
};

class ParticleFamilies : public ::testing::TestWithParam<Family> {
 protected:
  // The object of a fresh layer, made with the generator at its start, and
  // advanced `frames` frames of 1/30 s.
  std::unique_ptr<DS_SpriteArrayObj> Run(int frames) {
    ResetRandForTests();
    const std::unique_ptr<DS_ParticleSystemCtrl> layer = GetParam().make();
    MadeObject<DS_ParticleSystemCtrl> made = MakeObject(*layer);
    for (int frame = 1; frame <= frames; ++frame) made.object->Advance(static_cast<float>(frame) / 30.0f);
    return std::move(made.object);
  }

  const SceneSize scene{640, 360};
};

TEST_P(ParticleFamilies, HundredsOfFramesStayFiniteAndNearTheArea) {
  const std::unique_ptr<DS_SpriteArrayObj> object = Run(600);
  const DS_ParticleSystemCtrl& layer = object->Props();
  const ViewArea area = layer.View();
  ASSERT_EQ(object->particles.size(), 150u);
  for (const ParticleRecord& p : object->particles) {
    const float values[] = {p.posX, p.posY, p.halfWidth, p.halfHeight, p.fade, p.velX, p.velY, p.velZ,
                            p.familyA, p.familyB, p.axisU.x, p.axisU.y, p.axisV.x, p.axisV.y};
    for (const float value : values) ASSERT_TRUE(std::isfinite(value));
    // Within a sprite's reach (and one frame of flow) of the area.
    const float reach = 2.0f * (std::fabs(p.halfWidth) + std::fabs(p.halfHeight)) + 2000.0f / 30.0f + 2.0f;
    EXPECT_GE(p.posX, area.x0 - reach);
    EXPECT_LE(p.posX, area.x1 + reach);
    EXPECT_GE(p.posY, area.y0 - reach);
    EXPECT_LE(p.posY, area.y1 + reach);
    if (GetParam().fades) {
      EXPECT_GE(p.fade, layer.fadeMin);
      EXPECT_LE(p.fade, layer.fadeMax);
    } else {
      EXPECT_EQ(p.fade, 1.0f);
    }
    EXPECT_EQ(p.argb >> 24, static_cast<std::uint32_t>(static_cast<float>(layer.Alpha()) * p.fade));
  }
}

TEST_P(ParticleFamilies, EveryRunPlacesAndMovesTheSameParticles) {
  const std::unique_ptr<DS_SpriteArrayObj> first = Run(0);
  const std::unique_ptr<DS_SpriteArrayObj> again = Run(0);
  ASSERT_EQ(first->particles.size(), again->particles.size());
  const std::size_t bytes = first->particles.size() * sizeof(ParticleRecord);
  EXPECT_EQ(std::memcmp(first->particles.data(), again->particles.data(), bytes), 0);
  // Not all in one place.
  EXPECT_NE(first->particles[0].posX, first->particles[1].posX);

  const std::unique_ptr<DS_SpriteArrayObj> moved = Run(120);
  const std::unique_ptr<DS_SpriteArrayObj> movedAgain = Run(120);
  EXPECT_EQ(std::memcmp(moved->particles.data(), movedAgain->particles.data(), bytes), 0);
}

TEST_P(ParticleFamilies, TheObjectOwnsAnIndependentCopy) {
  ResetRandForTests();
  const std::unique_ptr<DS_ParticleSystemCtrl> layer = GetParam().make();
  MadeObject<DS_ParticleSystemCtrl> made = MakeObject(*layer);
  EXPECT_NE(&made.object->Props(), layer.get());
  EXPECT_EQ(typeid(made.object->Props()), typeid(*layer));
  layer->count.SetValue(3);
  EXPECT_EQ(made.object->particles.size(), 150u) << "the archived layer's count is not bound";
  made.object->Props().count.SetValue(170);
  EXPECT_EQ(made.object->particles.size(), 170u) << "the copy's count is";
  // The copy writes what the layer would have written.
  layer->count.SetValue(170);
  EXPECT_EQ(WriteBytes([&](DS_IOF_W& w) { made.object->Props().Write(w); }),
            WriteBytes([&](DS_IOF_W& w) { layer->Write(w); }));
}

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
  void Write(DS_IOF_Virtual& stream) const override { WriteLevel(stream); }
  std::unique_ptr<DS_ParticleSystemCtrl> Clone() const override { return std::make_unique<HalfHitLayer>(*this); }
  bool HitTest(float x, float y) const override {
    const ViewArea area = View();
    return x >= area.x0 && x < (area.x0 + area.x1) / 2 && y >= area.y0 && y < area.y1;
  }
};

TEST(SpriteArrayObject, LayoutAndHitTestAreTheLayerCopys) {
  const SceneSize scene(200, 100);
  HalfHitLayer layer;
  layer.viewX0 = 0.25f;
  MadeObject<HalfHitLayer> made = MakeObject(layer);
  DS_SpriteArrayObj& object = *made.object;
  EXPECT_TRUE(object.HitTest(Point{60, 50}));
  EXPECT_FALSE(object.HitTest(Point{130, 50}));
  EXPECT_FALSE(object.HitTest(Point{40, 50}));

  made.layer().viewX0 = 0.5f;
  made.layer().viewY1 = 0.5f;
  EXPECT_EQ(made.layer().viewRect.left.Value(), 0) << "the pixels follow only on a layout";
  object.UpdateLayout();
  EXPECT_EQ(made.layer().viewRect.left.Value(), 100);
  EXPECT_EQ(made.layer().viewRect.bottom.Value(), 50);
  EXPECT_EQ(layer.viewRect.left.Value(), 0) << "the archived layer is not the object's";
}

}  // namespace
}  // namespace tl::test
