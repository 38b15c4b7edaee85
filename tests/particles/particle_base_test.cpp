// The particle base: the common set-up of a record, the colour packing, the
// random helpers over the process generator and the tests against the view
// area.

#include "layers/particles/particle_system_ctrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/crt/rand.h"
#include "tests/particles/particle_test_support.h"

namespace tl {
namespace {

using test::StillParticles;

// One set-up case: the picture aspect and strip settings handed to CreateParticleRecord, with the
// record aspect and half extents the test expects at size 40 and size factor 1.
struct RecordCase {
  const char* what;
  float pictureAspect;
  bool strip;
  std::uint32_t stripFrames;
  float aspect;  // expected record aspect
  float halfWidth;
  float halfHeight;
};

TEST(ParticleRecordSetUp, HalfExtentsFollowTheFrameAspect) {
  // size 40 and size factor 1: e = 20, the larger side is 40.
  const RecordCase cases[] = {
      {"aspect exactly 1 takes the second branch", 1.0f, false, 1, 1.0f, 20.0f, 20.0f},
      {"a wide picture", 0.5f, false, 1, 0.5f, 20.0f, 10.0f},
      {"a tall picture", 2.0f, false, 1, 2.0f, 10.0f, 20.0f},
      {"a strip of four wide frames: each frame is square", 0.25f, true, 4, 1.0f, 20.0f, 20.0f},
      {"a strip that is off ignores its frames", 0.25f, false, 4, 0.25f, 20.0f, 5.0f},
      {"a strip of 0 frames counts as one frame", 0.5f, true, 0, 0.5f, 20.0f, 10.0f},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh layer per case, so strip settings from one case never reach the next.
    StillParticles layer;
    layer.size.SetValue(40);
    layer.stripEnabled = c.strip;
    layer.stripFrames = c.stripFrames;
    ParticleRecord record;
    // Non-zero values in these three fields show that the set-up overwrites whatever the record
    // held before.
    record.familyB = 7.0f;  // stale values are cleared
    record.family[15] = 7.0f;
    record.markTime = 7.0f;
    layer.CreateParticleRecord(record, c.pictureAspect);
    EXPECT_EQ(record.aspect, c.aspect);
    EXPECT_EQ(record.halfWidth, c.halfWidth);
    EXPECT_EQ(record.halfHeight, c.halfHeight);
    EXPECT_EQ(record.sizeFactor, 1.0f);
    EXPECT_EQ(record.posX, 100.0f);
    EXPECT_EQ(record.posY, 100.0f);
    EXPECT_EQ(record.axisU, (Vector3{1, 0, 0}));
    EXPECT_EQ(record.axisV, (Vector3{0, 1, 0}));
    EXPECT_EQ(record.texU0, 0.0f);
    EXPECT_EQ(record.texU1, 1.0f);
    EXPECT_EQ(record.texV0, 0.0f);
    EXPECT_EQ(record.texV1, 1.0f);
    EXPECT_EQ(record.familyB, 0.0f);
    EXPECT_EQ(record.family[15], 0.0f);
    EXPECT_EQ(record.markTime, 0.0f);
  }
}

// Swapped bounds must still give factors between 0.5 and 2. The 500 draws must also come near both
// ends, so a factor stuck at one bound fails the spread checks.
TEST(ParticleRecordSetUp, SizeFactorLiesBetweenTheBoundsInEitherOrder) {
  struct Bounds {
    float sizeMin, sizeMax;
  };
  for (const Bounds bounds : {Bounds{0.5f, 2.0f}, Bounds{2.0f, 0.5f}}) {
    StillParticles layer;
    layer.sizeMin = bounds.sizeMin;
    layer.sizeMax = bounds.sizeMax;
    layer.size.SetValue(10);
    // Resetting the generator gives the same 500 draws on every run and for both orders.
    ResetRandForTests();
    // Both start values lie outside the range on the wrong side, so the first draw replaces both.
    float lowest = 10.0f, highest = 0.0f;
    for (int i = 0; i < 500; ++i) {
      ParticleRecord record;
      layer.CreateParticleRecord(record, 1.0f);
      lowest = std::min(lowest, record.sizeFactor);
      highest = std::max(highest, record.sizeFactor);
      // At aspect 1 the half width is factor × size × 0.5; factor 1.5 with size 10 gives 7.5.
      EXPECT_EQ(record.halfWidth, record.sizeFactor * 10.0f * 0.5f);
    }
    EXPECT_GE(lowest, 0.5f);
    EXPECT_LE(highest, 2.0f);
    EXPECT_LT(lowest, 0.6f) << "the factors spread over the whole range";
    EXPECT_GT(highest, 1.9f);
  }
}

// A colour case: the layer's transparency and colour, the record's fade, and the packed value
// expected from UpdateColor.
struct ColorCase {
  const char* what;
  std::uint32_t transparency;
  float fade;
  std::uint32_t color;  // 0x00BBGGRR
  std::uint32_t argb;
};

// The cases show alpha as the integer part of 255 × (1 − transparency / 100) × fade, kept to its
// low byte, with red and blue swapped from 0x00BBGGRR. Transparency 50 gives 127.5, so 0x7F. Fade
// 2 gives 510 = 0x1FE, so 0xFE. Fade −0.5 gives −127, so 0x81.
TEST(ParticleColor, AlphaTimesFadeOverTheLayerColour) {
  // A NaN fade is a case of its own, and the expected alpha for it is 0.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const ColorCase cases[] = {
      {"opaque white", 0, 1.0f, 0x00FFFFFF, 0xFFFFFFFF},
      {"red and blue change places", 0, 1.0f, 0x00336699, 0xFF996633},
      {"half faded: truncate(127.5)", 0, 0.5f, 0x00336699, 0x7F996633},
      {"transparency 50 gives alpha 127", 50, 1.0f, 0x00000000, 0x7F000000},
      {"transparency 100 gives alpha 0", 100, 1.0f, 0x000000FF, 0x00FF0000},
      {"the byte above 255 is kept modulo 256", 0, 2.0f, 0x00FFFFFF, 0xFEFFFFFF},
      {"a negative product wraps as two's complement", 0, -0.5f, 0x00FFFFFF, 0x81FFFFFF},
      {"a product beyond 32 bits gives 0", 0, 1e10f, 0x00FFFFFF, 0x00FFFFFF},
      {"NaN gives 0", 0, nan, 0x00FFFFFF, 0x00FFFFFF},
      {"the colour's top byte is ignored", 0, 1.0f, 0xAB010203, 0xFF030201},
  };
  for (const ColorCase& c : cases) {
    SCOPED_TRACE(c.what);
    StillParticles layer;
    layer.transparency.SetValue(c.transparency);
    layer.color.SetValue(c.color);
    ParticleRecord record;
    record.fade = c.fade;
    layer.UpdateColor(record);
    // std::hex prints the actual value in the same hexadecimal form as the table.
    EXPECT_EQ(record.argb, c.argb) << std::hex << record.argb;
  }
}

// After the reset each helper takes one number from the process generator. RandomSign gives −1 on
// an odd number and +1 on an even one, and RandomUnit divides by 32767. RandomRange scales that
// unit onto the range, and RandomChance is true on an odd number.
TEST(ParticleRandom, DrawsFollowTheProcessGenerator) {
  // The generator's first numbers are 41, 18467, 6334, 26500.
  ResetRandForTests();
  EXPECT_EQ(DS_ParticleSystemCtrl::RandomSign(), -1.0f);  // 41 is odd
  EXPECT_EQ(DS_ParticleSystemCtrl::RandomUnit(), 18467.0f / 32767.0f);
  EXPECT_EQ(DS_ParticleSystemCtrl::RandomSign(), 1.0f);  // 6334 is even
  EXPECT_EQ(DS_ParticleSystemCtrl::RandomRange(10.0f, 20.0f), 10.0f + 26500.0f / 32767.0f * 10.0f);

  ResetRandForTests();
  EXPECT_TRUE(DS_ParticleSystemCtrl::RandomChance());  // odd: yes
  // One draw is taken by hand, so the next RandomChance sees 6334, which is even.
  Rand();
  EXPECT_FALSE(DS_ParticleSystemCtrl::RandomChance());  // 6334
}

// One placement of a sprite, with the answer expected from each side test of the layer.
struct SideCase {
  const char* what;
  float posX, posY, halfWidth, halfHeight;
  bool left, right, below, above, crossesTop, crossesBottom, crossesRight;
};

// The edges are the centre ± half extent. At x 39 a half width of 10 reaches 49 and is left of the
// area, while at x 40 it touches 50 and is not. At x 145 it reaches 155 and crosses the right
// edge, but with half width −10 it reaches only 135. At y 86 the top is 81, below 80; at y 14 the
// bottom is 19, above 20.
TEST(ParticleView, SidesOfTheViewArea) {
  // The area: x 50 to 150, y 20 to 80.
  const SideCase cases[] = {
      {"inside", 100, 50, 10, 5, false, false, false, false, false, false, false},
      {"just left of it", 39, 50, 10, 5, true, false, false, false, false, false, false},
      {"left, mirrored sprite", 39, 50, -10, 5, true, false, false, false, false, false, false},
      {"touching the left edge", 40, 50, 10, 5, false, false, false, false, false, false, false},
      {"right of it", 161, 50, 10, 5, false, true, false, false, false, false, true},
      {"over the right edge", 145, 50, 10, 5, false, false, false, false, false, false, true},
      {"a mirrored sprite reaches left of its centre", 145, 50, -10, 5, false, false, false, false, false, false,
       false},
      {"below it", 100, 86, 10, 5, false, false, true, false, false, true, false},
      {"over the bottom edge", 100, 78, 10, 5, false, false, false, false, false, true, false},
      {"above it", 100, 14, 10, 5, false, false, false, true, true, false, false},
      {"over the top edge", 100, 22, 10, 5, false, false, false, false, true, false, false},
  };
  StillParticles layer;
  // A 200 × 100 scene with fractions 0.25 to 0.75 and 0.2 to 0.8 gives the area checked below: 200
  // × 0.25 = 50 and 100 × 0.8 = 80.
  layer.SetSceneSize(200, 100);
  layer.viewX0 = 0.25f;
  layer.viewX1 = 0.75f;
  layer.viewY0 = 0.2f;
  layer.viewY1 = 0.8f;
  const ViewArea area = layer.View();
  EXPECT_EQ(area.x0, 50.0f);
  EXPECT_EQ(area.x1, 150.0f);
  // FLOAT_EQ is used for y because 0.2 and 0.8 are not exact in binary, so the product may be a
  // rounding step off.
  EXPECT_FLOAT_EQ(area.y0, 20.0f);
  EXPECT_FLOAT_EQ(area.y1, 80.0f);
  for (const SideCase& c : cases) {
    SCOPED_TRACE(c.what);
    ParticleRecord p;
    p.posX = c.posX;
    p.posY = c.posY;
    p.halfWidth = c.halfWidth;
    p.halfHeight = c.halfHeight;
    EXPECT_EQ(layer.IsLeftOfView(p), c.left);
    EXPECT_EQ(layer.IsRightOfView(p), c.right);
    EXPECT_EQ(layer.IsBelowView(p), c.below);
    EXPECT_EQ(layer.IsAboveView(p), c.above);
    EXPECT_EQ(layer.CrossesTop(p), c.crossesTop);
    EXPECT_EQ(layer.CrossesBottom(p), c.crossesBottom);
    EXPECT_EQ(layer.CrossesRight(p), c.crossesRight);
  }
}

// Only the x fractions are set. The checks expect x within 50 to 150 less the half width 10,
// giving 60 to 140, and y within the 100-pixel height less the half height 5, giving 5 to 95. The
// near-bound checks show that the points spread to those edges.
TEST(ParticleView, RandomPointInsideKeepsTheWholeSpriteInTheArea) {
  StillParticles layer;
  layer.SetSceneSize(200, 100);
  layer.viewX0 = 0.25f;
  layer.viewX1 = 0.75f;
  ParticleRecord p;
  p.halfWidth = 10;
  p.halfHeight = 5;
  ResetRandForTests();
  float lowestX = 1000, highestX = 0, lowestY = 1000, highestY = 0;
  for (int i = 0; i < 1000; ++i) {
    const Vector3 point = layer.RandomPointInsideView(p);
    lowestX = std::min(lowestX, point.x);
    highestX = std::max(highestX, point.x);
    lowestY = std::min(lowestY, point.y);
    highestY = std::max(highestY, point.y);
    // Every point lies in the picture plane, with z 0.
    EXPECT_EQ(point.z, 0.0f);
  }
  EXPECT_GE(lowestX, 60.0f);
  EXPECT_LE(highestX, 140.0f);
  EXPECT_GE(lowestY, 5.0f);
  EXPECT_LE(highestY, 95.0f);
  EXPECT_LT(lowestX, 62.0f);
  EXPECT_GT(highestY, 93.0f);
}

// The copy must be a StillParticles with the same settings and its clock back at 0, though the
// source advanced by 0.1. Changing the copy's count must leave the source's count as it was.
TEST(ParticleLayerCopy, CloneIsDeepAndStartsItsClockAtZero) {
  StillParticles layer;
  layer.count.SetValue(12);
  layer.fadeSpeed = 2.5f;
  layer.color.SetValue(0x00123456);
  layer.spriteImage.SetValue(FileLinkKey{u"dot.png", 3});
  // Advancing the source first makes the zero-clock checks on the copy meaningful.
  layer.AdvanceClock(0.1f);
  const std::unique_ptr<DS_ParticleSystemCtrl> copy = layer.Clone();
  ASSERT_NE(dynamic_cast<StillParticles*>(copy.get()), nullptr);
  EXPECT_EQ(copy->count.Value(), 12u);
  EXPECT_EQ(copy->fadeSpeed, 2.5f);
  EXPECT_EQ(copy->color.Value(), 0x00123456u);
  EXPECT_EQ(copy->spriteImage.Value(), (FileLinkKey{u"dot.png", 3}));
  EXPECT_EQ(copy->scaledTime, 0.0f);
  EXPECT_EQ(copy->lastTime, 0.0f);
  // If the two shared this property, the change would show in the source.
  copy->count.SetValue(3);
  EXPECT_EQ(layer.count.Value(), 12u);
}

}  // namespace
}  // namespace tl
