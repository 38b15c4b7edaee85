// Lightning: its defaults, a strike's place and turn, the strike chance of a
// dark bolt once per unit of scaled time, the short life of a lit one and its
// re-flashes.

#include "layers/particles/lighting_constructor.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/crt/rand.h"
#include "tests/particles/particle_test_support.h"

namespace tl::test {
namespace {

TEST(Lightning, IsAdditiveWithItsViewFlagSet) {
  const DS_LightingConstructor lightning;
  EXPECT_EQ(lightning.blendMode.Value(), 1);
  EXPECT_TRUE(lightning.viewFlag);
}

TEST(Lightning, AStrikeLiesWhollyInsideTheAreaTurnedAndSometimesMirrored) {
  DS_LightingConstructor lightning;
  lightning.SetSceneSize(400, 200);
  lightning.size.SetValue(60);
  lightning.viewX0 = 0.25f;
  lightning.viewY1 = 0.5f;  // the area is x 100 to 400, y 0 to 100
  ResetRandForTests();
  int mirrored = 0;
  float widestTurn = 0.0f;
  for (int i = 0; i < 300; ++i) {
    ParticleRecord p;
    p.sizeFactor = 0.5f;
    p.aspect = 2.0f;  // a tall bolt: 7.5 × 15 half extents
    p.fade = 0.7f;
    lightning.InitParticle(p);
    EXPECT_EQ(p.halfWidth, 7.5f);
    EXPECT_EQ(p.halfHeight, 15.0f);
    EXPECT_EQ(p.fade, 0.0f) << "dark until the strike lights it";
    EXPECT_GE(p.posX - 7.5f, 100.0f - 1e-3f);
    EXPECT_LE(p.posX + 7.5f, 400.0f + 1e-3f);
    EXPECT_GE(p.posY - 15.0f, -1e-3f);
    EXPECT_LE(p.posY + 15.0f, 100.0f + 1e-3f);
    // The height axis is turned by up to 22.5° either way; the width axis is
    // perpendicular to it, pointing either way.
    const float turn = std::atan2(-p.axisV.x, p.axisV.y);
    EXPECT_LE(std::fabs(turn), 22.5f * kPi / 180.0f + 1e-6f);
    widestTurn = std::max(widestTurn, std::fabs(turn));
    EXPECT_NEAR(p.axisU.x * p.axisV.x + p.axisU.y * p.axisV.y, 0.0f, 1e-6f);
    const float cross = p.axisU.x * p.axisV.y - p.axisU.y * p.axisV.x;
    EXPECT_NEAR(std::fabs(cross), 1.0f, 1e-6f);
    mirrored += cross < 0 ? 1 : 0;
  }
  EXPECT_GT(mirrored, 100);
  EXPECT_LT(mirrored, 200);
  EXPECT_GT(widestTurn, 20.0f * kPi / 180.0f);
}

// Puts the generator where its next draw is even (58): every chance declines.
void NextDrawDeclines() { ResetRandForTests(6); }

TEST(Lightning, ADarkBoltTriesAStrikeOncePerUnitOfScaledTime) {
  DS_LightingConstructor lightning;
  lightning.SetSceneSize(400, 200);
  lightning.transparency.SetValue(0);
  ParticleRecord p;
  p.sizeFactor = 1.0f;
  int tries = 0;
  float lastMark = 0.0f;
  for (int frame = 1; frame <= 100; ++frame) {
    lightning.AdvanceClock(static_cast<float>(frame) * 0.15f);  // step 0.15
    NextDrawDeclines();
    lightning.MoveParticle(p);
    EXPECT_EQ(p.fade, 0.0f);
    if (p.markTime != lastMark) {
      ++tries;
      EXPECT_NEAR(p.markTime - lastMark, 1.05f, 1e-3f) << "the first frame past a unit of scaled time";
      lastMark = p.markTime;
    }
  }
  EXPECT_EQ(tries, 14);  // 15 units of scaled time
  EXPECT_EQ(p.argb >> 24, 0u);
}

TEST(Lightning, AStrikeFlashesUpAndDiesAwayWithinASixthOfAUnit) {
  DS_LightingConstructor lightning;
  lightning.SetSceneSize(400, 200);
  lightning.transparency.SetValue(0);
  ParticleRecord p;
  p.sizeFactor = 1.0f;
  float time = 0.0f;
  for (int frame = 0; frame < 6; ++frame) lightning.AdvanceClock(time += 0.2f);  // scaled time 1.2
  ResetRandForTests();                                                           // 41: odd, a strike
  lightning.MoveParticle(p);
  EXPECT_EQ(p.fade, 1.0f);
  EXPECT_EQ(p.markTime, lightning.scaledTime);
  EXPECT_EQ(p.argb >> 24, 255u);

  // Dying away at 6 per unit of scaled time, the re-flash chances declined.
  const float struck = lightning.scaledTime;
  float fade = p.fade;
  while (p.fade > 0.0f) {
    ASSERT_LT(lightning.scaledTime - struck, 1.0f) << "never dark";
    lightning.AdvanceClock(time += 0.04f);
    NextDrawDeclines();
    lightning.MoveParticle(p);
    EXPECT_LT(p.fade, fade);
    EXPECT_EQ(p.argb >> 24, static_cast<std::uint32_t>(255.0f * p.fade));
    fade = p.fade;
  }
  const float lit = lightning.scaledTime - struck;
  EXPECT_GE(lit, 1.0f / 6.0f - 1e-4f);
  EXPECT_LE(lit, 1.0f / 6.0f + 0.04f + 1e-4f);
  EXPECT_EQ(p.markTime, lightning.scaledTime) << "the dark wait starts now";

  // A lit bolt past 0.15 units whose chance is taken (an odd draw) flashes up.
  p.fade = 0.4f;
  p.markTime = lightning.scaledTime - 0.2f;
  ResetRandForTests();
  lightning.AdvanceClock(time += 0.04f);
  lightning.MoveParticle(p);
  EXPECT_EQ(p.fade, 1.0f);
  // Within 0.15 units nothing is drawn: the fade goes on falling.
  lightning.AdvanceClock(time += 0.04f);
  lightning.MoveParticle(p);
  EXPECT_NEAR(p.fade, 1.0f - 6.0f * 0.04f, 1e-4f);
}

}  // namespace
}  // namespace tl::test
