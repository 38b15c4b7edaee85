// The glowing discharge on a headless device: the chain of sprites between
// its two points, its new paths and the drawn path between them, the flicker
// of its pictures, points and counts that would break the geometry, and how
// much randomness (hence work) making its particles takes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "layers/particles/discharge_fx_constructor.h"
#include "layers/particles/glowing_obj.h"
#include "platform/crt/rand.h"
#include "platform/math/vector.h"
#include "tests/particles/particle_test_support.h"

namespace tl::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Made {
  std::unique_ptr<DS_GlowingObj> object;
  DS_DischargeFXConstructor& layer() const { return static_cast<DS_DischargeFXConstructor&>(object->Props()); }
};

// A point of the sprite's quad: the middle of its left (u0) or right (u1) edge.
Vector3 EdgeMiddle(const std::vector<DX_V::PCT>& v, std::size_t sprite, bool right) {
  const DX_V::PCT& a = v[sprite * 4 + (right ? 2 : 0)];
  const DX_V::PCT& b = v[sprite * 4 + (right ? 3 : 1)];
  return Vector3{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
}

float Distance(const Vector3& a, const Vector3& b) { return Vec3Length(a - b); }

// The distance of p from the line through a and b (in the scene plane).
float OffLine(const Vector3& p, const Vector3& a, const Vector3& b) {
  const Vector3 d = b - a;
  return std::fabs((p.x - a.x) * d.y - (p.y - a.y) * d.x) / std::hypot(d.x, d.y);
}

bool AllFinite(const std::vector<DX_V::PCT>& vertices) {
  return std::all_of(vertices.begin(), vertices.end(), [](const DX_V::PCT& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.u) && std::isfinite(v.v);
  });
}

class DischargeTest : public ParticleDeviceTest {
 protected:
  void SetUp() override {
    ParticleDeviceTest::SetUp();
    SetSceneSize(256, 128);
  }

  Made Make(const DS_DischargeFXConstructor& layer) {
    std::unique_ptr<DS_ABObj> made = layer.CreateObject(screen);
    auto* glowing = dynamic_cast<DS_GlowingObj*>(made.get());
    EXPECT_NE(glowing, nullptr);
    made.release();
    return Made{std::unique_ptr<DS_GlowingObj>(glowing)};
  }

  // Advances frames of kFrame seconds after `time`; returns the last time.
  float Frames(const Made& made, int frames, float time = 0.0f) {
    for (int i = 0; i < frames; ++i) made.object->Advance(screen, time += kFrame);
    return time;
  }
};

DS_DischargeFXConstructor Bolt(std::uint32_t count, Vector3 start, Vector3 end, std::uint32_t jitter) {
  DS_DischargeFXConstructor layer;
  layer.count.SetValue(count);
  layer.startPoint.SetValue(start);
  layer.endPoint.SetValue(end);
  layer.jitter.SetValue(jitter);
  return layer;
}

struct ChainCase {
  const char* name;
  std::uint32_t count;
  Vector3 start, end;
  std::uint32_t jitter;  // value; 0 keeps every step on the straight line
};

const ChainCase kChains[] = {
    {"one_sprite", 1, {20, 30, 0}, {220, 80, 0}, 50},
    {"straight", 8, {10, 100, 0}, {250, 20, 0}, 0},
    {"jagged", 24, {16, 90, 0}, {240, 60, 0}, 50},
    {"jagged_wild", 40, {200, 10, 0}, {30, 120, 0}, 300},
};

