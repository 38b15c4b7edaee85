// Static sprites, flowers and discharges: the placed and turned picture with
// its bounding box, the layer's view quad and hit test over that box, the
// outline value of their objects, the picture's own animation on scaled
// time, the flower's sway, the discharge's flicker, and the stored forms of
// the static sprite level.

#include "layers/particles/stat_obj_constructor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include "archive/factory.h"
#include "layers/particles/discharge_constructor.h"
#include "layers/particles/fish_constructor.h"
#include "layers/particles/flower_constructor.h"
#include "layers/particles/particle_layers.h"
#include "platform/crt/rand.h"
#include "platform/math/vector.h"
#include "tests/particles/particle_test_support.h"

namespace tl::test {
namespace {

// The picture's 2:1 shape makes a sprite of size 101 only 50.5 high, which the box and vertex
// expectations below rely on.
const FileLinkKey kWide{u"wide.png", 1};    // 16 × 8: half as high as wide
const FileLinkKey kBlink{u"blink.png", 2};  // three frames, 0.085 s each

// A static sprite of the wide picture, 101 × 50.5 pixels, centred at (200, 100)
// (half pixels keep the truncated box edges clear of rounding).
template <class L>
void Place(L& layer, std::uint32_t rotation) {
  layer.count.SetValue(1);
  layer.size.SetValue(101);
  layer.spriteImage.SetValue(kWide);
  layer.placeRect.extraX.SetValue(200);
  layer.placeRect.extraY.SetValue(100);
  layer.rotation.SetValue(rotation);
}

struct Box {
  std::int32_t left, right, top, bottom;
};
// Copies the four box edges the layer keeps in placeRect, in pixels.
Box BoxOf(const DS_StatObjConstructor& layer) {
  return Box{layer.placeRect.left.Value(), layer.placeRect.right.Value(), layer.placeRect.top.Value(),
             layer.placeRect.bottom.Value()};
}

class StaticSprites : public ParticleDeviceTest {
 protected:
  StaticSprites() : ParticleDeviceTest(400, 200) {}
  // SetUp returns early when IsSkipped reports true. Otherwise every StaticSprites test finds the
  // wide and blink pictures in the store on a 400 × 200 scene.
  void SetUp() override {
    ParticleDeviceTest::SetUp();
    if (IsSkipped()) return;
    SetSceneSize(400, 200);
    const auto white = [](std::uint32_t, std::uint32_t) { return 0xFFFFFFFFu; };
    UseStore(StoreWithPictures({
        {kWide, {PngOf(16, 8, white)}, {}},
        {kBlink, {PngOf(4, 4, white), PngOf(4, 4, white), PngOf(4, 4, white)}, {0.085f, 0.085f, 0.085f}},
    }));
  }
};

TEST_F(StaticSprites, ATurnedPictureAndItsBoundingBox) {
  struct TurnCase {
    std::uint32_t rotation;
    Box box;
    // Where the picture's top-left corner (u 0, v 0) and top-right corner
    // (u 1, v 0) are drawn.
    float topLeftX, topLeftY, topRightX, topRightY;
  };
  // Box edges are truncated float extents. Unturned, half extents of 50.5 and 25.25 about (200,
  // 100) give 149.5 → 149, 250.5 → 250, 74.75 → 74 and 125.25 → 125. At 45 degrees each half
  // extent becomes (50.5 + 25.25) × 0.7071 ≈ 53.56, so 146.44 → 146 and 253.56 → 253 on both axes.
  const TurnCase cases[] = {
      {0, {149, 250, 74, 125}, 149.5f, 74.75f, 250.5f, 74.75f},
      // A quarter turn counter-clockwise: the right edge at the top, the box
      // as wide as the picture is high.
      {90, {174, 225, 49, 150}, 174.75f, 150.5f, 174.75f, 49.5f},
      {180, {149, 250, 74, 125}, 250.5f, 125.25f, 149.5f, 125.25f},
      {270, {174, 225, 49, 150}, 225.25f, 49.5f, 225.25f, 150.5f},
      {45, {146, 253, 46, 153}, 146.4366f, 117.8544f, 217.8544f, 46.4366f},
  };
  for (const TurnCase& c : cases) {
    SCOPED_TRACE(c.rotation);
    DS_StatObjConstructor layer;
    Place(layer, c.rotation);
    // MakeObject works on a copy of the layer. The box is read from that copy after one Advance,
    // while the layer passed in keeps the zero box checked at the end of the loop.
    MadeObject<DS_StatObjConstructor> made = MakeObject(layer, screen);
    made.object->Advance(screen, 0.02f);
    const Box box = BoxOf(made.layer());
    EXPECT_EQ(box.left, c.box.left);
    EXPECT_EQ(box.right, c.box.right);
    EXPECT_EQ(box.top, c.box.top);
    EXPECT_EQ(box.bottom, c.box.bottom);
    const std::vector<DX_V::PCT> vertices = VerticesOf(*made.object);
    ASSERT_EQ(vertices.size(), 4u);
    // Before turning, the vertices run left-bottom, left-top, right-bottom, right-top, the order
    // the next test checks for the view quad.
    const DX_V::PCT& topLeft = vertices[1];   // u first, v first
    const DX_V::PCT& topRight = vertices[3];  // u second, v first
    EXPECT_EQ(topLeft.u, 0.0f);
    EXPECT_EQ(topLeft.v, 0.0f);
    EXPECT_NEAR(topLeft.x, c.topLeftX, 1e-2f);
    EXPECT_NEAR(topLeft.y, c.topLeftY, 1e-2f);
    EXPECT_NEAR(topRight.x, c.topRightX, 1e-2f);
    EXPECT_NEAR(topRight.y, c.topRightY, 1e-2f);
    EXPECT_EQ(BoxOf(layer).right, 0) << "the archived layer keeps its own box";
  }
}

TEST(StaticSprite, ViewQuadAndHitTestAreThoseOfItsBox) {
  DS_StatObjConstructor layer;
  layer.SetSceneSize(400, 200);
  layer.placeRect.left.SetValue(10);
  layer.placeRect.right.SetValue(60);
  layer.placeRect.top.SetValue(20);
  layer.placeRect.bottom.SetValue(40);
  std::array<DX_V::PT, 4> quad{};
  layer.GetViewQuad(quad);
  // v is 1 on the bottom edge and 0 on the top edge, and u runs from 0 at the left to 1 at the
  // right, so the quad spans exactly the box with z held at 1.
  const DX_V::PT expected[] = {{10, 40, 1, 0, 1}, {10, 20, 1, 0, 0}, {60, 40, 1, 1, 1}, {60, 20, 1, 1, 0}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(quad[i].x, expected[i].x) << i;
    EXPECT_EQ(quad[i].y, expected[i].y) << i;
    EXPECT_EQ(quad[i].z, 1.0f);
    EXPECT_EQ(quad[i].u, expected[i].u) << i;
    EXPECT_EQ(quad[i].v, expected[i].v) << i;
  }
  struct HitCase {
    float x, y;
    bool hit;
  };
  // Edges count as inside: (10, 20) and (60, 40) hit, while points a tenth of a pixel past any
  // edge miss.
  const HitCase hits[] = {{30, 30, true},     {10, 20, true},     {60, 40, true},    {9.9f, 30, false},
                          {60.1f, 30, false}, {30, 19.9f, false}, {30, 40.1f, false}};
  for (const HitCase& h : hits) EXPECT_EQ(layer.HitTest(h.x, h.y), h.hit) << h.x << ", " << h.y;
}

TEST(StaticSprite, ObjectsOfStaticSpritesDrawTheirOutline) {
  ScreenContext screen = SceneScreen(400, 200);
  const DS_StatObjConstructor still;
  const DS_FlowerConstructor flower;
  const DS_DischargeConstructor discharge;
  const DS_FishConstructor fish;
  // Of the four objects, only the fish's reports outline value 0.
  EXPECT_EQ(MakeObject(still, screen).object->outlineValue, 1);
  EXPECT_EQ(MakeObject(flower, screen).object->outlineValue, 1);
  EXPECT_EQ(MakeObject(discharge, screen).object->outlineValue, 1);
  EXPECT_EQ(MakeObject(fish, screen).object->outlineValue, 0);
  // The object's hit test reaches the copy's box.
  DS_StatObjConstructor placed;
  placed.SetSceneSize(400, 200);
  placed.size.SetValue(20);
  placed.placeRect.extraX.SetValue(100);
  placed.placeRect.extraY.SetValue(50);
  // Size 20 centred at (100, 50) puts (95, 45) inside the copy's box and x 89 left of it. The hit
  // test goes through the object, not through the layer passed in.
  MadeObject<DS_StatObjConstructor> made = MakeObject(placed, screen);
  EXPECT_TRUE(made.object->HitTest(Point{95, 45}));
  EXPECT_FALSE(made.object->HitTest(Point{89, 50}));
}

// Extents beyond the int32 range are clamped: right tops out at the int32 maximum and top at the
// minimum. For bottom, half the size, about 2147483648 as a float, cancels the lowest centre and
// leaves 0. A NaN sizeFactor gives NaN edges, which are stored as 0.
TEST(StaticSprite, ABoxBeyondThePixelRangeSaturates) {
  DS_StatObjConstructor layer;
  layer.SetSceneSize(400, 200);
  layer.size.SetValue(std::numeric_limits<std::uint32_t>::max());
  layer.placeRect.extraX.SetValue(std::numeric_limits<std::int32_t>::max());
  layer.placeRect.extraY.SetValue(std::numeric_limits<std::int32_t>::min());
  ParticleRecord p;
  p.sizeFactor = 1.0f;
  p.aspect = 1.0f;
  layer.InitParticle(p);
  EXPECT_EQ(layer.placeRect.right.Value(), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(layer.placeRect.top.Value(), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(layer.placeRect.bottom.Value(), 0);

  p.sizeFactor = std::numeric_limits<float>::quiet_NaN();
  layer.InitParticle(p);
  EXPECT_EQ(layer.placeRect.left.Value(), 0);
  EXPECT_EQ(layer.placeRect.right.Value(), 0);
}

TEST_F(StaticSprites, AnAnimatedPictureRunsOnScaledTime) {
  struct SpeedCase {
    std::uint32_t speed;
    int switches;  // in 80 frames of 0.025 s
  };
  // Frames of 0.085 units of scaled time: every fourth frame at normal
  // speed, every second one at double speed.
  const SpeedCase cases[] = {{50, 20}, {100, 40}, {0, 0}};
  for (const SpeedCase& c : cases) {
    SCOPED_TRACE(c.speed);
    DS_StatObjConstructor layer;
    Place(layer, 0);
    layer.spriteImage.SetValue(kBlink);
    layer.speed.SetValue(c.speed);
    MadeObject<DS_StatObjConstructor> made = MakeObject(layer, screen);
    ASSERT_EQ(made.object->frames.size(), 3u);
    int switches = 0;
    std::uint32_t frame = made.object->currentFrame;
    for (int i = 1; i <= 80; ++i) {
      made.object->Advance(screen, static_cast<float>(i) * 0.025f);
      switches += made.object->currentFrame != frame ? 1 : 0;
      frame = made.object->currentFrame;
    }
    EXPECT_EQ(switches, c.switches);
  }
}

TEST(Flower, SwaysAboutTheMiddleOfItsBottomEdge) {
  for (const std::uint32_t rotation : {0u, 30u, 90u}) {
    SCOPED_TRACE(rotation);
    DS_FlowerConstructor flower;
    flower.SetSceneSize(400, 200);
    flower.size.SetValue(60);
    flower.swayAmplitude = 20.0f;
    flower.placeRect.extraX.SetValue(200);
    flower.placeRect.extraY.SetValue(100);
    flower.rotation.SetValue(rotation);
    ParticleRecord p;
    p.sizeFactor = 1.0f;
    p.aspect = 2.0f;  // 15 × 30 half extents
    flower.InitParticle(p);
    // axisV after placement is the unswayed height axis. The root lies one half height, 30, along
    // it from the centre, at the middle of the bottom edge.
    const Vector3 upright = p.axisV;
    const Vector3 root = Vector3{200, 100, 0} + 30.0f * upright;
    float widest = 0.0f;
    // Over 100 frames of 0.05 s, the lean must stay within the 20-degree swayAmplitude yet pass 19
    // degrees, so the full swing is reached. The bottom middle never leaves the root at any
    // rotation.
    for (int frame = 1; frame <= 100; ++frame) {
      flower.AdvanceClock(static_cast<float>(frame) * 0.05f);
      flower.MoveParticle(p);
      const Vector3 bottomMiddle = Vector3{p.posX, p.posY, 0} + p.halfHeight * p.axisV;
      ASSERT_NEAR(bottomMiddle.x, root.x, 1e-3f);
      ASSERT_NEAR(bottomMiddle.y, root.y, 1e-3f);
      // The lean: the height axis against the unswayed one.
      const float lean = std::atan(Vec3Dot(p.axisV, p.axisU) / Vec3Dot(p.axisV, upright)) * 180.0f / kPi;
      ASSERT_LE(std::fabs(lean), 20.0f + 1e-3f);
      widest = std::max(widest, std::fabs(lean));
    }
    EXPECT_GT(widest, 19.0f);
  }
}

TEST(Flower, AllFlowersSwayInStep) {
  DS_FlowerConstructor flower;
  flower.SetSceneSize(400, 200);
  flower.size.SetValue(40);
  ParticleRecord here;
  ParticleRecord there;
  here.sizeFactor = there.sizeFactor = 1.0f;
  here.aspect = there.aspect = 1.0f;
  flower.placeRect.extraX.SetValue(50);
  flower.InitParticle(here);
  flower.placeRect.extraX.SetValue(350);
  flower.InitParticle(there);
  // Two flowers 300 pixels apart get equal height axes on every frame, so the sway follows the
  // clock alone and not the position. The last check shows they leaned at all.
  for (int frame = 1; frame <= 30; ++frame) {
    flower.AdvanceClock(static_cast<float>(frame) * 0.1f);
    flower.MoveParticle(here);
    flower.MoveParticle(there);
    EXPECT_EQ(here.axisV, there.axisV);
  }
  EXPECT_NE(here.axisV.x, 0.0f);
}

TEST(Discharge, JumpsToAnotherStripFrameEveryTime) {
  // Each result must differ from the current index and lie below the strip size. With at most five
  // frames, 200 draws must reach every frame, so for 40000 only the range and the change are
  // checked.
  for (const std::uint32_t frames : {2u, 3u, 5u, 40000u}) {
    SCOPED_TRACE(frames);
    DS_DischargeConstructor discharge;
    discharge.stripFrames = frames;
    ResetRandForTests();
    std::set<std::uint32_t> seen;
    std::uint32_t index = 0;
    for (int i = 0; i < 200; ++i) {
      const std::uint32_t next = discharge.NextStripFrame(index);
      ASSERT_NE(next, index);
      ASSERT_LT(next, frames);
      seen.insert(next);
      index = next;
    }
    if (frames <= 5) {
      EXPECT_EQ(seen.size(), frames) << "every frame in turn";
    }
  }
  // Drawn from the generator, redrawn while equal to the current frame: the
  // draws 41, 18467, 6334, 26500, 19169, 15724 and 11478 give these frames of
  // five (15724 would repeat frame 4).
  DS_DischargeConstructor five;
  // Each result is the draw modulo 5: 41 → 1, 18467 → 2, 6334 → 4, 26500 → 0, 19169 → 4. The next
  // draw, 15724 → 4, matches the current frame and is redrawn, and 11478 → 3.
  five.stripFrames = 5;
  ResetRandForTests();
  std::uint32_t index = 0;
  for (const std::uint32_t expected : {1u, 2u, 4u, 0u, 4u, 3u}) {
    index = five.NextStripFrame(index);
    EXPECT_EQ(index, expected);
  }
  // A strip with no other frame stays at frame 0, and a strip of 0 frames
  // has no remainder to take.
  for (const std::uint32_t frames : {0u, 1u}) {
    DS_DischargeConstructor discharge;
    discharge.stripFrames = frames;
    EXPECT_EQ(discharge.NextStripFrame(0), 0u);
    // Even an out-of-range current index such as 7 gives frame 0.
    EXPECT_EQ(discharge.NextStripFrame(7), 0u);
  }
}

TEST_F(StaticSprites, ADischargeFlickersToADifferentFrameWheneverItsTimerFires) {
  DS_DischargeConstructor discharge;
  Place(discharge, 0);
  discharge.stripEnabled = true;
  discharge.stripFrames = 4;
  // At 0.03 s a frame, three frames cover only 0.09 of the 0.1 interval, so the timer fires on
  // every fourth frame. The count of 30 holds only if each interval counts from the frame that
  // fired, not from when it was due.
  discharge.stripRate = 10.0f;  // every 0.1 units of scaled time
  MadeObject<DS_DischargeConstructor> made = MakeObject(discharge, screen);
  DS_SpriteArrayObj& object = *made.object;
  int fired = 0;
  std::uint32_t index = object.stripIndex;
  float switched = object.stripSwitchTime;
  for (int i = 1; i <= 120; ++i) {
    object.Advance(screen, static_cast<float>(i) * 0.03f);
    // A change in stripSwitchTime marks a firing, and every firing must land on a different strip
    // frame.
    if (object.stripSwitchTime != switched) {
      ++fired;
      EXPECT_NE(object.stripIndex, index) << "the timer fired at " << object.stripSwitchTime;
    } else {
      EXPECT_EQ(object.stripIndex, index);
    }
    index = object.stripIndex;
    switched = object.stripSwitchTime;
    // The sprite shows that strip frame.
    const std::vector<DX_V::PCT> vertices = VerticesOf(object);
    ASSERT_EQ(vertices.size(), 4u);
    // The strip lies across u in stripFrames equal slices, so frame k spans u from k/4 to (k+1)/4.
    EXPECT_EQ(vertices[1].u, static_cast<float>(index) / 4.0f);
    EXPECT_EQ(vertices[3].u, static_cast<float>(index + 1) / 4.0f);
  }
  EXPECT_EQ(fired, 30);  // every fourth frame of 0.03 s over 3.6 s
}

TEST_F(StaticSprites, ADischargeStripOfOneFrameStaysAtItsFrame) {
  for (const std::uint32_t frames : {0u, 1u}) {
    SCOPED_TRACE(frames);
    DS_DischargeConstructor discharge;
    Place(discharge, 0);
    discharge.stripEnabled = true;
    discharge.stripFrames = frames;
    discharge.stripRate = 30.0f;
    MadeObject<DS_DischargeConstructor> made = MakeObject(discharge, screen);
    for (int i = 1; i <= 20; ++i) made.object->Advance(screen, static_cast<float>(i) * 0.05f);
    // With 0 or 1 frames the index stays 0, and the sprite shows the whole picture from u 0 to 1,
    // even for a strip of 0 frames.
    EXPECT_EQ(made.object->stripIndex, 0u);
    const std::vector<DX_V::PCT> vertices = VerticesOf(*made.object);
    EXPECT_EQ(vertices[1].u, 0.0f);
    EXPECT_EQ(vertices[3].u, 1.0f);
  }
}

// The static sprite level as stored: its header, the box and centre, the
// rotation, in version 1 the flips, then the sprite level.
Bytes StatObjLevel(std::uint32_t version, std::uint32_t spriteVersion) {
  return WriteBytes([&](DS_IOF_W& w) {
    WriteItemHeader(w, u"DS_StatObjConstructor", version);
    // The reading test checks that 10 lands in left, 60 in bottom, and 50 and 40 in the centre's
    // extraX and extraY.
    for (const std::int32_t value : {10, 90, 20, 60, 50, 40}) w.WriteInt(value);
    w.WriteUInt(30);  // rotation
    // Versions before 2 store their own flips here. They are set to 1 so they can be told apart
    // from the sprite level's flipV 0 and flipH 2.
    if (version < 2) {
      w.WriteInt(1);  // flipV
      w.WriteInt(1);  // flipH
    }
    SpriteLevelData sprite;
    sprite.flipV = 0;
    sprite.flipH = 2;
    WriteSpriteLevelBytes(w, spriteVersion, 2, sprite);
  });
}

TEST(StaticSprite, ReadInEveryVersion) {
  RegisterParticleLayers();
  struct FormCase {
    const char* what;
    std::uint32_t version, spriteVersion;
    std::int32_t flipV, flipH;
  };
  // Sprite level version 4 carries no flips, so version 1's own 1, 1 stay. From sprite version 5
  // on, the sprite level's flips, read later, replace them. count 59 comes from the sprite level
  // in every case.
  const FormCase cases[] = {
      {"current", 2, 6, 0, 2},
      {"version 1 over a sprite level without flips keeps its own", 1, 4, 1, 1},
      {"version 1 over a sprite level with flips: the sprite level's win", 1, 5, 0, 2},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes stored = StatObjLevel(c.version, c.spriteVersion);
    std::unique_ptr<DS_ABObj_Constructor> read;
    const ReadOutcome outcome = ReadBytes(stored, [&](DS_IOF_Virtual& stream) { read = ReadLayer(stream); });
    EXPECT_FALSE(outcome.fault);
    EXPECT_EQ(outcome.remaining, 0u);
    const auto* layer = dynamic_cast<const DS_StatObjConstructor*>(read.get());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->placeRect.left.Value(), 10);
    EXPECT_EQ(layer->placeRect.bottom.Value(), 60);
    EXPECT_EQ(layer->placeRect.extraX.Value(), 50);
    EXPECT_EQ(layer->placeRect.extraY.Value(), 40);
    EXPECT_EQ(layer->rotation.Value(), 30u);
    EXPECT_EQ(layer->flipV.Value(), c.flipV);
    EXPECT_EQ(layer->flipH.Value(), c.flipH);
    EXPECT_EQ(layer->count.Value(), 59u);
  }
  // Written in the current form.
  std::unique_ptr<DS_ABObj_Constructor> read;
  // Read from version 1 and written again, the layer drops the static level's own flips and comes
  // out in the version 2 form.
  ReadBytes(StatObjLevel(1, 6), [&](DS_IOF_Virtual& stream) { read = ReadLayer(stream); });
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(WriteBytes([&](DS_IOF_W& w) { read->Write(w); }), StatObjLevel(2, 6));
}

TEST(StaticSprite, FlowersAndDischargesStoreTheStaticSpriteLevel) {
  RegisterParticleLayers();
  // A flower stores its swayAmplitude ahead of a whole static sprite level, header included, and
  // writes itself back byte for byte.
  const Bytes flower = WriteBytes([](DS_IOF_W& w) {
    WriteItemHeader(w, u"DS_FlowerConstructor", 1);
    w.WriteFloat(4.5f);  // swayAmplitude
    const Bytes level = StatObjLevel(2, 6);
    for (const std::uint8_t byte : level) w.WriteByte(byte);
  });
  const Bytes discharge = WriteBytes([](DS_IOF_W& w) {
    WriteItemHeader(w, u"DS_DischargeConstructor", 1);
    // A version 1 discharge stores nothing of its own, only the static sprite level, here in its
    // version 1 form. flipH 2 still comes from the version 6 sprite level.
    const Bytes level = StatObjLevel(1, 6);
    for (const std::uint8_t byte : level) w.WriteByte(byte);
  });
  std::unique_ptr<DS_ABObj_Constructor> read;
  EXPECT_EQ(ReadBytes(flower, [&](DS_IOF_Virtual& stream) { read = ReadLayer(stream); }).remaining, 0u);
  const auto* asFlower = dynamic_cast<const DS_FlowerConstructor*>(read.get());
  ASSERT_NE(asFlower, nullptr);
  EXPECT_EQ(asFlower->swayAmplitude, 4.5f);
  EXPECT_EQ(asFlower->rotation.Value(), 30u);
  EXPECT_EQ(WriteBytes([&](DS_IOF_W& w) { read->Write(w); }), flower);

  EXPECT_EQ(ReadBytes(discharge, [&](DS_IOF_Virtual& stream) { read = ReadLayer(stream); }).remaining, 0u);
  const auto* asDischarge = dynamic_cast<const DS_DischargeConstructor*>(read.get());
  ASSERT_NE(asDischarge, nullptr);
  EXPECT_EQ(asDischarge->placeRect.extraX.Value(), 50);
  EXPECT_EQ(asDischarge->flipH.Value(), 2);
}

}  // namespace
}  // namespace tl::test
