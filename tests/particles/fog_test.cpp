// Fog: its defaults, placement and spin, the pulse between fadeMin and
// fadeMax, the centre bouncing inside the area, and a turn per frame.

#include "layers/particles/fog_constructor.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/crt/rand.h"
#include "platform/math/matrix.h"
#include "tests/particles/particle_test_support.h"

namespace tl::test {
namespace {

// The angle of the width axis from the screen's x axis, in radians.
float AngleOf(const Vector3& axis) { return std::atan2(axis.y, axis.x); }

ParticleRecord Puff(float x, float y, float vx, float vy) {
  ParticleRecord p;
  p.posX = x;
  p.posY = y;
  p.velX = vx;
  p.velY = vy;
  p.fade = 0.5f;
  p.axisU = Vector3{1, 0, 0};
  p.axisV = Vector3{0, 1, 0};
  return p;
}

// The spin of a puff: a rotation about z by `angle` radians per frame.
void Spin(ParticleRecord& p, float angle) {
  // Copies the rotation row by row into `family`: entry i is row i / 4, column i % 4, so
  // `family[1]` holds the sine that the placement test reads back with `asin`.
  const Matrix spin = MatrixRotationZ(angle);
  for (int i = 0; i < 16; ++i) p.family[static_cast<std::size_t>(i)] = spin.m[i / 4][i % 4];
}

// Transparency 50 gives an alpha of 127, which is just under half of 255.
TEST(Fog, DefaultsAreHalfTransparentPuffsThatNeverFadeOut) {
  const DS_FogConstructor fog;
  EXPECT_EQ(fog.driftX, 40.0f);
  EXPECT_EQ(fog.driftY, 40.0f);
  EXPECT_EQ(fog.fadeMin, 0.2f);
  EXPECT_EQ(fog.fadeMax, 1.0f);
  EXPECT_EQ(fog.transparency.Value(), 50);
  EXPECT_EQ(fog.Alpha(), 127);
}

TEST(Fog, PlacementDrawsPlaceDriftFadeAndSpinInThisOrder) {
  DS_FogConstructor fog;
  fog.SetSceneSize(400, 200);
  fog.driftX = 30.0f;
  fog.driftY = 10.0f;
  ParticleRecord p;
  // Resetting the generator makes the draws a fixed sequence, so the expected values are those
  // draws in order, each divided by 32767: place x, place y, drift x, drift y, fade, then spin.
  ResetRandForTests();
  fog.InitParticle(p);
  EXPECT_EQ(p.posX, 41.0f / 32767.0f * 400.0f);
  EXPECT_EQ(p.posY, 18467.0f / 32767.0f * 200.0f);
  // Each drift is -drift + r / 32767 × 2 × drift, which spans ±drift. For example, 6334 / 32767 ≈
  // 0.193 gives -30 + 11.6 ≈ -18.4.
  EXPECT_EQ(p.velX, -30.0f + 6334.0f / 32767.0f * 2.0f * 30.0f);
  EXPECT_EQ(p.velY, -10.0f + 26500.0f / 32767.0f * 2.0f * 10.0f);
  EXPECT_EQ(p.fade, 19169.0f / 32767.0f);
  // The spin is r / 32767 × 0.008 - 0.004, so it spans ±0.004 radians. For example, 15724 gives
  // about -0.00016.
  const Matrix spin = MatrixRotationZ(15724.0f / 32767.0f * 0.008f - 0.004f);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p.family[static_cast<std::size_t>(i)], spin.m[i / 4][i % 4]) << i;

