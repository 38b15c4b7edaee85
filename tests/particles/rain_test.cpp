// Rain: its flow defaults, streaks that stay along the flow, the fade cycle
// that starts a faded streak again elsewhere, and its stored form.

#include "layers/particles/rain_constructor.h"

#include <gtest/gtest.h>

#include <memory>

#include "archive/factory.h"
#include "layers/particles/particle_layers.h"
#include "platform/crt/rand.h"
#include "platform/math/matrix.h"
#include "tests/particles/particle_test_support.h"

namespace tl::test {
namespace {

// Direction 270 with speed 2000 gives a flow vector of (0, +2000), even though sin 270° is −1. The
// copy must rebuild both the vector and the rotation.
TEST(Rain, DefaultsFallStraightDownFast) {
  const DS_RainConstructor rain;
  EXPECT_EQ(rain.direction.Value(), 270u);
  EXPECT_EQ(rain.turbulence.Value(), 0u);
  EXPECT_EQ(rain.flowSpeed, 2000.0f);
  EXPECT_EQ(rain.sizeMin, 0.5f);
  EXPECT_EQ(rain.sizeMax, 1.0f);
  EXPECT_EQ(rain.orientation.Value(), DS_FlowConstructor::kAlongFlow);
  // A turn of 3π/2 about z, which is 270°.
  EXPECT_EQ(rain.rainRotation, MatrixRotationZ(3.0f * kPi / 2.0f));
  // Derived from the defaults at construction, and again in a copy.
  EXPECT_NEAR(rain.flowVector.x, 0.0f, 1e-3f);
  EXPECT_NEAR(rain.flowVector.y, 2000.0f, 1e-3f);
  // The clone is made through the base type, and the cast checks that it kept the rain type.
  const std::unique_ptr<DS_ParticleSystemCtrl> copy = rain.Clone();
  const auto& copied = dynamic_cast<const DS_RainConstructor&>(*copy);
  EXPECT_NEAR(copied.flowVector.y, 2000.0f, 1e-3f);
  EXPECT_EQ(copied.rainRotation, rain.rainRotation);
}

// Each case gives the unit axis that the streak's length must follow for one direction. The halves
// come from size 20 and aspect 4: height 20 / 2 = 10 and width 10 / 4 = 2.5.
TEST(Rain, StreaksLieAlongTheFlow) {
  struct StreakCase {
    std::uint32_t direction;
    Vector3 axisV;  // the streak's length
  };
  // 270 maps to (0, 1), 0 to (1, 0) and 180 to (−1, 0), so x follows the cosine and y the negated
  // sine.
  const StreakCase cases[] = {{270, {0, 1, 0}}, {0, {1, 0, 0}}, {180, {-1, 0, 0}}};
  for (const StreakCase& c : cases) {
    SCOPED_TRACE(c.direction);
    DS_RainConstructor rain;
    rain.SetSceneSize(640, 360);
    rain.direction.SetValue(c.direction);
    rain.size.SetValue(20);
    ParticleRecord p;
    p.sizeFactor = 1.0f;
    p.aspect = 4.0f;  // a tall streak
    rain.InitParticle(p);
    EXPECT_NEAR(p.axisV.x, c.axisV.x, 1e-6f);
    EXPECT_NEAR(p.axisV.y, c.axisV.y, 1e-6f);
    EXPECT_EQ(p.halfHeight, 10.0f);
    EXPECT_EQ(p.halfWidth, 2.5f);
  }
}

// After the reset the placement draws in order: the first number for the wobble (velZ in −1 to 1),
// the second for x across 640, and the third for the fade. The colour is then refreshed with that
// fade, so at transparency 0 the alpha is the integer part of 255 × fade.
TEST(Rain, PlacementDrawsWobbleThenPlaceThenFade) {
  DS_RainConstructor rain;
  rain.SetSceneSize(640, 360);
  rain.transparency.SetValue(0);
  ParticleRecord p;
  p.sizeFactor = 1.0f;
  ResetRandForTests();
  rain.InitParticle(p);
  EXPECT_EQ(p.velZ, 2.0f * (41.0f / 32767.0f) - 1.0f);
  EXPECT_EQ(p.posX, 18467.0f / 32767.0f * 640.0f);
  EXPECT_EQ(p.fade, 26500.0f / 32767.0f);
  EXPECT_EQ(p.argb >> 24, static_cast<std::uint32_t>(255.0f * p.fade)) << "coloured with the new fade";
}

TEST(Rain, AFadedStreakStartsAgainElsewhere) {
  DS_RainConstructor rain;
  rain.SetSceneSize(640, 360);
  rain.fadeMin = 0.3f;
  rain.fadeMax = 0.8f;
  // Speed 2000 × step 0.01 = 20 pixels.
  rain.AdvanceClock(0.01f);  // step 0.01: 20 pixels down
  ParticleRecord p;
  p.posX = 100;
  p.posY = 100;
  p.sizeFactor = 1.0f;
  p.fade = 0.75f;
  p.fadeVelocity = 10.0f;
  rain.MoveParticle(p);
  EXPECT_NEAR(p.posY, 120.0f, 1e-3f);
  // 0.75 + 10 × 0.01 = 0.85 passes the top of the range, so the fade is held at 0.8 and its
  // velocity turns to −10.
  EXPECT_EQ(p.fade, 0.8f);
  EXPECT_EQ(p.fadeVelocity, -10.0f);

  // 0.35 − 0.1 = 0.25 falls below 0.3. The fade is held at 0.3, its velocity turns up again, and
  // the streak gets a new place instead of moving on to y 140.
  p.fade = 0.35f;
  rain.MoveParticle(p);
  EXPECT_EQ(p.fade, 0.3f);
  EXPECT_EQ(p.fadeVelocity, 10.0f);
  EXPECT_EQ(p.argb >> 24, static_cast<std::uint32_t>(255.0f * 0.3f));
  EXPECT_NE(p.posY, 140.0f) << "placed anew";
}

// The flow level's fields are written in stored order, then the sprite level. Turbulence 2 must
// read as a derived value of 6, and writing the layer back must give the same bytes.
TEST(Rain, ReadFromTheFlowLevelAndWrittenBack) {
  RegisterParticleLayers();
  const Bytes bytes = WriteBytes([](DS_IOF_W& w) {
    WriteItemHeader(w, u"DS_RainConstructor", 1);
    WriteItemHeader(w, u"DS_FlowConstructor", 3);
    w.WriteUInt(260);       // direction
    w.WriteUInt(2);         // turbulence
    w.WriteUInt(0);         // wobble rate
    w.WriteFloat(1500.0f);  // flow speed
    w.WriteInt(1);          // orientation
    WriteSpriteLevelBytes(w, 6, 2, SpriteLevelData{});
  });
  std::unique_ptr<DS_ABObj_Constructor> read;
  const ReadOutcome outcome = ReadBytes(bytes, [&](DS_IOF_Virtual& stream) { read = ReadLayer(stream); });
  // Reading must neither fault nor leave bytes unread.
  EXPECT_FALSE(outcome.fault);
  EXPECT_EQ(outcome.remaining, 0u);
  const auto* rain = dynamic_cast<const DS_RainConstructor*>(read.get());
  ASSERT_NE(rain, nullptr);
  EXPECT_EQ(rain->direction.Value(), 260u);
  EXPECT_EQ(rain->turbulence.Derived(), 6.0f);
  EXPECT_EQ(rain->flowSpeed, 1500.0f);
  EXPECT_EQ(rain->orientation.Value(), 1);
  EXPECT_EQ(rain->sizeMin, 0.6f) << "the stored sizes replace rain's defaults";
  EXPECT_EQ(rain->count.Value(), 59u);
  EXPECT_EQ(WriteBytes([&](DS_IOF_W& w) { rain->Write(w); }), bytes);
}

}  // namespace
}  // namespace tl::test
