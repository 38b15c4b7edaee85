// Flow: the direction's derived vectors, motion with the flow, wrapping in an
// area that spans the scene and bouncing in one that does not, the wobble,
// the sprite orientations, and the stored forms of every version.

#include "layers/particles/flow_constructor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

#include "archive/factory.h"
#include "layers/particles/particle_layers.h"
#include "platform/crt/rand.h"
#include "tests/particles/particle_test_support.h"

namespace tl::test {
namespace {

// A flow layer of `direction` at `flowSpeed` with derived vectors, no
// turbulence, running at real time with a step of 0.1 once Step() is called.
std::unique_ptr<DS_FlowConstructor> Flow(std::uint32_t direction, float flowSpeed) {
  DS_FlowConstructor layer;
  layer.flowSpeed = flowSpeed;
  layer.direction.SetValue(direction);
  auto copy = std::unique_ptr<DS_FlowConstructor>(static_cast<DS_FlowConstructor*>(layer.Clone().release()));
  return copy;
}
void Step(DS_FlowConstructor& layer) { layer.AdvanceClock(layer.lastTime + 0.1f); }

ParticleRecord At(float x, float y, float halfWidth = 5.0f, float halfHeight = 5.0f) {
  ParticleRecord p;
  p.posX = x;
  p.posY = y;
  p.halfWidth = halfWidth;
  p.halfHeight = halfHeight;
  p.sizeFactor = 1.0f;
  p.axisU = Vector3{1, 0, 0};
  p.axisV = Vector3{0, 1, 0};
  return p;
}

TEST(Flow, DirectionIsCountedCounterClockwiseOnTheScreen) {
  struct DirectionCase {
    std::uint32_t direction;
    float flowX, flowY, crossX, crossY;
  };
  const DirectionCase cases[] = {
      {0, 100, 0, 0, 1},
      {90, 0, -100, 1, 0},
      {180, -100, 0, 0, -1},
      {270, 0, 100, -1, 0},
      {45, 70.71f, -70.71f, 0.7071f, 0.7071f},
  };
  for (const DirectionCase& c : cases) {
    SCOPED_TRACE(c.direction);
    const auto layer = Flow(c.direction, 100.0f);
    EXPECT_NEAR(layer->flowVector.x, c.flowX, 1e-2f);
    EXPECT_NEAR(layer->flowVector.y, c.flowY, 1e-2f);
    EXPECT_NEAR(layer->crossVector.x, c.crossX, 1e-4f);
    EXPECT_NEAR(layer->crossVector.y, c.crossY, 1e-4f);
  }
}

TEST(Flow, Direction90AtSpeed100Moves100PixelsUpPerUnitOfScaledTime) {
  const auto layer = Flow(90, 100.0f);
  layer->SetSceneSize(1000, 1000);
  ParticleRecord p = At(500, 500);
  for (int frame = 0; frame < 10; ++frame) {
    Step(*layer);
    layer->MoveParticle(p);
  }
  EXPECT_NEAR(layer->scaledTime, 1.0f, 1e-5f);
  EXPECT_NEAR(p.posY, 400.0f, 1e-2f);
  EXPECT_NEAR(p.posX, 500.0f, 1e-2f);
}

TEST(Flow, AnAreaSpanningTheSceneWrapsAtANewRandomPlace) {
  {
    // Leaving at the bottom: back at the top, at a new random x.
    const auto down = Flow(270, 100.0f);
    down->SetSceneSize(200, 100);
    Step(*down);
    ParticleRecord p = At(60, 104);
    ResetRandForTests();
    down->MoveParticle(p);
    EXPECT_NEAR(p.posY, 114.0f - 100.0f - 10.0f, 1e-3f);
    EXPECT_EQ(p.posX, 41.0f / 32767.0f * 200.0f);
    EXPECT_EQ(p.familyB, 0.0f) << "no bounce";
  }
  {
    // Leaving at the right: back at the left, at a new random y.
    const auto right = Flow(0, 100.0f);
    right->SetSceneSize(200, 100);
    Step(*right);
    ParticleRecord p = At(200, 40);
    ResetRandForTests();
    right->MoveParticle(p);
    EXPECT_NEAR(p.posX, 210.0f - 200.0f - 10.0f, 1e-3f);
    EXPECT_EQ(p.posY, 41.0f / 32767.0f * 100.0f);
    EXPECT_EQ(p.familyA, 0.0f);
  }
  {
    // Still partly inside: nothing happens.
    const auto down = Flow(270, 100.0f);
    down->SetSceneSize(200, 100);
    Step(*down);
    ParticleRecord p = At(60, 94);
    down->MoveParticle(p);
    EXPECT_NEAR(p.posY, 104.0f, 1e-3f);
    EXPECT_EQ(p.posX, 60.0f);
  }
}

TEST(Flow, ANarrowAreaBouncesAtItsSidesAndWrapsVertically) {
  struct BounceCase {
    const char* what;
    std::uint32_t direction;
    float x;
    float bouncedX;    // after the move that hits the edge
    float correction;  // familyA afterwards
    float nextX;       // after one more move
  };
  // The area is x 50 to 150; the sprite is 10 wide.
  const BounceCase cases[] = {
      {"at the right edge", 0, 140, 144, -200, 134},
      {"at the left edge", 180, 60, 56, 200, 66},
  };
  for (const BounceCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto layer = Flow(c.direction, 100.0f);
    layer->SetSceneSize(200, 100);
    layer->viewX0 = 0.25f;
    layer->viewX1 = 0.75f;
    ParticleRecord p = At(c.x, 50);
    Step(*layer);
    layer->MoveParticle(p);
    EXPECT_NEAR(p.posX, c.bouncedX, 1e-3f);
    EXPECT_NEAR(p.familyA, c.correction, 1e-3f);
    Step(*layer);
    layer->MoveParticle(p);
    EXPECT_NEAR(p.posX, c.nextX, 1e-3f) << "now moving back into the area";
    EXPECT_NEAR(p.familyA, c.correction, 1e-3f) << "the correction holds while the speed does";
  }
  // The same area spans the full height: leaving at the bottom wraps.
  const auto down = Flow(270, 100.0f);
  down->SetSceneSize(200, 100);
  down->viewX0 = 0.25f;
  down->viewX1 = 0.75f;
  Step(*down);
  ParticleRecord p = At(100, 104);
  ResetRandForTests();
  Rand();  // 41 would land on the left edge and bounce; 18467 lands inside
  down->MoveParticle(p);
  EXPECT_NEAR(p.posY, 4.0f, 1e-3f);
  EXPECT_EQ(p.posX, 50.0f + 18467.0f / 32767.0f * 100.0f);
  EXPECT_EQ(p.familyB, 0.0f);
}

TEST(Flow, AShortAreaBouncesAtTopAndBottom) {
  // The area is y 20 to 80.
  const auto down = Flow(270, 100.0f);
  down->SetSceneSize(200, 100);
  down->viewY0 = 0.2f;
  down->viewY1 = 0.8f;
  Step(*down);
  ParticleRecord p = At(100, 70);
  down->MoveParticle(p);
  EXPECT_NEAR(p.posY, 80.0f - 5.0f - 1.0f, 1e-3f);
  EXPECT_NEAR(p.familyB, -200.0f, 1e-3f);

  const auto up = Flow(90, 100.0f);
  up->SetSceneSize(200, 100);
  up->viewY0 = 0.2f;
  up->viewY1 = 0.8f;
  Step(*up);
  p = At(100, 30);
  up->MoveParticle(p);
  EXPECT_NEAR(p.posY, 20.0f + 5.0f + 1.0f, 1e-3f);
  EXPECT_NEAR(p.familyB, 200.0f, 1e-3f);
}

TEST(Flow, WobbleRateZeroKeepsTheWobbleDrawnAtCreation) {
  for (const std::uint32_t rate : {0u, 8u}) {
    SCOPED_TRACE(rate);
    const auto layer = Flow(0, 50.0f);
    layer->SetSceneSize(640, 360);
    layer->turbulence.SetValue(10);
    layer->wobbleRate.SetValue(rate);  // 8: two changes per unit of scaled time
    ResetRandForTests();
    ParticleRecord p = At(300, 180);
    layer->InitParticle(p);
    const float created = p.velZ;
    int changes = 0;
    float last = created;
    for (int frame = 0; frame < 100; ++frame) {
      Step(*layer);
      layer->MoveParticle(p);
      EXPECT_GE(p.velZ, -1.0f);
      EXPECT_LE(p.velZ, 1.0f);
      if (p.velZ != last) ++changes;
      last = p.velZ;
    }
    if (rate == 0) {
      EXPECT_EQ(p.velZ, created);
      EXPECT_EQ(p.markTime, 0.0f);
    } else {
      EXPECT_GT(changes, 5);  // about one in two of 20 chances
      EXPECT_LT(changes, 20);
      EXPECT_GT(p.markTime, 9.0f);
    }
  }
}

TEST(Flow, TurbulenceMovesSidewaysByTheWobble) {
  const auto layer = Flow(0, 100.0f);
  layer->SetSceneSize(640, 360);
  layer->turbulence.SetValue(10);  // derived 30
  Step(*layer);
  ParticleRecord p = At(300, 180);
  p.velZ = 0.5f;
  p.sizeFactor = 2.0f;  // larger sprites move faster
  layer->MoveParticle(p);
  EXPECT_NEAR(p.posX, 300.0f + 0.1f * 200.0f, 1e-3f);
  EXPECT_NEAR(p.posY, 180.0f + 0.1f * 30.0f, 1e-3f);
}

TEST(Flow, OrientationTurnsOrMirrorsTheSprites) {
  struct OrientationCase {
    const char* what;
    std::int32_t orientation;
    std::uint32_t direction;
    Vector3 axisU, axisV;  // after placing and one move
  };
  const OrientationCase cases[] = {
      {"upright", 0, 90, {1, 0, 0}, {0, 1, 0}},
      {"turned to flow upwards", 1, 90, {0, -1, 0}, {1, 0, 0}},
      {"mirrored when moving left", 2, 180, {-1, 0, 0}, {0, 1, 0}},
      {"not mirrored when moving right", 2, 0, {1, 0, 0}, {0, 1, 0}},
      {"mirrored top to bottom when moving up", 3, 90, {1, 0, 0}, {0, -1, 0}},
  };
  for (const OrientationCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto layer = Flow(c.direction, 100.0f);
    layer->SetSceneSize(640, 360);
    layer->orientation.SetValue(c.orientation);
    layer->size.SetValue(10);
    ParticleRecord p = At(300, 180);
    layer->InitParticle(p);
    Step(*layer);
    layer->MoveParticle(p);
    EXPECT_NEAR(p.axisU.x, c.axisU.x, 1e-6f);
    EXPECT_NEAR(p.axisU.y, c.axisU.y, 1e-6f);
    EXPECT_NEAR(p.axisV.x, c.axisV.x, 1e-6f);
    EXPECT_NEAR(p.axisV.y, c.axisV.y, 1e-6f);
  }
}

struct FlowFormCase {
  std::uint32_t version;
  std::optional<std::int32_t> stored;  // the orientation value stored, if any
  std::int32_t orientation;
};

Bytes FlowBytes(const FlowFormCase& c) {
  return WriteBytes([&](DS_IOF_W& w) {
    WriteItemHeader(w, u"DS_FlowConstructor", c.version);
    w.WriteUInt(90);       // direction
    w.WriteUInt(4);        // turbulence
    w.WriteUInt(8);        // wobble rate
    w.WriteFloat(100.0f);  // flow speed
    if (c.stored) w.WriteInt(*c.stored);
    WriteSpriteLevelBytes(w, 6, 2, SpriteLevelData{});
  });
}

TEST(Flow, ReadInEveryVersion) {
  RegisterParticleLayers();
  const FlowFormCase cases[] = {
      {1, std::nullopt, 0},  // no orientation yet
      {2, 0, 0},
      {2, 5, 1},  // a yes/no value: any non-zero value means 1
      {2, -1, 1},
      {3, 2, 2},
      {3, 0, 0},
      {99, 3, 3},  // a later version reads the newest form
  };
  for (const FlowFormCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "version " << c.version);
    const Bytes bytes = FlowBytes(c);
    std::unique_ptr<DS_ABObj_Constructor> read;
    const ReadOutcome outcome = ReadBytes(bytes, [&](DS_IOF_Virtual& stream) { read = ReadLayer(stream); });
    EXPECT_FALSE(outcome.fault);
    EXPECT_EQ(outcome.remaining, 0u);
    const auto* flow = dynamic_cast<const DS_FlowConstructor*>(read.get());
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->direction.Value(), 90u);
    EXPECT_EQ(flow->turbulence.Value(), 4u);
    EXPECT_EQ(flow->turbulence.Derived(), 12.0f);
    EXPECT_EQ(flow->wobbleRate.Derived(), 2.0f);
    EXPECT_EQ(flow->flowSpeed, 100.0f);
    EXPECT_EQ(flow->orientation.Value(), c.orientation);
    EXPECT_EQ(flow->count.Value(), 59u);
    EXPECT_EQ(flow->name, u"Sparkles 3");
    // Read without the direction's binding; the copy for playback derives.
    EXPECT_EQ(flow->flowVector.y, 0.0f);
    const std::unique_ptr<DS_ParticleSystemCtrl> copy = flow->Clone();
    EXPECT_NEAR(static_cast<const DS_FlowConstructor&>(*copy).flowVector.y, -100.0f, 1e-3f);
  }
}

TEST(Flow, WriteMirrorsTheCurrentForm) {
  RegisterParticleLayers();
  const Bytes stored = FlowBytes({3, 2, 2});
  std::unique_ptr<DS_ABObj_Constructor> read;
  ReadBytes(stored, [&](DS_IOF_Virtual& stream) { read = ReadLayer(stream); });
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(WriteBytes([&](DS_IOF_W& w) { read->Write(w); }), stored);

  // An older form is written as the current one.
  ReadBytes(FlowBytes({2, 7, 1}), [&](DS_IOF_Virtual& stream) { read = ReadLayer(stream); });
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(WriteBytes([&](DS_IOF_W& w) { read->Write(w); }), FlowBytes({3, 1, 1}));
}

}  // namespace
}  // namespace tl::test
