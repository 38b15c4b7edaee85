// The placed layer: its clock, the bindings from pixel edges to fractions, the
// layout update, the view quad, random points of the view area and copies.

#include "layers/base/view_obj_ctrl.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "params/media_control.h"
#include "platform/crt/rand.h"
#include "tests/layers/layer_test_support.h"

namespace tl {
namespace {

using test::TestViewLayer;

struct ClockCase {
  const char* what;
  std::uint32_t speed;
  // Absolute times handed to AdvanceClock in turn, starting from lastTime 0.
  std::vector<float> times;
  std::vector<float> steps;  // expected step after each time
};

// The step is the distance between the time and lastTime, in either direction, clamped to 0.2 and
// multiplied by speed × 0.02: going from 5.0 back to 4.9 gives 0.1 × 50 × 0.02 = 0.1.
TEST(LayerClock, StepIsTheClampedDistanceScaledBySpeed) {
  const ClockCase cases[] = {
      {"normal speed is real time", 50, {0.05f, 0.15f}, {0.05f, 0.1f}},
      {"speed 100 runs double", 100, {0.1f}, {0.2f}},
      {"a long frame counts 0.2 s; the first measures from 0", 50, {3.0f, 3.5f}, {0.2f, 0.2f}},
      {"time going backwards still advances", 50, {5.0f, 4.9f, 4.95f}, {0.2f, 0.1f, 0.05f}},
      {"speed 0 stands still", 0, {0.1f, 0.2f, 7.0f}, {0.0f, 0.0f, 0.0f}},
  };
  for (const ClockCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestViewLayer layer;
    layer.speed.SetValue(c.speed);
    float sum = 0.0f;
    for (std::size_t i = 0; i < c.times.size(); ++i) {
      layer.AdvanceClock(c.times[i]);
      EXPECT_NEAR(layer.step, c.steps[i], 1e-6f) << "frame " << i;
      sum += layer.step;
      // lastTime keeps the time as given, not a clamped one.
      EXPECT_EQ(layer.lastTime, c.times[i]);
    }
    // The test expects scaledTime to equal the steps summed in the same order, so exact equality
    // holds.
    EXPECT_EQ(layer.scaledTime, sum);
  }
}

TEST(LayerClock, ExactFloatSteps) {
  // step = min(d, 0.2) × speed × 0.02, each operation rounded to float.
  TestViewLayer layer;
  layer.speed.SetValue(37);
  layer.AdvanceClock(0.1f);
  // The first call measures from lastTime 0, so the distance is 0.1.
  EXPECT_EQ(layer.step, 0.1f * 37.0f * 0.02f);
  layer.AdvanceClock(1.0f);
  // From 0.1 to 1.0 the distance 0.9 is clamped to 0.2.
  EXPECT_EQ(layer.step, 0.2f * 37.0f * 0.02f);
  EXPECT_EQ(layer.scaledTime, 0.1f * 37.0f * 0.02f + 0.2f * 37.0f * 0.02f);
}

TEST(LayerView, ConstructionCoversTheWholeSceneOnceLaidOut) {
  TestViewLayer layer;
  // No scene size is known at construction: the pixels wait for a layout.
  EXPECT_EQ(layer.viewRect.right.Value(), 0);
  EXPECT_EQ(layer.viewRect.bottom.Value(), 0);
  // Once a scene size is set, the layout turns the default fractions 0, 1, 0, 1 into the edges 0,
  // 1600, 0, 900.
  layer.SetSceneSize(1600, 900);
  layer.UpdateLayoutFromFractions();
  EXPECT_EQ(layer.viewRect.left.Value(), 0);
  EXPECT_EQ(layer.viewRect.right.Value(), 1600);
  EXPECT_EQ(layer.viewRect.top.Value(), 0);
  EXPECT_EQ(layer.viewRect.bottom.Value(), 900);
  EXPECT_EQ(layer.viewX1, 1.0f);
  EXPECT_EQ(layer.viewY1, 1.0f);
  // Speed 50 makes the factor 50 × 0.02 = 1, real time.
  EXPECT_EQ(layer.speed.Value(), 50u);
  EXPECT_EQ(layer.scaledTime, 0.0f);
  EXPECT_EQ(layer.lastTime, 0.0f);
}

// Each edge binding sets its fraction as edge ÷ the layer's scene size: 400 ÷ 1600 = 0.25 and 225
// ÷ 900 = 0.25.
TEST(LayerView, EdgesSetFractionsWithTheLayersSceneSize) {
  TestViewLayer layer;
  layer.SetSceneSize(1600, 900);
  layer.viewRect.left.SetValue(400);
  layer.viewRect.right.SetValue(1200);
  layer.viewRect.top.SetValue(225);
  layer.viewRect.bottom.SetValue(450);
  EXPECT_EQ(layer.viewX0, 0.25f);
  EXPECT_EQ(layer.viewX1, 0.75f);
  EXPECT_EQ(layer.viewY0, 0.25f);
  EXPECT_EQ(layer.viewY1, 0.5f);
  // Edges set after a new scene size are divided by it: 200 ÷ 800 = 0.25, and −150 ÷ 300 = −0.5
  // shows negative edges are not clamped.
  layer.SetSceneSize(800, 300);
  layer.viewRect.left.SetValue(200);
  layer.viewRect.bottom.SetValue(-150);
  EXPECT_EQ(layer.viewX0, 0.25f);
  EXPECT_EQ(layer.viewY1, -0.5f);
  // The two further values of the rectangle are not edges.
  layer.viewRect.extraX.SetValue(5);
  EXPECT_EQ(layer.viewX0, 0.25f);
}

TEST(LayerView, NoSceneSizeYetLeavesTheFractions) {
  TestViewLayer layer;  // its construction delivers the edges 0 at once, with no scene size
  EXPECT_EQ(layer.viewX0, 0.0f);
  EXPECT_EQ(layer.viewX1, 1.0f);
  EXPECT_EQ(layer.viewY1, 1.0f);
  // Without a scene size the binding leaves viewX1 at 1 rather than dividing by a zero size.
  layer.viewRect.right.SetValue(300);
  EXPECT_EQ(layer.viewX1, 1.0f);
  std::array<DX_V::PT, 4> quad;
  // The quad built with a zero scene size must still hold no NaN.
  layer.GetViewQuad(quad);
  for (const DX_V::PT& vertex : quad) EXPECT_FALSE(std::isnan(vertex.x) || std::isnan(vertex.y));
}

// Vertices are fraction × scene size: X0 0.25 × 1600 = 400, X1 1200, Y0 0.5 × 900 = 450, Y1 900; v
// is 1 at Y1 and 0 at Y0, u is 0 at X0 and 1 at X1.
TEST(LayerView, ViewQuadCorners) {
  TestViewLayer layer;
  layer.SetSceneSize(1600, 900);
  layer.viewX0 = 0.25f;
  layer.viewX1 = 0.75f;
  layer.viewY0 = 0.5f;
  layer.viewY1 = 1.0f;
  std::array<DX_V::PT, 4> quad;
  layer.GetViewQuad(quad);
  struct Expected {
    float x, y, u, v;
  };
  // Order: (X0, Y1), (X0, Y0), (X1, Y1), (X1, Y0).
  const Expected expected[] = {{400, 900, 0, 1}, {400, 450, 0, 0}, {1200, 900, 1, 1}, {1200, 450, 1, 0}};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(quad[i].x, expected[i].x);
    EXPECT_EQ(quad[i].y, expected[i].y);
    EXPECT_EQ(quad[i].z, 1.0f);
    EXPECT_EQ(quad[i].u, expected[i].u);
    EXPECT_EQ(quad[i].v, expected[i].v);
  }
  // The test expects no hit even at a point inside the quad.
  EXPECT_FALSE(layer.HitTest(800.0f, 700.0f));
}

// Counts the notifications of one edge.
class ChangeCounter final : public MediaControlT<MediaParamTB<std::int32_t>> {
 public:
  // Attaching to the edge makes Update run on each notification it sends, which the counter
  // tallies.
  explicit ChangeCounter(MediaParamTB<std::int32_t>& param) { AttachTo(param); }
  void Update() override { ++changes; }
  int changes = 0;
};

// A layout assigns an edge only when its pixel value changes, so listeners hear nothing from
// unchanged edges.
TEST(LayerLayout, AssignsOnlyChangedEdges) {
  TestViewLayer layer;
  layer.SetSceneSize(1600, 900);
  layer.UpdateLayoutFromFractions();  // the whole scene
  // The counters are attached after the first layout so its assignments are not counted.
  ChangeCounter left(layer.viewRect.left);
  ChangeCounter right(layer.viewRect.right);
  ChangeCounter top(layer.viewRect.top);
  ChangeCounter bottom(layer.viewRect.bottom);
  layer.viewX0 = 1.0f / 3.0f;  // 533.33
  layer.viewY1 = -0.1f;        // -90, truncated toward zero

  layer.UpdateLayoutFromFractions();
  EXPECT_EQ(layer.viewRect.left.Value(), 533);
  EXPECT_EQ(layer.viewRect.right.Value(), 1600);
  EXPECT_EQ(layer.viewRect.top.Value(), 0);
  EXPECT_EQ(layer.viewRect.bottom.Value(), -90);
  EXPECT_EQ(left.changes, 1);
  // Right and top keep their values and are not assigned.
  EXPECT_EQ(right.changes, 0);
  EXPECT_EQ(top.changes, 0);
  EXPECT_EQ(bottom.changes, 1);

  // A second layout with the same fractions changes no edge, so no counter moves.
  layer.UpdateLayoutFromFractions();
  EXPECT_EQ(left.changes, 1);
  EXPECT_EQ(bottom.changes, 1);
}

TEST(LayerLayout, FollowsTheFractionsWithoutMovingThem) {
  // 53 ÷ 1600 × 1600 is 52.99999 in float: were the truncated pixels turned back
  // into the fraction, every layout would move the edge one pixel further.
  TestViewLayer layer;
  layer.SetSceneSize(1600, 900);
  layer.viewRect.left.SetValue(53);
  const float fraction = layer.viewX0;
  EXPECT_EQ(fraction, 53.0f / 1600.0f);
  // Three rounds show the edge stays at 52 and the fraction at 53 ÷ 1600 however often the layout
  // runs.
  for (int round = 0; round < 3; ++round) {
    layer.UpdateLayoutFromFractions();
    EXPECT_EQ(layer.viewRect.left.Value(), 52);
    EXPECT_EQ(layer.viewX0, fraction);
  }
}

// Out-of-range fractions saturate to the int32 limits on the side of their sign, and NaN gives 0.
TEST(LayerLayout, FractionsBeyondThePixelRangeSaturate) {
  TestViewLayer layer;
  layer.SetSceneSize(1600, 900);
  layer.viewX0 = std::numeric_limits<float>::quiet_NaN();
  layer.viewX1 = 1e30f;
  layer.viewY0 = -1e30f;
  layer.viewY1 = std::numeric_limits<float>::infinity();
  layer.UpdateLayoutFromFractions();
  EXPECT_EQ(layer.viewRect.left.Value(), 0);
  EXPECT_EQ(layer.viewRect.right.Value(), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(layer.viewRect.top.Value(), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(layer.viewRect.bottom.Value(), std::numeric_limits<std::int32_t>::max());
}

// x is the X0 pixel 400 plus the first draw over 32767 times the view width 800; y uses the second
// draw and the view height 450.
TEST(LayerView, RandomPointInViewDrawsXThenY) {
  TestViewLayer layer;
  layer.SetSceneSize(1600, 900);
  layer.viewX0 = 0.25f;
  layer.viewX1 = 0.75f;
  layer.viewY0 = 0.5f;
  layer.viewY1 = 1.0f;
  // Resetting the generator makes both draws known; the second reset leaves it at its start state
  // for later tests.
  ResetRandForTests();
  // The generator's first two numbers from its start state are 41 and 18467.
  const Vector3 point = layer.RandomPointInView();
  EXPECT_EQ(point.x, 400.0f + (41.0f / 32767.0f) * 800.0f);
  EXPECT_EQ(point.y, 450.0f + (18467.0f / 32767.0f) * 450.0f);
  EXPECT_EQ(point.z, 0.0f);
  ResetRandForTests();
}

TEST(LayerCopy, OwnBindingsExactFractionsAndAFreshClock) {
  std::unique_ptr<DS_ABObj> object;
  ScreenContext shown = test::SceneScreen(1920, 1080);  // the copy is made on another screen
  {
    auto original = std::make_unique<TestViewLayer>();
    original->SetSceneSize(1600, 900);
    original->viewRect.left.SetValue(400);  // viewX0 0.25
    original->viewFlag = true;
    original->speed.SetValue(80);
    original->name = u"Rays";
    // The original's clock is advanced so that a clock carried into the copy would show.
    original->AdvanceClock(0.1f);

    object = original->CreateObject(shown);
    ASSERT_NE(object, nullptr);
    auto& copy = static_cast<test::ClockObject<TestViewLayer>&>(*object).Typed();
    EXPECT_EQ(copy.viewX0, 0.25f);  // not 400 ÷ 1920
    EXPECT_EQ(copy.viewX1, 1.0f);   // not 1600 ÷ 1920
    EXPECT_EQ(copy.viewRect.left.Value(), 400);
    EXPECT_TRUE(copy.viewFlag);
    EXPECT_EQ(copy.speed.Value(), 80u);
    EXPECT_EQ(copy.name, u"Rays");
    // These zeros show the clock is not copied, although the original's had advanced.
    EXPECT_EQ(copy.step, 0.0f);
    EXPECT_EQ(copy.scaledTime, 0.0f);
    EXPECT_EQ(copy.lastTime, 0.0f);

    // A change on the original reaches only the original's fraction.
    original->viewRect.left.SetValue(800);
    EXPECT_EQ(original->viewX0, 0.5f);
    EXPECT_EQ(copy.viewX0, 0.25f);
    // 192 ÷ 1920 = 0.1: the copy's binding divides by the scene size its ClockObject took from the
    // shown screen.
    copy.viewRect.left.SetValue(192);
    EXPECT_EQ(copy.viewX0, 0.1f);
    EXPECT_EQ(original->viewX0, 0.5f);
    EXPECT_EQ(original->viewRect.left.Value(), 800);
  }
  // The original is gone; the copy's bindings call the copy only.
  ScreenContext screen = test::SceneScreen(1000, 500);
  // The layout sets the copy's scene size to 1000 × 500; after that right 500 gives 0.5 and top
  // 100 gives 0.2.
  object->UpdateLayout(screen);
  auto& copy = static_cast<test::ClockObject<TestViewLayer>&>(*object).Typed();
  copy.viewRect.right.SetValue(500);
  copy.viewRect.top.SetValue(100);
  EXPECT_EQ(copy.viewX1, 0.5f);
  EXPECT_EQ(copy.viewY0, 0.2f);
  object->UpdateLayout(screen);
  // Left follows viewX0: 0.1 × 1000 = 100.
  EXPECT_EQ(copy.viewRect.left.Value(), 100);
  object->Advance(screen, 0.1f);
  // The copy's clock starts at lastTime 0, so the distance is 0.1 and the step 0.1 × 80 × 0.02 =
  // 0.16.
  EXPECT_NEAR(copy.step, 0.16f, 1e-6f);
}

}  // namespace
}  // namespace tl
