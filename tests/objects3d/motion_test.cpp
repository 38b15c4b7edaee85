// The motion of the 3D layers without a device: falling leaves on their
// paths, butterflies in their area, clock hands on the local time, and the
// copies a layer keeps when its count changes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "layers/objects3d/array_3d_in_2d.h"
#include "layers/objects3d/butterfly.h"
#include "layers/objects3d/clock.h"
#include "layers/objects3d/path_animations.h"
#include "platform/crt/rand.h"
#include "tests/layers/layer_test_support.h"

namespace tl::test {
namespace {

// One frame at 30 frames a second.
constexpr float kFrame = 1.0f / 30;

// ---- Path animations ----

struct Path {
  FallSettings settings;
  // Starts at time 0. The tests use 360 as the scene's bottom, and some later change `height`.
  PathClock clock{0, 640, 360};
};

// 270 means straight down. With a leaf size of 40, the leaf re-enters at −20 and only does so once
// it is past 360 + 20. The loop ends at the first wrap or after 2,000 frames.
TEST(LeafPath, FallingStraightDownReentersAtTheTopOnceWellBelowTheBottom) {
  Path path;
  path.settings.SetFallDirection(270);
  path.settings.leafSize.SetValue(40);
  path.settings.fallSpeed.SetValue(100);
  DS_SreamAnim leaf(path.settings, path.clock);
  const float x = leaf.X();
  float lastY = leaf.Y();
  bool wrapped = false;
  for (int frame = 1; frame < 2000 && !wrapped; ++frame) {
    path.clock.time = static_cast<float>(frame) * kFrame;
    leaf.Step();
    // A fall only ever increases y, so a smaller y marks the wrap.
    if (leaf.Y() < lastY) {
      wrapped = true;
      EXPECT_GT(lastY, 360 + 20) << "only once more than leafSize ÷ 2 below the bottom";
      EXPECT_FLOAT_EQ(leaf.Y(), -20);
      EXPECT_NE(leaf.X(), x) << "a new random x";
    } else {
      EXPECT_NEAR(leaf.X(), x, 1e-3f) << "no wobble: straight down";
      EXPECT_GT(leaf.Y(), lastY);
    }
    lastY = leaf.Y();
  }
  EXPECT_TRUE(wrapped);
}

// 0 means drifting right. The first decrease in x is the wrap, and the leaf must come in at −30 ÷
// 2 = −15 at some height within the scene.
TEST(LeafPath, DriftingRightReentersAtTheLeftAtARandomHeight) {
  Path path;
  path.settings.SetFallDirection(0);
  path.settings.leafSize.SetValue(30);
  path.settings.fallSpeed.SetValue(100);
  DS_SreamAnim leaf(path.settings, path.clock);
  float lastX = leaf.X();
  for (int frame = 1; frame < 3000; ++frame) {
    path.clock.time = static_cast<float>(frame) * kFrame;
    leaf.Step();
    if (leaf.X() < lastX) {
      EXPECT_FLOAT_EQ(leaf.X(), -15);
      EXPECT_GE(leaf.Y(), 0);
      EXPECT_LE(leaf.Y(), 360);
      return;
    }
    lastX = leaf.X();
  }
  FAIL() << "the leaf never came round";
}

TEST(LeafPath, ALongPauseCountsAsAFifthOfASecondAndEachLeafHasItsOwnSpeed) {
  Path path;
  path.settings.SetFallDirection(270);
  path.settings.fallSpeed.SetValue(50);
  path.clock.height = 1000;  // no wrapping in one step
  for (int leafIndex = 0; leafIndex < 20; ++leafIndex) {
    DS_SreamAnim leaf(path.settings, path.clock);
    EXPECT_GE(leaf.speedFactor, 0.07f);
    EXPECT_LE(leaf.speedFactor, 0.13f);
    // Setting both times to 0 makes the next step see exactly the 30-second gap.
    path.clock.time = 0;
    leaf.lastTime = 0;
    const float y = leaf.Y();
    path.clock.time = 30;  // half a minute without a frame
    leaf.Step();
    EXPECT_FLOAT_EQ(leaf.dt, 0.2f);
    // The 30-second gap is clamped to a dt of 0.2. With a speedFactor of 0.1, for example, the
    // drop is 50 × 0.1 × 0.2 × 50 = 50, well inside the height of 1,000.
    EXPECT_NEAR(leaf.Y() - y, 50 * leaf.speedFactor * 0.2f * 50, 1e-3f);
  }
}

TEST(LeafPath, NoSpinNoTumbleAndNoWobbleNoSwing) {
  Path path;
  path.settings.SetFallDirection(270);
  path.settings.spin.SetValue(0);
  path.settings.wobble.SetValue(0);
  // A fall speed of 1 and a height of 10,000 keep the leaf from wrapping during the 50 frames.
  path.settings.fallSpeed.SetValue(1);
  path.clock.height = 10000;  // no wrapping in these frames
  DS_LeafFallAnim leaf(path.settings, path.clock);
  DS_Frame frame;
  frame.boundRadius = 10;
  const float tumble[3] = {leaf.tumbleX, leaf.tumbleY, leaf.tumbleZ};
  const float swing[2] = {leaf.swingY, leaf.swingX};
  const float x = leaf.X();
  for (int i = 1; i <= 50; ++i) {
    path.clock.time = static_cast<float>(i) * kFrame;
    leaf.Apply(frame);
  }
  EXPECT_EQ(leaf.tumbleX, tumble[0]);
  EXPECT_EQ(leaf.tumbleY, tumble[1]);
  EXPECT_EQ(leaf.tumbleZ, tumble[2]);
  EXPECT_EQ(leaf.swingY, swing[0]);
  EXPECT_EQ(leaf.swingX, swing[1]);
  EXPECT_NEAR(leaf.X(), x, 1e-3f);
}

TEST(LeafPath, ALeafTumblesAndIsDrawnAtHalfItsSizeInRadius) {
  Path path;
  path.settings.leafSize.SetValue(100);
  path.settings.spin.SetValue(100);
  DS_LeafFallAnim leaf(path.settings, path.clock);
  DS_Frame frame;
  frame.boundRadius = 25;
  path.clock.time = kFrame;
  leaf.Apply(frame);
  const Matrix first = frame.worldMatrix;
  // The scale: leafSize ÷ 2 over the mesh's radius, whatever the rotation.
  const float rowLength =
      std::sqrt(first.m[0][0] * first.m[0][0] + first.m[0][1] * first.m[0][1] + first.m[0][2] * first.m[0][2]);
  // The scale is leafSize ÷ 2 over boundRadius, that is 100 ÷ 2 ÷ 25 = 2. Rotation rows have unit
  // length, so the first row's length equals the scale whatever the angle.
  EXPECT_NEAR(rowLength, 2.0f, 1e-4f);
  path.clock.time = 2 * kFrame;
  leaf.Apply(frame);
  EXPECT_NE(frame.worldMatrix.m[0][0], first.m[0][0]) << "the leaf turned";
}

TEST(LeafPath, AMeshOfNoExtentGivesFiniteMatrices) {
  Path path;
  path.settings.leafSize.SetValue(100);
  DS_LeafFallAnim leaf(path.settings, path.clock);
  DS_Frame frame;  // boundRadius 0
  path.clock.time = kFrame;
  // With boundRadius 0, the scale leafSize ÷ 2 over the radius has no finite value, yet every
  // matrix entry must still be finite.
  leaf.Apply(frame);
  for (const auto& row : frame.worldMatrix.m) {
    for (const float value : row) EXPECT_TRUE(std::isfinite(value));
  }
}

TEST(LeafArray, CopiesStartAnywhereInTheSceneAndACountFromTheArchiveIsCapped) {
  DS_3D_in_2D_array_Constructor layer;
  layer.count.SetValue(8);
  ScreenContext screen = SceneScreen(800, 600);
  auto object = layer.CreateObject(screen);
  const auto& leaves = dynamic_cast<DS_3D_in_2D_array&>(*object);
  ASSERT_EQ(leaves.Meshes().frame.children.size(), 8u);
  object->Advance(screen, kFrame);
  for (const auto& copy : leaves.Meshes().frame.children) {
    const auto& path = dynamic_cast<const DS_LeafFallAnim&>(*copy->animation);
    // One pixel of slack on each side of the 600-high scene.
    EXPECT_GE(path.Y(), -1) << "not above the scene";
    EXPECT_LE(path.Y(), 601);
  }

  // A count as large as an unsigned 32-bit value can hold must still produce only kMaxCopies
  // copies.
  layer.count.SetValue(std::numeric_limits<std::uint32_t>::max());
  auto many = layer.CreateObject(screen);
  EXPECT_EQ(dynamic_cast<DS_3D_in_2D_array&>(*many).Meshes().frame.children.size(),
            DS_3D_in_2D_array_Constructor::kMaxCopies);
}

// ---- Butterflies ----

struct Flight {
  std::vector<Vector3> positions;
  // Samples are stored frame after frame, with every butterfly's entry within each frame.
  std::vector<float> headings;
};

std::unique_ptr<DS_3DObjArray> MakeArray(const DS_3D_Obj_Ctrl& layer, ScreenContext& screen) {
  std::unique_ptr<DS_ABObj> made = layer.CreateObject(screen);
  auto* array = dynamic_cast<DS_3DObjArray*>(made.get());
  EXPECT_NE(array, nullptr);
  // Ownership leaves the base-class pointer before the derived pointer adopts the object, so the
  // object never has two owners.
  made.release();
  return std::unique_ptr<DS_3DObjArray>(array);
}

// A reference cast, so a frame whose animation is not a butterfly throws std::bad_cast instead of
// returning null.
AC_Butterfly& ButterflyOf(const DS_Frame& body) { return dynamic_cast<AC_Butterfly&>(*body.animation); }

DS_ButterflyConstructor Butterflies(std::uint32_t count) {
  DS_ButterflyConstructor layer;
  layer.count.SetValue(count);
  // The view fractions put the area at x 320 to 960 and y 180 to 540 in a 1280 × 720 scene.
  layer.viewX0 = 0.25f;
  layer.viewX1 = 0.75f;
  layer.viewY0 = 0.25f;
  layer.viewY1 = 0.75f;
  return layer;
}

Flight Fly(std::uint32_t frames) {
  // Resetting the random source makes two calls replay the same decisions. Advance is given the
  // absolute time of each frame, not the time since the last one.
  ResetRandForTests();
  ScreenContext screen = SceneScreen(1280, 720);
  const DS_ButterflyConstructor layer = Butterflies(8);
  auto array = MakeArray(layer, screen);
  Flight flight;
  for (std::uint32_t frame = 1; frame <= frames; ++frame) {
    array->Advance(screen, static_cast<float>(frame) * kFrame);
    for (const auto& body : array->Instances()) {
      flight.positions.push_back(ButterflyOf(*body).position);
      flight.headings.push_back(ButterflyOf(*body).heading.current);
    }
  }
  return flight;
}

TEST(Butterflies, StayAboutTheirAreaOverAThousandFrames) {
  const Flight flight = Fly(1000);
  std::size_t inside = 0;
  for (const Vector3& p : flight.positions) {
    // They turn back at the area's edges: never further out than a quarter
    // of the scene beyond them, and most of the time inside.
    EXPECT_GT(p.x, 0);
    // The bounds are the area widened by a quarter of the scene: 320 − 320 = 0, 960 + 320 = 1280,
    // 180 − 180 = 0 and 540 + 180 = 720.
    EXPECT_LT(p.x, 1280);
    EXPECT_GT(p.y, 0);
    EXPECT_LT(p.y, 720);
    if (p.x >= 320 && p.x <= 960 && p.y >= 180 && p.y <= 540) ++inside;
  }
  // More than half of all samples must lie inside the area itself.
  EXPECT_GT(inside, flight.positions.size() / 2);
}

TEST(Butterflies, MakeTheSameRandomDecisionsInTwoRuns) {
  const Flight first = Fly(300);
  const Flight second = Fly(300);
  ASSERT_EQ(first.positions.size(), second.positions.size());
  for (std::size_t i = 0; i < first.positions.size(); ++i) {
    // Exact equality is expected, because the random sequence is the same and so is every step.
    ASSERT_EQ(first.positions[i].x, second.positions[i].x) << i;
    ASSERT_EQ(first.positions[i].y, second.positions[i].y) << i;
    ASSERT_EQ(first.headings[i], second.headings[i]) << i;
  }
}

TEST(Butterflies, OneLeavingTheAreaIsTurnedBack) {
  ScreenContext screen = SceneScreen(1280, 720);
  DS_ButterflyConstructor layer = Butterflies(1);
  auto array = MakeArray(layer, screen);
  AC_Butterfly& butterfly = ButterflyOf(*array->Instances()[0]);
  // Out to the right: back towards 180° at 350° a unit, speeding up to 300.
  butterfly.position = {1000, 360, 0};
  array->Advance(screen, kFrame);
  EXPECT_EQ(butterfly.heading.target, -180);
  EXPECT_EQ(std::fabs(butterfly.heading.rate), 350);
  EXPECT_EQ(butterfly.flightSpeed.target, 300);
  // Above the top: sent downwards in the low beat.
  butterfly.position = {640, 100, 0};
  array->Advance(screen, 2 * kFrame);
  EXPECT_EQ(butterfly.climb.target, 100);
  EXPECT_EQ(butterfly.requestedState, 1);
}

TEST(Butterflies, AtSpeedZeroNothingMovesAndNothingIsDecided) {
  ScreenContext screen = SceneScreen(1280, 720);
  DS_ButterflyConstructor layer = Butterflies(3);
  // With speed 0, 100 frames must change no position or wing angle, and lastDecision must stay at
  // 0.
  layer.speed.SetValue(0);
  auto array = MakeArray(layer, screen);
  std::vector<Vector3> positions;
  std::vector<float> flaps;
  for (const auto& body : array->Instances()) {
    positions.push_back(ButterflyOf(*body).position);
    flaps.push_back(ButterflyOf(*body).flapAngle);
  }
  for (int frame = 1; frame <= 100; ++frame) array->Advance(screen, static_cast<float>(frame) * kFrame);
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const AC_Butterfly& butterfly = ButterflyOf(*array->Instances()[i]);
    EXPECT_EQ(butterfly.position.x, positions[i].x);
    EXPECT_EQ(butterfly.position.y, positions[i].y);
    EXPECT_EQ(butterfly.flapAngle, flaps[i]);
    EXPECT_EQ(butterfly.lastDecision, 0);
  }
}

TEST(Butterflies, ApproachersLandExactlyOnTheirTarget) {
  Approacher value{0, 0, 10};
  value.SetTarget(-5, 0);
  // Passing 0 as the second argument makes the rate fall back to the 10 given at construction,
  // signed towards the target.
  EXPECT_EQ(value.rate, -10);
  value.Step(0.3f);
  EXPECT_FLOAT_EQ(value.current, -3);
  // −3 − 10 × 0.3 would reach −6, but the value stops at the target of −5.
  value.Step(0.3f);
  EXPECT_EQ(value.current, -5) << "no overshoot";
  value.SetTarget(20, 4);
  EXPECT_EQ(value.rate, 4);
}

// ---- Copies and draw items ----

TEST(ObjectArray, LoweringTheCountRemovesTheOldestCopiesAndTheRestKeepMoving) {
  ScreenContext screen = SceneScreen(1280, 720);
  DS_ButterflyConstructor layer = Butterflies(3);
  auto array = MakeArray(layer, screen);
  ASSERT_EQ(array->Instances().size(), 3u);
  for (int frame = 1; frame <= 10; ++frame) array->Advance(screen, static_cast<float>(frame) * kFrame);
  const DS_Frame* newest = array->Instances()[2].get();
  const Vector3 where = ButterflyOf(*newest).position;
  // Setting the count resizes the copies at once, with no Advance needed.
  array->Props().count.SetValue(1);
  ASSERT_EQ(array->Instances().size(), 1u);
  // The copy that was created last survives and keeps the same object, not a rebuilt one.
  EXPECT_EQ(array->Instances()[0].get(), newest);
  EXPECT_EQ(ButterflyOf(*newest).position.x, where.x) << "kept its motion state";
  // The items draw the survivor only: its body, and its two wings.
  ASSERT_EQ(array->Items().size(), 2u);
  // Item 0 draws the bodies opaque and item 1 draws both wing frames transparent.
  EXPECT_EQ(array->Items()[0].placedFrames, std::vector<DS_Frame*>{array->Instances()[0].get()});
  EXPECT_EQ(array->Items()[1].placedFrames,
            (std::vector<DS_Frame*>{newest->children[0].get(), newest->children[1].get()}));
  EXPECT_FALSE(array->Items()[0].transparent);
  EXPECT_TRUE(array->Items()[1].transparent);
}

TEST(ObjectArray, CountZeroDrawsNothingButKeepsTheClockAndAnArchivedCountIsCapped) {
  ScreenContext screen = SceneScreen(1280, 720);
  DS_ButterflyConstructor layer = Butterflies(0);
  auto array = MakeArray(layer, screen);
  EXPECT_TRUE(array->Instances().empty());
  // The items still exist with no copies, so the body item is present but empty.
  EXPECT_TRUE(array->Items()[0].placedFrames.empty());
  array->Advance(screen, 0.5f);
  // Time still moves on for the layer when it has no copies.
  EXPECT_GT(array->Props().scaledTime, 0);
  array->Props().count.SetValue(std::numeric_limits<std::uint32_t>::max());
  EXPECT_EQ(array->Instances().size(), DS_3D_Obj_Ctrl::kMaxCopies);
}

// ---- Clocks ----

std::tm TimeOfDay(int hour, int minute, int second) {
  // Only the time of day is set and every other field is zero, which is all HandAngle reads here.
  std::tm time{};
  time.tm_hour = hour;
  time.tm_min = minute;
  time.tm_sec = second;
  return time;
}

TEST(Clock, HandAnglesFollowTheLocalTime) {
  struct Case {
    int hour, minute, second;
    float hourAngle, minuteAngle;
  };
  for (const Case& c : {Case{3, 30, 0, 105, 180}, Case{15, 30, 0, 105, 180}, Case{0, 0, 0, 0, 0},
                        Case{12, 15, 30, 7.5f, 93}, Case{23, 59, 60, 359.5f, 360}}) {
    // Labels each case by its time written as hhmmss.
    SCOPED_TRACE(c.hour * 10000 + c.minute * 100 + c.second);
    const std::tm time = TimeOfDay(c.hour, c.minute, c.second);
    EXPECT_FLOAT_EQ(AC_ClockArrow::HandAngle(time, true), c.hourAngle);
    EXPECT_FLOAT_EQ(AC_ClockArrow::HandAngle(time, false), c.minuteAngle);
  }
}

std::optional<std::tm> NoTime() { return std::nullopt; }

TEST(Clock, AClockWhoseTimeCannotBeReadKeepsItsHands) {
  ScreenContext screen = SceneScreen(1280, 720);
  DS_ClockConstructor layer;
  layer.localTime = [] { return std::optional<std::tm>(TimeOfDay(3, 30, 0)); };
  auto array = MakeArray(layer, screen);
  array->Advance(screen, kFrame);
  // The first child of the first copy, read here as the hour hand.
  const DS_Frame& hour = *array->Instances()[0]->children[0];
  const Matrix drawn = hour.worldMatrix;
  // Props() is cast back to the clock's constructor so that its time source can be swapped for one
  // that yields nothing.
  static_cast<DS_ClockConstructor&>(array->Props()).localTime = NoTime;
  array->Advance(screen, 2 * kFrame);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(hour.worldMatrix.m[r][c], drawn.m[r][c]);
  }
}

