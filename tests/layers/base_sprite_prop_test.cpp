// The sprite properties: defaults, the derived alpha, the strip frame order and
// copies made for run-time objects.

#include "layers/base/base_sprite_prop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "tests/layers/layer_test_support.h"

namespace tl {
namespace {

using test::TestSpriteLayer;

// A layer straight from construction, with no read and no scene size; Alpha 255 follows from
// transparency 0.
TEST(SpriteProps, Defaults) {
  const TestSpriteLayer layer;
  EXPECT_EQ(layer.count.Value(), 1u);
  EXPECT_EQ(layer.transparency.Value(), 0u);
  EXPECT_EQ(layer.Alpha(), 255);
  EXPECT_EQ(layer.blendMode.Value(), 0);
  EXPECT_EQ(layer.color.Value(), 0x00FFFFFFu);
  EXPECT_EQ(layer.fadeMax, 1.0f);
  EXPECT_EQ(layer.sizeMin, 1.0f);
  EXPECT_EQ(layer.sizeMax, 1.0f);
  EXPECT_EQ(layer.reservedCount, 1u);
  EXPECT_EQ(layer.stripFrames, 1u);
  EXPECT_FALSE(layer.stripEnabled);
  EXPECT_EQ(layer.speed.Value(), 50u);
}

TEST(SpriteProps, AlphaFollowsTransparency) {
  struct Case {
    std::uint32_t transparency;
    std::uint8_t alpha;
  };
  // truncate(255 − 2.55 × t) in float steps.
  const Case cases[] = {{0, 255}, {1, 252}, {30, 178}, {50, 127}, {99, 2}, {100, 0}};
  TestSpriteLayer layer;
  for (const Case& c : cases) {
    // Worked: t = 30 gives 2.55 × 30 = 76.5 and 255 − 76.5 = 178.5, truncated to 178; t = 1 gives
    // 252.45, so 252. Alpha is checked right after SetValue with no other call, so the set itself
    // derives it.
    layer.transparency.SetValue(c.transparency);
    EXPECT_EQ(layer.Alpha(), c.alpha) << "transparency " << c.transparency;
  }
}

// NextStripFrame gives (index + 1) mod stripFrames: index 9 with 4 frames gives 10 mod 4 = 2 and
// index 3 gives 0, so an index past the strip is not clamped first.
TEST(SpriteProps, NextStripFrameWrapsAndSurvivesAnEmptyStrip) {
  struct Case {
    std::uint32_t frames;
    std::uint32_t index;
    std::uint32_t next;
  };
  const Case cases[] = {
      {4, 0, 1}, {4, 2, 3}, {4, 3, 0}, {1, 0, 0}, {4, 9, 2}, {0, 0, 0},  // no frames: 0 instead of a division by zero
      {0, 7, 0},
  };
  TestSpriteLayer layer;
  for (const Case& c : cases) {
    layer.stripFrames = c.frames;
    EXPECT_EQ(layer.NextStripFrame(c.index), c.next) << c.frames << " frames, index " << c.index;
  }
}

// The original's bytes are taken before the copy is made, and the copy's write form must equal
// them, so any field the copy drops or changes shows.
TEST(SpriteProps, CopyIsDeepAndIndependent) {
  ScreenContext screen = test::SceneScreen(1600, 900);
  auto original = std::make_unique<TestSpriteLayer>();
  // The scene size comes first so that the top edge 450 sets the fraction 450 ÷ 900 = 0.5.
  original->SetSceneSize(1600, 900);
  original->name = u"Dust";
  original->count.SetValue(12);
  original->transparency.SetValue(50);
  original->color.SetValue(0x000080FF);
  original->spriteImage.SetValue({u"dust.png", 3});
  original->legacyFrameDurations = {0.5f};
  original->stripFrames = 6;
  original->viewRect.top.SetValue(450);
  const test::Bytes before = test::WriteBytes([&](DS_IOF_W& w) { original->Write(w); });

  std::unique_ptr<DS_ABObj> object = original->CreateObject(screen);
  ASSERT_NE(object, nullptr);
  // The static_cast holds because TestSpriteLayer::CreateObject builds a
  // ClockObject<TestSpriteLayer>.
  auto& copy = static_cast<test::ClockObject<TestSpriteLayer>&>(*object).Typed();
  EXPECT_EQ(test::WriteBytes([&](DS_IOF_W& w) { copy.Write(w); }), before);
  EXPECT_EQ(copy.Alpha(), 127);
  EXPECT_EQ(copy.legacyFrameDurations, original->legacyFrameDurations);

  original.reset();
  // The copy keeps its own scale for the derived alpha, and its own bindings.
  copy.transparency.SetValue(100);
  EXPECT_EQ(copy.Alpha(), 0);
  // 675 ÷ 900 = 0.75: the copy divides by the 1600 × 900 scene size its ClockObject took from the
  // screen.
  copy.viewRect.bottom.SetValue(675);
  EXPECT_EQ(copy.viewY1, 0.75f);
}

}  // namespace
}  // namespace tl
