// Sparkles: placement, the twinkle that ties size to fade, the fade cycle
// that re-places a sparkle, and the stored form.

#include "layers/particles/sparkle_constructor.h"

#include <gtest/gtest.h>

#include <memory>

#include "archive/factory.h"
#include "layers/particles/particle_layers.h"
#include "platform/crt/rand.h"
#include "tests/particles/particle_test_support.h"

namespace tl::test {
namespace {

// viewX0 0.5 and viewY1 0.5 keep placement to the right half of the 400-wide scene and the top
// half of the 200-high one, so x lies in 200..400 and y in 0..100. Each velocity is a draw scaled
// to 0..1, times 50, minus 25, which keeps drift within ±25. familyA is set to 3 only to show that
// InitParticle clears it.
TEST(Sparkles, PlacedInTheViewAreaWithSlowDrift) {
  DS_SparkleConstructor layer;
  layer.SetSceneSize(400, 200);
  layer.viewX0 = 0.5f;
  layer.viewY1 = 0.5f;
  ResetRandForTests();
  for (int i = 0; i < 300; ++i) {
    ParticleRecord p;
    p.familyA = 3.0f;
    layer.InitParticle(p);
    EXPECT_GE(p.posX, 200.0f);
    EXPECT_LE(p.posX, 400.0f);
    EXPECT_GE(p.posY, 0.0f);
    EXPECT_LE(p.posY, 100.0f);
    EXPECT_GE(p.velX, -25.0f);
    EXPECT_LE(p.velX, 25.0f);
    EXPECT_GE(p.velY, -25.0f);
    EXPECT_LE(p.velY, 25.0f);
    EXPECT_GE(p.fade, 0.0f);
    EXPECT_LE(p.fade, 1.0f);
    EXPECT_EQ(p.familyA, 0.0f);
  }
  // The draws in their order: velX, velY, x, y, fade.
  ResetRandForTests();
  // After the reseed the draws are known. The first, 41, makes velX about -24.94. The third, 6334,
  // is about 0.193 of the 200-pixel range, so posX comes to about 238.7. y takes the fourth draw,
  // which is not checked.
  ParticleRecord p;
  layer.InitParticle(p);
  EXPECT_EQ(p.velX, 41.0f / 32767.0f * 50.0f - 25.0f);
  EXPECT_EQ(p.velY, 18467.0f / 32767.0f * 50.0f - 25.0f);
  EXPECT_EQ(p.posX, 200.0f + 6334.0f / 32767.0f * 200.0f);
  EXPECT_EQ(p.fade, 19169.0f / 32767.0f);
}

// With the clock never advanced, MoveParticle only sizes the sprite from fade. halfWidth runs
// linearly from half of d at fade 0 to d at fade 1, giving 7.5 at fade 0.5. halfHeight meets it at
// both ends but is 6.875 halfway. The aspect of 3 leaves both ends square.
TEST(Sparkles, TwinkleSizeFollowsFadeWhateverTheAspect) {
  struct TwinkleCase {
    float fade;
    float halfWidth, halfHeight;
  };
  // size 40, size factor 0.5: d = 10.
  const TwinkleCase cases[] = {{1.0f, 10.0f, 10.0f}, {0.0f, 5.0f, 5.0f}, {0.5f, 7.5f, 6.875f}};
  DS_SparkleConstructor layer;
  layer.SetSceneSize(400, 200);
  layer.size.SetValue(40);
  for (const TwinkleCase& c : cases) {
    ParticleRecord p;
    p.sizeFactor = 0.5f;
    p.aspect = 3.0f;
    p.fade = c.fade;
    p.posX = p.posY = 100.0f;
    layer.MoveParticle(p);  // step 0: nothing moves or fades
    EXPECT_EQ(p.halfWidth, c.halfWidth) << "fade " << c.fade;
    EXPECT_EQ(p.halfHeight, c.halfHeight) << "fade " << c.fade;
    EXPECT_EQ(p.posX, 100.0f);
  }
}

TEST(Sparkles, FadeTurnsAtItsBoundsAndAFadedSparkleMoves) {
  DS_SparkleConstructor layer;
  layer.SetSceneSize(400, 200);
  layer.fadeMin = 0.2f;
  layer.fadeMax = 0.9f;
  layer.transparency.SetValue(0);
  layer.speed.SetValue(50);
  layer.AdvanceClock(0.1f);  // step 0.1

  ParticleRecord p;
  p.posX = 10.0f;
  p.velX = 20.0f;
  p.fade = 0.85f;
  p.fadeVelocity = 1.0f;
  // At speed 50 the velocity applies at its own scale, so 10 + 20 × 0.1 gives 12. The fade would
  // overshoot 0.9, so it is held at fadeMax and turned. Alpha is 255 × 0.9 because transparency is
  // 0.
  layer.MoveParticle(p);
  EXPECT_FLOAT_EQ(p.posX, 12.0f);
  EXPECT_EQ(p.fade, 0.9f) << "stops at fadeMax";
  EXPECT_EQ(p.fadeVelocity, -1.0f) << "and turns";
  EXPECT_EQ(p.argb >> 24, static_cast<std::uint32_t>(255.0f * 0.9f));

  // Falling from 0.25 below fadeMin places the sparkle anew. After the reseed, its first draw, 41,
  // again becomes velX, and the off-scene -500 position is replaced.
  p.fade = 0.25f;
  p.posX = p.posY = -500.0f;
  ResetRandForTests();
  layer.MoveParticle(p);
  EXPECT_EQ(p.fade, 0.2f) << "restarts at fadeMin";
  EXPECT_EQ(p.fadeVelocity, 1.0f);
  EXPECT_GE(p.posX, 0.0f) << "at a new place in the area";
  EXPECT_GE(p.posY, 0.0f);
  EXPECT_EQ(p.velX, 41.0f / 32767.0f * 50.0f - 25.0f) << "with a new drift";
}

TEST(Sparkles, ReadFromTheSpriteLevel) {
  RegisterParticleLayers();
  // Only a sprite level follows the version 1 sparkle header, so every value checked below comes
  // from the sprite level. remaining 0 shows the reader takes nothing more.
  const Bytes bytes = WriteBytes([](DS_IOF_W& w) {
    WriteItemHeader(w, u"DS_SparkleConstructor", 1);
    WriteSpriteLevelBytes(w, 6, 2, SpriteLevelData{});
  });
  std::unique_ptr<DS_ABObj_Constructor> read;
  const ReadOutcome outcome = ReadBytes(bytes, [&](DS_IOF_Virtual& stream) { read = ReadLayer(stream); });
  EXPECT_FALSE(outcome.fault);
  EXPECT_EQ(outcome.remaining, 0u);
  const auto* sparkles = dynamic_cast<const DS_SparkleConstructor*>(read.get());
  ASSERT_NE(sparkles, nullptr);
  EXPECT_EQ(sparkles->name, u"Sparkles 3");
  EXPECT_EQ(sparkles->count.Value(), 59u);
  EXPECT_EQ(sparkles->size.Value(), 25u);
  EXPECT_EQ(sparkles->speed.Value(), 40u);
  EXPECT_EQ(sparkles->blendMode.Value(), 1);
  EXPECT_EQ(sparkles->fadeSpeed, 3.3f);
  EXPECT_EQ(sparkles->sizeMin, 0.6f);
  EXPECT_EQ(sparkles->spriteImage.Value(), (FileLinkKey{u"shelfpack.dll", 34}));

  // Written back, it reads the same and writes the same bytes again.
  const Bytes written = WriteBytes([&](DS_IOF_W& w) { sparkles->Write(w); });
  EXPECT_EQ(written, bytes);
}

}  // namespace
}  // namespace tl::test