TEST(Clock, SizeAndCentreSetTheEdgesWithoutWrappingRound) {
  ScreenContext screen = SceneScreen(1280, 720);
  DS_ClockConstructor layer;
  layer.placeRect.extraX.SetValue(600);
  layer.placeRect.extraY.SetValue(300);
  auto array = MakeArray(layer, screen);
  auto& clock = static_cast<DS_ClockConstructor&>(array->Props());
  // Edges at 400 and 800 put the centre at 600 with a half-width of 200; 100 and 500 put it at 300
  // vertically.
  EXPECT_EQ(clock.placeRect.left.Value(), 400);
  EXPECT_EQ(clock.placeRect.right.Value(), 800);
  EXPECT_EQ(clock.placeRect.top.Value(), 100);
  EXPECT_EQ(clock.placeRect.bottom.Value(), 500);
  clock.placeRect.extraX.SetValue(100);
  // A centre of 100 with a half-width of 200 gives a left edge of −100.
  EXPECT_EQ(clock.placeRect.left.Value(), -100) << "left of the scene, not a huge unsigned edge";
  clock.size.SetValue(std::numeric_limits<std::uint32_t>::max());
  // With the largest size, the half-width saturates at the largest int32, so the left edge is 100
  // minus that value and the right edge stays at the largest value.
  EXPECT_EQ(clock.placeRect.left.Value(), 100 - std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(clock.placeRect.right.Value(), std::numeric_limits<std::int32_t>::max()) << "saturated";
  EXPECT_TRUE(clock.HitTest(100, 300));
}

}  // namespace
}  // namespace tl::test
