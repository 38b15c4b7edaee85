// Grass: blades rooted on the bottom edge of the area, the sway that keeps
// the root in place, the wave across the scene, and leans that stay finite
// whatever the stored amplitude and before the scene has a size.

#include "layers/particles/grass_constructor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/crt/rand.h"
#include "tests/particles/particle_test_support.h"

namespace tl::test {
namespace {

// The lean of a blade from upright, in degrees, positive with its top to the
// right. The height axis points down the blade.
float LeanDegrees(const ParticleRecord& p) { return std::atan(-p.axisV.x / p.axisV.y) * 180.0f / kPi; }

ParticleRecord Blade(float halfHeight) {
  ParticleRecord p;
  p.sizeFactor = 1.0f;
  p.halfWidth = 4.0f;
  p.halfHeight = halfHeight;
  p.axisU = Vector3{1, 0, 0};
  p.axisV = Vector3{0, 1, 0};
  return p;
}

TEST(Grass, BladesStandOnTheBottomEdgeMirroredAtRandom) {
  DS_GrassConstructor grass;
  grass.SetSceneSize(400, 200);
  grass.viewX0 = 0.25f;
  grass.viewY1 = 0.75f;  // the area is x 100 to 400, bottom at 150
  ResetRandForTests();
  ParticleRecord p = Blade(20.0f);
  grass.InitParticle(p);
  EXPECT_EQ(p.posX, 100.0f + 41.0f / 32767.0f * 300.0f);
  EXPECT_EQ(p.posY, 130.0f);
  EXPECT_EQ(p.velZ, p.posX) << "the root";
  EXPECT_EQ(p.velY, 18467.0f / 32767.0f * 1.5707964f) << "the phase";
  EXPECT_EQ(p.axisU, (Vector3{1, 0, 0})) << "6334 is even";
  int mirrored = 0;
  for (int i = 0; i < 100; ++i) {
    grass.InitParticle(p);
    EXPECT_EQ(std::fabs(p.axisU.x), 1.0f);
    mirrored += p.axisU.x < 0 ? 1 : 0;
  }
  EXPECT_GT(mirrored, 25);
  EXPECT_LT(mirrored, 75);
}

class GrassBlades : public ParticleDeviceTest {};

TEST_F(GrassBlades, SwayAboutTheirRootsOnTheBottomEdge) {
  SetSceneSize(400, 200);
  DS_GrassConstructor grass;
  grass.SetSceneSize(400, 200);
  grass.count.SetValue(20);
  grass.size.SetValue(40);
  grass.swayAmplitude = 12.0f;
  grass.viewY0 = 0.5f;
  grass.viewY1 = 0.9f;  // bottom edge at 180
  MadeObject<DS_GrassConstructor> made = MakeObject(grass, screen);
  float widest = 0.0f;
  for (int frame = 1; frame <= 90; ++frame) {
    made.object->Advance(screen, static_cast<float>(frame) / 30.0f);
    const std::vector<DX_V::PCT> vertices = VerticesOf(*made.object);
    ASSERT_EQ(vertices.size(), 80u);
    for (std::size_t i = 0; i < 20; ++i) {
      const ParticleRecord& p = made.object->particles[i];
      // The middle of the bottom edge: vertices 4i and 4i + 2.
      const float rootX = (vertices[4 * i].x + vertices[4 * i + 2].x) / 2;
      const float rootY = (vertices[4 * i].y + vertices[4 * i + 2].y) / 2;
      ASSERT_NEAR(rootX, p.velZ, 1e-3f);
      ASSERT_NEAR(rootY, 180.0f, 1e-3f);
      const float lean = LeanDegrees(p);
      ASSERT_LE(std::fabs(lean), 12.0f + 1e-3f);
      widest = std::max(widest, std::fabs(lean));
    }
  }
  EXPECT_GT(widest, 10.0f) << "three seconds cover half a sway period";
}

TEST(Grass, TheSwayRunsAcrossTheSceneAsAWave) {
  DS_GrassConstructor grass;
  grass.SetSceneSize(400, 200);
  grass.swayAmplitude = 10.0f;
  // Blades of the same phase rooted at the left edge, in the middle and at
  // the right edge.
  ParticleRecord left = Blade(0.0f);
  ParticleRecord middle = Blade(0.0f);
  ParticleRecord right = Blade(0.0f);
  left.posX = left.velZ = 0.0f;
  middle.posX = middle.velZ = 200.0f;
  right.posX = right.velZ = 400.0f;
  for (int frame = 1; frame <= 40; ++frame) {
    grass.AdvanceClock(static_cast<float>(frame) * 0.1f);
    grass.MoveParticle(left);
    grass.MoveParticle(middle);
    grass.MoveParticle(right);
    // A full period apart: in step; half a period: opposite.
    EXPECT_NEAR(LeanDegrees(left), LeanDegrees(right), 1e-3f);
    EXPECT_NEAR(LeanDegrees(left), -LeanDegrees(middle), 1e-3f);
  }
  // The lean follows sin(scaled time + phase): at scaled time π/2 the blade
  // at the left edge leans the full amplitude to the left.
  ParticleRecord p = Blade(0.0f);
  DS_GrassConstructor at;
  at.SetSceneSize(400, 200);
  at.swayAmplitude = 10.0f;
  at.scaledTime = kPi / 2;
  at.MoveParticle(p);
  EXPECT_NEAR(LeanDegrees(p), -10.0f, 1e-3f);
}

TEST(Grass, LeansStayFiniteForAnyStoredAmplitudeAndSceneSize) {
  struct LeanCase {
    const char* what;
    std::uint32_t sceneWidth;
    float amplitude;
  };
  const LeanCase cases[] = {
      {"a quarter turn", 400, 90.0f},
      {"a half turn", 400, 180.0f},
      {"a quarter turn back", 400, -90.0f},
      {"huge", 400, 1e30f},
      {"infinite", 400, std::numeric_limits<float>::infinity()},
      {"not a number", 400, std::numeric_limits<float>::quiet_NaN()},
      {"no scene yet", 0, 3.0f},
  };
  for (const LeanCase& c : cases) {
    SCOPED_TRACE(c.what);
    DS_GrassConstructor grass;
    grass.SetSceneSize(c.sceneWidth, 200);
    grass.swayAmplitude = c.amplitude;
    ParticleRecord p = Blade(20.0f);
    p.posX = p.velZ = 100.0f;
    for (int frame = 1; frame <= 60; ++frame) {
      grass.AdvanceClock(static_cast<float>(frame) * 0.05f);
      grass.MoveParticle(p);
      ASSERT_TRUE(std::isfinite(p.axisV.x));
      ASSERT_TRUE(std::isfinite(p.posX));
      ASSERT_LE(std::fabs(LeanDegrees(p)), 89.0f + 1e-3f);
    }
  }
}

}  // namespace
}  // namespace tl::test