class DischargeChains : public DischargeTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(DischargeChains, TheSpritesJoinEndToEndFromStartToEnd) {
  const ChainCase& c = GetParam();
  DS_DischargeFXConstructor layer = Bolt(c.count, c.start, c.end, c.jitter);
  layer.size.SetValue(12);
  layer.morphRate.SetValue(1000);  // the drawn path is the new path from its first frame on
  const Made made = Make(layer);
  for (int frame = 0; frame < 20; ++frame) {
    SCOPED_TRACE(frame);
    made.object->Advance(screen, static_cast<float>(frame + 1) * kFrame);
    const std::vector<DX_V::PCT> v = VerticesOf(*made.object);
    ASSERT_EQ(v.size(), std::size_t{c.count} * 4);
    ASSERT_TRUE(AllFinite(v));
    const float total = Distance(c.start, c.end);
    EXPECT_LT(Distance(EdgeMiddle(v, 0, false), c.start), 0.05f);
    EXPECT_LT(Distance(EdgeMiddle(v, c.count - 1, true), c.end), 0.05f);
    int bent = 0;
    for (std::size_t i = 0; i < c.count; ++i) {
      // Across the sprite: `size` pixels, at right angles to the chain.
      const Vector3 across = Vector3{v[i * 4].x - v[i * 4 + 1].x, v[i * 4].y - v[i * 4 + 1].y, 0};
      EXPECT_NEAR(Vec3Length(across), 12.0f, 1e-3f);
      const Vector3 along = EdgeMiddle(v, i, true) - EdgeMiddle(v, i, false);
      if (i + 1 < c.count) {
        EXPECT_LT(Distance(EdgeMiddle(v, i, true), EdgeMiddle(v, i + 1, false)), 0.05f) << i;
      }
      // The layer's pale cyan (0xFFFFCC, red in the low byte), opaque.
      EXPECT_EQ(v[i * 4].color, 0xFFCCFFFFu) << i;
      // The picture's ends only at the chain's ends.
      EXPECT_EQ(v[i * 4].u, i == 0 ? 0.0f : 0.195f) << i;
      EXPECT_EQ(v[i * 4 + 2].u, i + 1 == c.count ? 1.0f : 0.805f) << i;
      const float offLine = OffLine(EdgeMiddle(v, i, true), c.start, c.end);
      if (c.jitter == 0 || c.count == 1) {
        EXPECT_NEAR(Vec3Dot(across, along), 0.0f, 1e-3f * Vec3Length(along)) << i;
        EXPECT_LT(offLine, 0.01f) << i;
        EXPECT_NEAR(Vec3Length(along), total / static_cast<float>(c.count), 1e-3f) << i;
      }
      if (offLine > 1.0f) ++bent;
    }
    if (c.jitter != 0 && c.count > 2) {
      EXPECT_GT(bent, 0) << "a jittered path bends";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, DischargeChains, ::testing::ValuesIn(kChains),
                         [](const ::testing::TestParamInfo<ChainCase>& param) {
                           return std::string(param.param.name);
                         });

TEST_F(DischargeTest, NoCountDrawsNothing) {
  const Made made = Make(Bolt(0, {0, 0, 0}, {100, 0, 0}, 50));
  Frames(made, 5);
  EXPECT_EQ(made.object->SpriteCount(), 0u);
  EXPECT_EQ(made.object->vertexBuffer, nullptr);
  EXPECT_TRUE(made.layer().pathNew.empty());
}

struct DegenerateCase {
  const char* name;
  Vector3 start, end;
  std::uint32_t jitter;
};

const DegenerateCase kDegenerate[] = {
    {"class_defaults", {0, 0, 0}, {0, 0, 0}, 50},
    {"one_point", {50, 60, 0}, {50, 60, 0}, 50},
    {"only_depth", {50, 60, 0}, {50, 60, 40}, 50},
    {"nan_start", {kNaN, 5, kNaN}, {100, 50, 0}, 50},
    {"infinite_ends", {-kInf, kInf, 0}, {kInf, -kInf, kInf}, 50},
    {"largest_floats", {-3e38f, 3e38f, 1e38f}, {3e38f, -3e38f, -1e38f}, 50},
    {"largest_jitter", {0, 0, 0}, {1e7f, 1e7f, 0}, 0xFFFFFFFFu},
    {"tiny_distance", {1, 1, 0}, {1, 1.0000001f, 0}, 50},
};

class DischargeDegenerate : public DischargeTest, public ::testing::WithParamInterface<DegenerateCase> {};

TEST_P(DischargeDegenerate, EveryVertexIsAFiniteNumber) {
  const DegenerateCase& c = GetParam();
  const Made made = Make(Bolt(16, c.start, c.end, c.jitter));
  float time = 0.0f;
  for (int frame = 0; frame < 30; ++frame) {
    made.object->Advance(screen, time += kFrame);
    // The sprites this frame wrote (those within the fill limit).
    std::vector<DX_V::PCT> v = VerticesOf(*made.object);
    ASSERT_EQ(v.size(), 64u);
    ASSERT_GE(made.object->FilledSprites(), 1u);
    v.resize(std::size_t{made.object->FilledSprites()} * 4);
    ASSERT_TRUE(AllFinite(v)) << "frame " << frame;
  }
  // Start and end in one point: every sprite has no length.
  if (c.start == c.end) {
    for (const ParticleRecord& p : made.object->particles) EXPECT_EQ(p.halfWidth, 0.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(, DischargeDegenerate, ::testing::ValuesIn(kDegenerate),
                         [](const ::testing::TestParamInfo<DegenerateCase>& param) {
                           return std::string(param.param.name);
                         });

TEST_F(DischargeTest, ParticlesBeyondThePathsHaveNoSegment) {
  DS_DischargeFXConstructor layer = Bolt(12, {10, 20, 0}, {250, 100, 0}, 0);
  const Made made = Make(layer);
  float time = Frames(made, 3);
  // A lower count keeps the longer particle list; the paths follow the count.
  for (const std::uint32_t count : {5u, 9u, 1u, 12u}) {
    SCOPED_TRACE(count);
    made.layer().count.SetValue(count);
    time = Frames(made, 3, time);
    ASSERT_EQ(made.object->particles.size(), 12u);
    EXPECT_EQ(made.layer().pathNew.size(), count);
    const std::vector<DX_V::PCT> v = VerticesOf(*made.object);
    ASSERT_EQ(v.size(), std::size_t{count} * 4);
    EXPECT_LT(Distance(EdgeMiddle(v, 0, false), Vector3{10, 20, 0}), 0.01f);
    EXPECT_LT(Distance(EdgeMiddle(v, count - 1, true), Vector3{250, 100, 0}), 0.01f);
    EXPECT_EQ(v[(count - 1) * 4 + 2].u, 1.0f);
    for (std::size_t i = count; i < 12; ++i) EXPECT_EQ(made.object->particles[i].halfWidth, 0.0f) << i;
  }
}

// The draws of the process generator since ResetRandForTests(1): the place of
// its next numbers in the sequence it gives from that state.
std::size_t DrawsSinceReset() {
  std::vector<int> next(4);
  for (int& value : next) value = Rand();
  ResetRandForTests(1);
  std::vector<int> sequence;
  for (std::size_t i = 0; i < 2000000; ++i) {
    sequence.push_back(Rand());
    if (sequence.size() >= 4 && std::equal(next.begin(), next.end(), sequence.end() - 4)) return i - 3;
  }
  ADD_FAILURE() << "more than two million draws";
  return 0;
}

TEST_F(DischargeTest, MakingNParticlesMakesEachPathOnce) {
  // Each particle draws its size and its fade direction; each path draws two
  // numbers for every step but the last. Making the two paths for every
  // particle would draw n × 4(n − 1) instead.
  for (const std::uint32_t n : {1u, 2u, 50u, 700u}) {
    SCOPED_TRACE(n);
    const DS_DischargeFXConstructor layer = Bolt(n, {0, 0, 0}, {200, 50, 0}, 50);
    ResetRandForTests(1);
    const Made made = Make(layer);
    EXPECT_EQ(DrawsSinceReset(), 2 * n + 4 * (n - 1));
    EXPECT_EQ(made.object->particles.size(), n);
  }
  ResetRandForTests(1);
}

TEST_F(DischargeTest, ACountBeyondTheCapMakesCappedPathsAndSaysSoOnce) {
  DS_DischargeFXConstructor layer = Bolt(0xFFFFFFFFu, {0, 0, 0}, {200, 50, 0}, 50);
  layer.name = u"Storm";
  ::testing::internal::CaptureStderr();
  const Made made = Make(layer);
  Frames(made, 3);
  const std::string err = ::testing::internal::GetCapturedStderr();
  constexpr std::size_t kCap = DS_ParticleSystemCtrl::kMaxParticles;
  EXPECT_EQ(made.layer().pathOld.size(), kCap);
  EXPECT_EQ(made.layer().pathNew.size(), kCap);
  EXPECT_EQ(made.object->particles.size(), kCap);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("\"Storm\": 4294967295 sprites asked for, 65536 made"), std::string::npos) << err;
  // The last particle takes the last segment, which ends at the end point.
  EXPECT_EQ(made.object->particles.back().texU1, 1.0f);
}

TEST_F(DischargeTest, ANewPathAboutTenTimesASecondAtNormalSpeed) {
  const Made made = Make(Bolt(10, {10, 60, 0}, {240, 60, 0}, 50));
  DS_DischargeFXConstructor& layer = made.layer();
  float time = Frames(made, 1);
  int renewed = 0;
  for (int frame = 0; frame < 60; ++frame) {
    const std::vector<PathSegment> before = layer.pathNew;
    made.object->Advance(screen, time += kFrame);
    if (layer.regenerated) {
      ++renewed;
      // The old path is the one that was new; the new one is another.
      for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(layer.pathOld[i].centre, before[i].centre);
      EXPECT_NE(layer.pathNew[0].centre, before[0].centre);
    } else {
      for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(layer.pathNew[i].centre, before[i].centre);
    }
  }
  // More than 0.1 apart on frames of 1/60 s: every sixth or seventh frame.
  EXPECT_GE(renewed, 8);
  EXPECT_LE(renewed, 10);
  // A clock that stands still makes no new path (after one that was due).
  layer.speed.SetValue(0);
  made.object->Advance(screen, time += kFrame);
  for (int frame = 0; frame < 20; ++frame) {
    made.object->Advance(screen, time += kFrame);
    EXPECT_FALSE(layer.regenerated);
  }
}

struct MorphCase {
  std::uint32_t morphRate;  // value; the rate is a tenth of it
  bool reachesNewPath;
};

class DischargeMorph : public DischargeTest, public ::testing::WithParamInterface<MorphCase> {};

TEST_P(DischargeMorph, TheDrawnPathMovesTowardTheNewPathAndNoFurther) {
  const float rate = static_cast<float>(GetParam().morphRate) * 0.1f;
  DS_DischargeFXConstructor bolt = Bolt(12, {10, 60, 0}, {240, 60, 0}, 80);
  bolt.morphRate.SetValue(GetParam().morphRate);
  const Made made = Make(bolt);
  DS_DischargeFXConstructor& layer = made.layer();
  float time = Frames(made, 1);
  int checked = 0;
  float lastBeforeNewPath = -1.0f;
  for (int frame = 0; frame < 40; ++frame) {
    made.object->Advance(screen, time += kFrame);
    // How far each particle is from the old to the new path, along the move.
    const float expected = std::min((layer.scaledTime - layer.lastRegen) * rate, 1.0f);
    float sum = 0.0f;
    int moved = 0;
    for (std::size_t i = 0; i < made.object->particles.size(); ++i) {
      const ParticleRecord& p = made.object->particles[i];
      const Vector3 from = layer.pathOld[i].centre, to = layer.pathNew[i].centre;
      const Vector3 move = to - from;
      if (Vec3Length(move) < 1.0f) continue;
      const Vector3 drawn{p.posX, p.posY, p.posZ};
      sum += Vec3Dot(drawn - from, move) / Vec3Dot(move, move);
      EXPECT_LT(OffLine(drawn, from, to), 1e-2f) << "between the two paths";
      ++moved;
    }
    ASSERT_GT(moved, 0);
    EXPECT_NEAR(sum / static_cast<float>(moved), expected, 1e-4f) << frame;
    ++checked;
    // The fraction at the frame before each new path.
    if (layer.scaledTime - layer.lastRegen > DS_DischargeFXConstructor::kRegenerateInterval) {
      lastBeforeNewPath = sum / static_cast<float>(moved);
    }
  }
  EXPECT_EQ(checked, 40);
  if (GetParam().reachesNewPath) {
    EXPECT_NEAR(lastBeforeNewPath, 1.0f, 1e-5f);
  } else {
    EXPECT_GT(lastBeforeNewPath, 0.45f);
    EXPECT_LT(lastBeforeNewPath, 0.65f);
  }
}

INSTANTIATE_TEST_SUITE_P(, DischargeMorph,
                         ::testing::Values(MorphCase{50, false}, MorphCase{100, true}, MorphCase{200, true},
                                           MorphCase{5000, true}),
                         [](const ::testing::TestParamInfo<MorphCase>& param) {
                           return "rate_value_" + std::to_string(param.param.morphRate);
                         });

struct FlickerCase {
  std::uint32_t flickerInterval;  // value
  float seconds;                  // its derived interval
};

class DischargeFlicker : public DischargeTest, public ::testing::WithParamInterface<FlickerCase> {};

TEST_P(DischargeFlicker, SpritesPickPictureHalvesOnFrameTime) {
  DS_DischargeFXConstructor bolt = Bolt(30, {10, 60, 0}, {240, 60, 0}, 50);
  bolt.flickerInterval.SetValue(GetParam().flickerInterval);
  const float interval = bolt.flickerInterval.Derived();
  EXPECT_FLOAT_EQ(interval, GetParam().seconds);
  const Made made = Make(bolt);
  auto& particles = made.object->particles;
  int seen[2][2] = {};  // [lower half][flipped]
  float time = 0.0f;
  for (int frame = 0; frame < 60; ++frame) {
    const std::vector<ParticleRecord> before = particles;
    // Every fifth frame repeats the time of the one before.
    const bool advanced = frame % 5 != 4;
    if (advanced) time += kFrame;
    made.object->Advance(screen, time);
    for (std::size_t i = 0; i < particles.size(); ++i) {
      const ParticleRecord& p = particles[i];
      const bool due = interval < time - before[i].markTime;
      EXPECT_EQ(p.markTime, due ? time : before[i].markTime) << frame << " " << i;
      if (!due) {
        EXPECT_EQ(p.texV0, before[i].texV0);
        EXPECT_EQ(p.texV1, before[i].texV1);
      }
      // One half of the picture, either way up.
      const float low = std::min(p.texV0, p.texV1), high = std::max(p.texV0, p.texV1);
      EXPECT_EQ(high - low, 0.5f);
      ASSERT_TRUE(low == 0.0f || low == 0.5f);
      ++seen[low == 0.5f ? 1 : 0][p.texV0 > p.texV1 ? 1 : 0];
    }
    if (GetParam().seconds == 0.0f && advanced) {
      EXPECT_TRUE(std::all_of(particles.begin(), particles.end(), [&](const auto& p) { return p.markTime == time; }))
          << "every frame that advanced the time";
    }
  }
  for (const auto& half : seen) {
    for (const int count : half) EXPECT_GT(count, 0) << "both pictures, both ways up";
  }
}

INSTANTIATE_TEST_SUITE_P(, DischargeFlicker, ::testing::Values(FlickerCase{100, 0.0f}, FlickerCase{50, 0.05f}),
                         [](const ::testing::TestParamInfo<FlickerCase>& param) {
                           return "value_" + std::to_string(param.param.flickerInterval);
                         });

}  // namespace
}  // namespace tl::test
