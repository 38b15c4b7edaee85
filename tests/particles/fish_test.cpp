// Fish, birds and ghosts: placement and mirroring, the turns at the edges of
// the area, the change of course on real time, the birds' minimum speeds,
// the ghosts' fading, and the stored forms.

#include "layers/particles/fish_constructor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <typeinfo>

#include "archive/factory.h"
#include "layers/particles/bird_constructor.h"
#include "layers/particles/ghost_constructor.h"
#include "layers/particles/particle_layers.h"
#include "platform/crt/rand.h"
#include "tests/particles/particle_test_support.h"

namespace tl::test {
namespace {

constexpr float R41 = 41.0f / 32767.0f;  // the generator's first draws as r
constexpr float R18467 = 18467.0f / 32767.0f;
constexpr float R6334 = 6334.0f / 32767.0f;
constexpr float R26500 = 26500.0f / 32767.0f;
constexpr float R19169 = 19169.0f / 32767.0f;

// A creature of half extents 10 × 5 at (x, y) with velocity (vx, vy).
ParticleRecord Creature(float x, float y, float vx, float vy) {
  ParticleRecord p;
  p.posX = x;
  p.posY = y;
  p.velX = vx;
  p.velY = vy;
  p.halfWidth = vx < 0 ? -10.0f : 10.0f;
  p.halfHeight = 5.0f;
  p.sizeFactor = 1.0f;
  p.fade = 1.0f;
  p.axisU = Vector3{1, 0, 0};
  p.axisV = Vector3{0, 1, 0};
  return p;
}

TEST(Fish, PlacementDrawsTheVelocityThenThePlaceAndFacesTheMotion) {
  DS_FishConstructor fish;
  fish.SetSceneSize(400, 200);
  fish.size.SetValue(40);
  fish.viewX0 = 0.5f;
  ParticleRecord p;
  p.sizeFactor = 0.5f;
  p.aspect = 0.5f;
  ResetRandForTests();
  fish.InitParticle(p);
  EXPECT_EQ(p.velX, -80.0f + R41 * 2.0f * 80.0f);
  EXPECT_EQ(p.velY, -50.0f + R18467 * 2.0f * 50.0f);
  EXPECT_EQ(p.posX, 200.0f + R6334 * 200.0f);
  EXPECT_EQ(p.posY, R26500 * 200.0f);
  EXPECT_EQ(p.velZ, 0.0f);
  // Moving left, so mirrored: e = 10 at aspect 0.5.
  ASSERT_LT(p.velX, 0.0f);
  EXPECT_EQ(p.halfWidth, -10.0f);
  EXPECT_EQ(p.halfHeight, 5.0f);

  // A fish that moves right is not mirrored.
  ResetRandForTests(12345);
  for (int i = 0; i < 50; ++i) {
    fish.InitParticle(p);
    EXPECT_EQ(p.halfWidth < 0.0f, p.velX < 0.0f);
    EXPECT_LE(std::fabs(p.velX), 80.0f);
    EXPECT_LE(std::fabs(p.velY), 50.0f);
  }
}

TEST(Fish, TurnsAtTheSidesOnlyOnceWhollyOutside) {
  struct SideCase {
    const char* what;
    float x, vx;
    float velX;  // afterwards
    float halfWidth;
  };
  // Step 0.1: a move of 2 pixels at speed 20.
  const SideCase cases[] = {
      {"partly out on the left goes on", 5, -20, -20, -10},
      {"wholly out on the left turns right", -9, -20, 20, 10},
      {"partly out on the right goes on", 395, 20, 20, 10},
      {"wholly out on the right turns left", 409, 20, -20, -10},
      {"wholly out on the left but already turned", -15, 20, 20, 10},
  };
  for (const SideCase& c : cases) {
    SCOPED_TRACE(c.what);
    DS_FishConstructor fish;
    fish.SetSceneSize(400, 200);
    fish.AdvanceClock(0.1f);
    ParticleRecord p = Creature(c.x, 100, c.vx, 0);
    fish.MoveParticle(p);
    EXPECT_EQ(p.velX, c.velX);
    EXPECT_EQ(p.halfWidth, c.halfWidth);
  }
}

TEST(Fish, AFishThatLeftOnTheLeftTurnsAndSwimsBackIn) {
  DS_FishConstructor fish;
  fish.SetSceneSize(400, 200);
  ParticleRecord p = Creature(30, 100, -40, 0);
  float leftmost = p.posX;
  bool turned = false;
  for (int frame = 1; frame <= 60 && !turned; ++frame) {
    fish.AdvanceClock(static_cast<float>(frame) * 0.05f);
    p.markTime = fish.lastTime;  // no change of course in this test
    fish.MoveParticle(p);
    leftmost = std::min(leftmost, p.posX);
    turned = p.velX > 0;
  }
  ASSERT_TRUE(turned);
  EXPECT_LT(leftmost + 10.0f, 0.0f) << "wholly out before turning";
  EXPECT_GT(p.halfWidth, 0.0f) << "facing right";
  for (int frame = 61; frame <= 120; ++frame) {
    fish.AdvanceClock(static_cast<float>(frame) * 0.05f);
    p.markTime = fish.lastTime;
    fish.MoveParticle(p);
  }
  EXPECT_GT(p.posX - 10.0f, 0.0f) << "back inside";
}

TEST(Fish, TurnsAsSoonAsTheTopOrBottomEdgeLeaves) {
  struct EdgeCase {
    const char* what;
    float y, vy;
    float velY;
  };
  // The area is y 40 to 160; half height 5, step 0.1.
  const EdgeCase cases[] = {
      {"top edge still inside", 47, -20, -20},
      {"top edge out", 46, -20, 20},
      {"bottom edge still inside", 153, 20, 20},
      {"bottom edge out", 154, 20, -20},
      {"bottom edge out, already turned", 160, -20, -20},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.what);
    DS_FishConstructor fish;
    fish.SetSceneSize(400, 200);
    fish.viewY0 = 0.2f;
    fish.viewY1 = 0.8f;
    fish.AdvanceClock(0.1f);
    ParticleRecord p = Creature(200, c.y, 20, c.vy);
    fish.MoveParticle(p);
    EXPECT_EQ(p.velY, c.velY);
  }
}

TEST(Fish, CourseChangesEverySecondOfRealTimeEvenAtSpeedZero) {
  DS_FishConstructor fish;
  fish.SetSceneSize(400, 200);
  fish.speed.SetValue(0);
  ParticleRecord p = Creature(200, 100, -30, 10);

  fish.AdvanceClock(0.9f);
  fish.MoveParticle(p);
  EXPECT_EQ(p.markTime, 0.0f) << "not a second yet";
  EXPECT_EQ(p.velX, -30.0f);

  // An odd draw (41): a new course, keeping the horizontal direction.
  ResetRandForTests();
  fish.AdvanceClock(1.1f);
  fish.MoveParticle(p);
  EXPECT_EQ(fish.scaledTime, 0.0f);
  EXPECT_EQ(p.markTime, 1.1f);
  EXPECT_EQ(p.velX, -(-80.0f + R18467 * 160.0f)) << "drawn positive, kept pointing left";
  EXPECT_EQ(p.velY, -50.0f + R6334 * 100.0f);
  EXPECT_EQ(p.halfWidth, -10.0f);
  EXPECT_EQ(p.posX, 200.0f) << "standing still";

  // Within the next second nothing is drawn.
  fish.AdvanceClock(2.0f);
  const ParticleRecord before = p;
  fish.MoveParticle(p);
  EXPECT_EQ(p.velY, before.velY);
  EXPECT_EQ(p.markTime, 1.1f);

  // An even draw: the chance is used up, the course stays.
  ResetRandForTests();
  Rand();
  Rand();  // the next draw is 6334
  fish.AdvanceClock(2.2f);
  fish.MoveParticle(p);
  EXPECT_EQ(p.markTime, 2.2f);
  EXPECT_EQ(p.velY, before.velY);
}

TEST(Bird, SlowBirdsAreSpedUp) {
  struct SpeedCase {
    float vy;
    float velY;  // afterwards: |v| < 35 becomes v × 3 ÷ 7 + 35
  };
  const SpeedCase cases[] = {
      {0.0f, 35.0f},     {14.0f, 41.0f},   {-14.0f, 29.0f}, {-34.9f, 20.0429f},
      {34.9f, 49.9571f}, {-35.0f, -35.0f}, {40.0f, 40.0f},  {-50.0f, -50.0f},
  };
  for (const SpeedCase& c : cases) {
    SCOPED_TRACE(c.vy);
    DS_BirdConstructor bird;  // speeds 80 and 50; step 0, lastTime 0
    bird.SetSceneSize(400, 200);
    ParticleRecord p = Creature(200, 100, 70, c.vy);
    bird.MoveParticle(p);
    EXPECT_NEAR(p.velY, c.velY, 2e-3f);
    EXPECT_GE(std::fabs(p.velY), 0.4f * 50.0f - 1e-3f);
    EXPECT_EQ(p.velX, 70.0f) << "fast enough across";
  }
  // A slow horizontal speed is redrawn between 56 and 80, its sign kept.
  ResetRandForTests(777);
  for (const float vx : {10.0f, -10.0f, 0.5f, -55.0f}) {
    SCOPED_TRACE(vx);
    DS_BirdConstructor bird;
    bird.SetSceneSize(400, 200);
    ParticleRecord p = Creature(200, 100, vx, 45);
    bird.MoveParticle(p);
    EXPECT_EQ(std::signbit(p.velX), std::signbit(vx));
    EXPECT_GE(std::fabs(p.velX), 56.0f - 1e-3f);
    EXPECT_LE(std::fabs(p.velX), 80.0f);
  }
}

TEST(Ghost, FadesInAndOutAndReappearsElsewhere) {
  DS_GhostConstructor ghost;
  ghost.SetSceneSize(400, 200);
  ghost.fadeMin = 0.2f;
  ghost.fadeMax = 0.8f;
  ghost.transparency.SetValue(0);

  // Placed as a fish, then a fade of its own.
  ParticleRecord p;
  p.sizeFactor = 1.0f;
  ResetRandForTests();
  ghost.InitParticle(p);
  EXPECT_EQ(p.posX, R6334 * 400.0f);
  EXPECT_EQ(p.fade, R19169);

  ghost.AdvanceClock(0.1f);
  p = Creature(200, 100, 20, 0);
  p.fade = 0.75f;
  p.fadeVelocity = 1.0f;
  ghost.MoveParticle(p);
  EXPECT_EQ(p.fade, 0.8f);
  EXPECT_EQ(p.fadeVelocity, -1.0f);
  EXPECT_EQ(p.argb >> 24, static_cast<std::uint32_t>(255.0f * 0.8f));
  EXPECT_EQ(p.posX, 202.0f) << "moves as a fish";

  p.fade = 0.25f;
  ghost.MoveParticle(p);
  EXPECT_EQ(p.fade, 0.2f);
  EXPECT_EQ(p.fadeVelocity, 1.0f);
  EXPECT_NE(p.posX, 204.0f) << "faded out: placed anew";
  EXPECT_EQ(p.argb >> 24, static_cast<std::uint32_t>(255.0f * 0.2f));
}

// The stored creature forms: the family's header (and a fish header for
// birds and ghosts), the two speeds, then the sprite level.
struct CreatureForm {
  const char16_t* className;
  const std::type_info* type;
  std::uint32_t spriteVersion;
};

Bytes CreatureBytes(const CreatureForm& form) {
  return WriteBytes([&](DS_IOF_W& w) {
    if (form.type != &typeid(DS_FishConstructor)) WriteItemHeader(w, form.className, 1);
    WriteItemHeader(w, u"DS_FishConstructor", 1);
    w.WriteFloat(120.0f);  // speedX
    w.WriteFloat(35.5f);   // speedY
    WriteSpriteLevelBytes(w, form.spriteVersion, 2, SpriteLevelData{});
  });
}

TEST(Creatures, ReadFromTheirStoredFormsAndWrittenBack) {
  RegisterParticleLayers();
  const CreatureForm forms[] = {
      {DS_FishConstructor::kClassName, &typeid(DS_FishConstructor), 6},
      {DS_BirdConstructor::kClassName, &typeid(DS_BirdConstructor), 6},
      {DS_GhostConstructor::kClassName, &typeid(DS_GhostConstructor), 6},
      {DS_FishConstructor::kClassName, &typeid(DS_FishConstructor), 4},
      {DS_BirdConstructor::kClassName, &typeid(DS_BirdConstructor), 2},
  };
  for (const CreatureForm& form : forms) {
    SCOPED_TRACE(::testing::Message() << ToUtf8(form.className) << " over sprite level " << form.spriteVersion);
    const Bytes bytes = CreatureBytes(form);
    std::unique_ptr<DS_ABObj_Constructor> read;
    const ReadOutcome outcome = ReadBytes(bytes, [&](DS_IOF_Virtual& stream) { read = ReadLayer(stream); });
    EXPECT_FALSE(outcome.fault);
    EXPECT_EQ(outcome.remaining, 0u);
    const auto* fish = dynamic_cast<const DS_FishConstructor*>(read.get());
    ASSERT_NE(fish, nullptr);
    EXPECT_EQ(typeid(*fish), *form.type);
    EXPECT_EQ(fish->speedX, 120.0f);
    EXPECT_EQ(fish->speedY, 35.5f);
    EXPECT_EQ(fish->count.Value(), 59u);
    EXPECT_EQ(fish->name, u"Sparkles 3");
    EXPECT_EQ(fish->speed.Value(), form.spriteVersion < 3 ? 70u : 40u) << "an old sprite level's own speed wins";
    if (form.spriteVersion >= 3) {
      // Written in the current form, which these stored layers already have
      // (fields a sprite level of version 4 lacks are 0 there as here).
      EXPECT_EQ(WriteBytes([&](DS_IOF_W& w) { fish->Write(w); }), CreatureBytes({form.className, form.type, 6}));
    }
  }
}

}  // namespace
}  // namespace tl::test
