// God rays: the slant of the beams for every angle (including those whose
// slant would be unbounded), their placement and size, the sideways sway, the
// fade cycle, and beams drawn as parallelograms spanning the scene's height.

#include "layers/particles/god_ray_constructor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/crt/rand.h"
#include "tests/particles/particle_test_support.h"

namespace tl::test {
namespace {

TEST(GodRays, SlantFollowsTheAngleAndStaysBounded) {
  struct SlantCase {
    std::uint32_t rayAngle;
    float slant;  // pixels sideways per pixel down
    float tolerance;
  };
  const float steepest = 1.0f / std::tan(1.0f * kPi / 180.0f);  // 57.29, a lean of 89°
  const SlantCase cases[] = {
      {90, 0.0f, 1e-6f},
      {80, -0.17633f, 1e-4f},  // 1 ÷ tan 100°: left as it goes down
      {100, 0.17633f, 1e-4f},
      {45, -1.0f, 1e-5f},
      {260, -0.17633f, 1e-4f},  // θ = 360 − 260 = 100°
      {270, 0.0f, 1e-6f},
      {440, -0.17633f, 1e-4f},  // beyond a full turn: 80° again
      // A horizontal beam of the scene's height cannot be drawn: these lean
      // as far as a beam may.
      {0, -steepest, 1e-2f},
      {180, -steepest, 1e-2f},
      {360, -steepest, 1e-2f},
      {1, -steepest, 1e-2f},
      {179, steepest, 1e-2f},
      {std::numeric_limits<std::uint32_t>::max(), 1.0f / std::tan(105.0f * kPi / 180.0f), 1e-4f},  // 255°
  };
  for (const SlantCase& c : cases) {
    SCOPED_TRACE(c.rayAngle);
    DS_GodRayConstructor rays;
    rays.rayAngle.SetValue(c.rayAngle);
    const float slant = rays.Slant();
    ASSERT_TRUE(std::isfinite(slant));
    EXPECT_NEAR(slant, c.slant, c.tolerance);
  }
}

TEST(GodRays, ABeamSpansTheScenesHeightAtHalfTheAreasHeight) {
  DS_GodRayConstructor rays;
  rays.SetSceneSize(400, 200);
  EXPECT_EQ(rays.rayAngle.Value(), 80u);
  rays.size.SetValue(30);
  rays.viewX0 = 0.25f;
  rays.viewX1 = 0.75f;
  rays.viewY0 = 0.5f;  // the area is y 100 to 160
  rays.viewY1 = 0.8f;
  ParticleRecord p;
  p.sizeFactor = 0.5f;  // neither the size factor
  p.aspect = 3.0f;      // nor the aspect counts
  p.axisU = Vector3{1, 0, 0};
  ResetRandForTests();
  rays.InitParticle(p);
  EXPECT_EQ(p.posX, 100.0f + 41.0f / 32767.0f * 200.0f);
  EXPECT_EQ(p.velX, 18467.0f / 32767.0f * 20.0f - 10.0f);
  EXPECT_EQ(p.velY, 0.0f);
  // Half the area's height from the top of the scene, not the area's middle.
  EXPECT_NEAR(p.posY, 30.0f, 1e-4f);
  EXPECT_EQ(p.halfWidth, 15.0f);
  EXPECT_EQ(p.halfHeight, 100.0f);
  EXPECT_EQ(p.axisU, (Vector3{1, 0, 0}));
  EXPECT_EQ(p.axisV, (Vector3{rays.Slant(), 1, 0}));
  EXPECT_EQ(p.fade, 6334.0f / 32767.0f);
}

TEST(GodRays, NothingDividesByAZeroSizeOrScene) {
  for (const std::uint32_t side : {0u, 200u}) {
    SCOPED_TRACE(side);
    DS_GodRayConstructor rays;
    rays.SetSceneSize(side, side);
    rays.size.SetValue(0);
    rays.rayAngle.SetValue(180);
    ParticleRecord p;
    p.axisU = Vector3{1, 0, 0};
    rays.InitParticle(p);
    for (int frame = 1; frame <= 30; ++frame) {
      rays.AdvanceClock(static_cast<float>(frame) * 0.1f);
      rays.MoveParticle(p);
    }
    for (const float value : {p.posX, p.posY, p.halfWidth, p.halfHeight, p.axisV.x, p.fade}) {
      EXPECT_TRUE(std::isfinite(value));
    }
  }
}

TEST(GodRays, SwaySidewaysWithANewSpeedNowAndThen) {
  DS_GodRayConstructor rays;
  rays.SetSceneSize(400, 200);
  ResetRandForTests(99);
  ParticleRecord p;
  p.posX = 200;
  p.velX = 5;
  p.fade = 0.5f;
  int changes = 0;
  float lastVelocity = p.velX;
  float lastMark = 0.0f;
  for (int frame = 1; frame <= 200; ++frame) {
    rays.AdvanceClock(static_cast<float>(frame) * 0.05f);  // step 0.05
    const float x = p.posX;
    rays.MoveParticle(p);
    EXPECT_NEAR(p.posX, x + 0.05f * p.velX, 1e-3f) << "moved at the speed of this frame";
    EXPECT_GE(p.velX, -10.0f);
    EXPECT_LE(p.velX, 10.0f);
    EXPECT_EQ(p.posY, 0.0f);
    if (p.markTime != lastMark) {
      EXPECT_GT(p.markTime - lastMark, 0.25f) << "a chance every quarter unit of scaled time";
      lastMark = p.markTime;
    }
    changes += p.velX != lastVelocity ? 1 : 0;
    lastVelocity = p.velX;
  }
  // 10 units of scaled time: 33 chances, about half of them taken.
  EXPECT_GT(changes, 8);
  EXPECT_LT(changes, 26);
}

TEST(GodRays, AFadedBeamStartsAgainElsewhere) {
  DS_GodRayConstructor rays;
  rays.SetSceneSize(400, 200);
  rays.fadeMin = 0.2f;
  rays.fadeMax = 0.6f;
  rays.AdvanceClock(0.1f);
  ParticleRecord p;
  p.posX = 200;
  p.fade = 0.21f;
  p.fadeVelocity = -1.0f;
  rays.MoveParticle(p);
  EXPECT_EQ(p.fade, 0.2f);
  EXPECT_EQ(p.fadeVelocity, 1.0f);
  EXPECT_NE(p.posX, 200.0f);
  EXPECT_EQ(p.halfHeight, 100.0f);
}

class GodRayBeams : public ParticleDeviceTest {};

TEST_F(GodRayBeams, AreParallelogramsLeaningByTheirSlant) {
  SetSceneSize(400, 200);
  struct BeamCase {
    std::uint32_t rayAngle;
    float shift;  // of the bottom edge against the top edge, over 200 pixels
  };
  const BeamCase cases[] = {{90, 0.0f}, {80, -35.27f}, {110, 72.79f}, {0, -11458.0f}};
  for (const BeamCase& c : cases) {
    SCOPED_TRACE(c.rayAngle);
    DS_GodRayConstructor rays;
    rays.SetSceneSize(400, 200);
    rays.rayAngle.SetValue(c.rayAngle);
    rays.count.SetValue(3);
    rays.size.SetValue(20);
    MadeObject<DS_GodRayConstructor> made = MakeObject(rays, screen);
    made.object->Advance(screen, 0.01f);
    const std::vector<DX_V::PCT> vertices = VerticesOf(*made.object);
    ASSERT_EQ(vertices.size(), 12u);
    for (std::size_t i = 0; i < 3; ++i) {
      const DX_V::PCT& bottomLeft = vertices[4 * i];
      const DX_V::PCT& topLeft = vertices[4 * i + 1];
      const DX_V::PCT& bottomRight = vertices[4 * i + 2];
      EXPECT_NEAR(topLeft.y, 0.0f, 1e-3f);
      EXPECT_NEAR(bottomLeft.y, 200.0f, 1e-3f);
      EXPECT_NEAR(bottomLeft.x - topLeft.x, c.shift, std::fabs(c.shift) * 1e-3f + 1e-3f);
      EXPECT_NEAR(bottomRight.x - bottomLeft.x, 20.0f, 1e-3f) << "as wide as the size";
      EXPECT_TRUE(std::isfinite(bottomLeft.x));
    }
  }
}

}  // namespace
}  // namespace tl::test