  // Every spin lies within ±0.004 radians per frame.
  for (int i = 0; i < 200; ++i) {
    fog.InitParticle(p);
    // `asin` of the stored sine recovers the angle. The bottom-right entry must stay 1 for the
    // rotation to be pure.
    EXPECT_LE(std::fabs(std::asin(p.family[1])), 0.004f + 1e-6f);
    EXPECT_EQ(p.family[15], 1.0f);
  }
}

// The view fractions 0.25 to 0.75 of a 400 × 200 scene give x from 100 to 300 and y from 50 to
// 150. A velocity flips only when the step would carry the centre past an edge while it heads
// outward. At x 310 but moving left, nothing flips.
TEST(Fog, TheCentreBouncesInsideTheArea) {
  struct BounceCase {
    const char* what;
    float x, y, vx, vy;
    float velX, velY;  // afterwards
  };
  // The area is x 100 to 300, y 50 to 150; step 0.1.
  const BounceCase cases[] = {
      {"inside", 200, 100, -20, 20, -20, 20},
      {"past the bottom", 200, 149, -20, 20, -20, -20},
      {"past the top", 200, 51, 20, -20, 20, 20},
      {"past the left", 101, 100, -20, 20, 20, 20},
      {"past the right", 299, 100, 20, -20, -20, -20},
      {"past a corner", 299, 149, 20, 20, -20, -20},
      {"already on its way back", 310, 100, -20, 0, -20, 0},
  };
  for (const BounceCase& c : cases) {
    SCOPED_TRACE(c.what);
    DS_FogConstructor fog;
    fog.SetSceneSize(400, 200);
    fog.viewX0 = 0.25f;
    fog.viewX1 = 0.75f;
    fog.viewY0 = 0.25f;
    fog.viewY1 = 0.75f;
    // A fresh clock moved to 0.1 gives the step of 0.1 that the cases assume. For example, 149 +
    // 0.1 × 20 = 151 lies past 150, so velY turns.
    fog.AdvanceClock(0.1f);
    ParticleRecord p = Puff(c.x, c.y, c.vx, c.vy);
    Spin(p, 0.0f);
    fog.MoveParticle(p);
    EXPECT_EQ(p.velX, c.velX);
    EXPECT_EQ(p.velY, c.velY);
    // The position advances by the whole step even when the velocity flips. It is neither
    // reflected nor redrawn.
    EXPECT_EQ(p.posX, c.x + 0.1f * c.vx) << "never placed anew";
  }
}

// With transparency 0, the alpha is 255 × fade. A fadeVelocity of 2 over frames of 0.05 moves the
// fade 0.1 per frame, so the 0.4 range is crossed in about four frames.
TEST(Fog, PulsesBetweenItsBoundsWithoutBeingPlacedAnew) {
  DS_FogConstructor fog;
  fog.SetSceneSize(400, 200);
  fog.fadeMin = 0.3f;
  fog.fadeMax = 0.7f;
  fog.transparency.SetValue(0);
  ParticleRecord p = Puff(200, 100, 0, 0);
  Spin(p, 0.0f);
  p.fadeVelocity = 2.0f;
  float lowest = 1.0f;
  float highest = 0.0f;
  int turns = 0;
  for (int frame = 1; frame <= 100; ++frame) {
    fog.AdvanceClock(static_cast<float>(frame) * 0.05f);
    const float velocity = p.fadeVelocity;
    fog.MoveParticle(p);
    // A turn is any frame whose MoveParticle changed the fade velocity.
    turns += velocity != p.fadeVelocity ? 1 : 0;
    lowest = std::min(lowest, p.fade);
    highest = std::max(highest, p.fade);
    EXPECT_EQ(p.argb >> 24, static_cast<std::uint32_t>(255.0f * p.fade));
  }
  // The extremes equal the bounds exactly, so the fade is held at each bound rather than
  // overshooting it.
  EXPECT_EQ(lowest, 0.3f);
  EXPECT_EQ(highest, 0.7f);
  EXPECT_GE(turns, 10);  // 5 units of scaled time at 2 per unit over a range of 0.4
  EXPECT_EQ(p.posX, 200.0f);
  EXPECT_EQ(p.posY, 100.0f);
}

TEST(Fog, TurnsByAFixedAnglePerFrameWhateverTheFrameRate) {
  struct RateCase {
    int framesPerSecond;
    float turned;  // radians after one second
  };
  // The angle is per frame, not per second. For example, 30 frames turn 0.09 radians and 60 frames
  // turn 0.18.
  const RateCase cases[] = {{30, 30 * 0.003f}, {60, 60 * 0.003f}};
  for (const RateCase& c : cases) {
    SCOPED_TRACE(c.framesPerSecond);
    DS_FogConstructor fog;
    fog.SetSceneSize(400, 200);
    ParticleRecord p = Puff(200, 100, 0, 0);
    Spin(p, 0.003f);
    for (int frame = 1; frame <= c.framesPerSecond; ++frame) {
      fog.AdvanceClock(static_cast<float>(frame) / static_cast<float>(c.framesPerSecond));
      fog.MoveParticle(p);
    }
    EXPECT_NEAR(AngleOf(p.axisU), c.turned, 1e-5f);
    // axisV starts at π/2, so it is measured from there.
    EXPECT_NEAR(AngleOf(p.axisV) - kPi / 2, c.turned, 1e-5f) << "both axes turn together";
  }
  // A layer at speed 0 stands still but its puffs still turn.
  DS_FogConstructor still;
  still.SetSceneSize(400, 200);
  // At speed 0, the 10 × 10 velocity leaves posX at 200, yet 10 frames at -0.002 still turn the
  // puff by -0.02.
  still.speed.SetValue(0);
  ParticleRecord p = Puff(200, 100, 10, 10);
  Spin(p, -0.002f);
  for (int frame = 1; frame <= 10; ++frame) {
    still.AdvanceClock(static_cast<float>(frame) / 30.0f);
    still.MoveParticle(p);
  }
  EXPECT_NEAR(AngleOf(p.axisU), -0.02f, 1e-6f);
  EXPECT_EQ(p.posX, 200.0f);
}

// Two million repeated rotations would let rounding stretch or shear the axes. The checks hold
// their lengths to 1 within 1e-5 and keep them perpendicular within 1e-4. No AdvanceClock is
// called here.
TEST(Fog, APuffKeepsItsSizeThroughDaysOfTurning) {
  DS_FogConstructor fog;
  fog.SetSceneSize(400, 200);
  for (const float angle : {0.001f, -0.0037f, 0.004f}) {
    SCOPED_TRACE(angle);
    ParticleRecord p = Puff(200, 100, 0, 0);
    Spin(p, angle);
    // Two million frames: over nine hours at 60 frames a second.
    for (int frame = 0; frame < 2000000; ++frame) fog.MoveParticle(p);
    EXPECT_NEAR(std::hypot(p.axisU.x, p.axisU.y), 1.0f, 1e-5f);
    EXPECT_NEAR(std::hypot(p.axisV.x, p.axisV.y), 1.0f, 1e-5f);
    EXPECT_NEAR(p.axisU.x * p.axisV.x + p.axisU.y * p.axisV.y, 0.0f, 1e-4f) << "still square";
  }
}

}  // namespace
}  // namespace tl::test
