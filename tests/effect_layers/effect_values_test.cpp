// The values the effect layers work out and hand their effect: directions,
// noise, the light's multiplier, the move's shift, the water's surface
// values, the pattern's frame steps and the fire's mesh; then, drawn in a
// scene through a probe effect that declares every parameter, what each
// kind sets on the effect.

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "layers/effects/background_copy.h"
#include "layers/effects/fire_fx.h"
#include "layers/effects/light_fx.h"
#include "layers/effects/mask_area.h"
#include "layers/effects/move_fx.h"
#include "layers/effects/pattern_brush.h"
#include "layers/effects/underwater_fx.h"
#include "layers/effects/value_noise.h"
#include "layers/effects/water_fx.h"
#include "layers/effects/waves_fx.h"
#include "platform/gpu/effect.h"
#include "tests/effect_layers/effect_scene_fixture.h"

namespace tl::test {
namespace {

constexpr float kTolerance = 1e-5f;

// Advances `layer` from show time 0 in steps of 0.2 s (the most one frame
// counts) until its phase has grown by `phase` at its speed.
void AdvanceBy(DS_FX_Constructor& layer, float phase) {
  const int steps = static_cast<int>(std::lround(phase / (0.2f * layer.speed.Derived())));
  for (int step = 1; step <= steps; ++step) layer.AdvanceEffect(0.2f * static_cast<float>(step));
}

TEST(ValueNoise, MixesTheHashesOfTheNeighbouringIntegers) {
  EXPECT_EQ(Noise(3.0f), NoiseHash(3));
  EXPECT_NEAR(Noise(3.5f), (NoiseHash(3) + NoiseHash(4)) / 2, kTolerance);
  EXPECT_NEAR(Noise(-2.5f), (NoiseHash(-2) + NoiseHash(-1)) / 2, kTolerance) << "truncated toward zero: i = -2";
  EXPECT_NEAR(NoiseSum(7.0f, 1.0f, 0.5f, 2), NoiseHash(7) + 0.5f * NoiseHash(14), kTolerance);
  EXPECT_EQ(NoiseSum(7.0f, 1.0f, 0.5f, 0), 0.0f);
  // The hash wraps in 32 bits; every value lies in (−1, 1].
  for (const std::int32_t k : {0, 1, -1, 57, INT_MAX, INT_MIN, 123456789}) {
    const float h = NoiseHash(k);
    EXPECT_GT(h, -1.0f) << k;
    EXPECT_LE(h, 1.0f) << k;
  }
  // Worked out by hand in 32-bit arithmetic (the products wrap).
  EXPECT_NEAR(NoiseHash(0), -0.28179098f, 1e-6f);
  EXPECT_NEAR(NoiseHash(1), -0.22637305f, 1e-6f);
  EXPECT_NEAR(NoiseHash(-1), 0.90012629f, 1e-6f);
  EXPECT_NEAR(NoiseHash(57), 0.20434398f, 1e-6f);
  // Far beyond the integers, and not a number: a value still.
  for (const float x :
       {3e9f, -3e9f, 1e30f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    EXPECT_TRUE(std::isfinite(Noise(x))) << x;
  }
}

TEST(LightEffect, TheMultiplierOfEachMode) {
  struct Case {
    std::int32_t mode;
    float phase;
    float expected;
  };
  const float flicker = 0.4f * (NoiseSum(0.0f, 75.0f, 0.5f, 2) + 1.0f) * 0.5f;
  const Case cases[] = {
      {0, 0.0f, 0.2f},                                    // half-way, at 0.4 intensity
      {1, 0.0f, 0.0f},                                    // 0.5 is not above 0.5
      {1, 5.0f, 0.4f},                                    // sin(1) > 0: on
      {1, 20.0f, 0.0f},                                   // sin(4) < 0: off
      {0, 5.0f, 0.4f * (std::sin(1.0f) + 1.0f) * 0.5f},   // smooth
      {2, 0.0f, flicker},                                 // the candle
      {-3, 5.0f, 0.4f * (std::sin(1.0f) + 1.0f) * 0.5f},  // below 0: smooth
  };
  for (const Case& c : cases) {
    DS_LightFX light;
    light.lightMode.SetValue(c.mode);
    light.speed.SetValue(1250);  // 25 units of phase a second
    AdvanceBy(light, c.phase);
    ASSERT_NEAR(light.Phase(), c.phase, 1e-4f);
    EXPECT_NEAR(light.Multiplier(), c.expected, 1e-5f) << "mode " << c.mode << " at phase " << c.phase;
  }
}

TEST(MoveEffect, ShiftsAlongItsDirectionBySineOrNoise) {
  for (const std::int32_t mode : {0, 2, 1}) {
    DS_MoveFX move;
    move.moveMode.SetValue(mode);
    move.speed.SetValue(500);  // 10 units of phase a second
    AdvanceBy(move, 2.0f);
    const float a = mode == 1 ? NoiseSum(2.0f * 50.0f, 75.0f, 0.5f, 1) : std::sin(2.0f);
    EXPECT_NEAR(move.shift[0], 0.01f * a, 1e-6f) << "mode " << mode;
    EXPECT_NEAR(move.shift[1], 0.0f, 1e-6f) << "angle 0 moves along x only";
  }
  // The angle turns clockwise on the screen's y-down picture, and a stored
  // angle (read without notice) reaches the copy.
  DS_MoveFX move;
  move.angle.StoreRaw(90);
  const auto copy = move.Clone();
  const auto& turned = dynamic_cast<const DS_MoveFX&>(*copy);
  EXPECT_NEAR(turned.direction.x, 0.0f, 1e-6f);
  EXPECT_NEAR(turned.direction.y, -1.0f, 1e-6f);
}

TEST(WavesEffect, DirectionsFollowTheAngleAndTheCrossMode) {
  struct Case {
    std::uint32_t angle;
    std::int32_t crossMode;
    Vector3 direction, cross;
  };
  const Case cases[] = {
      {0, 0, {1, 0, 0}, {0, 1, 0}},   {0, 1, {1, 0, 0}, {-1, 0, 0}},    {90, 0, {0, -1, 0}, {1, 0, 0}},
      {90, 1, {0, -1, 0}, {0, 1, 0}}, {180, 0, {-1, 0, 0}, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    DS_WavesFX stored;
    stored.angle.StoreRaw(c.angle);
    stored.crossMode.StoreRaw(c.crossMode);
    const auto copy = stored.Clone();  // what the run-time object gets
    const auto& waves = dynamic_cast<const DS_WavesFX&>(*copy);
    SCOPED_TRACE(::testing::Message() << "angle " << c.angle << ", cross mode " << c.crossMode);
    EXPECT_NEAR(waves.direction.x, c.direction.x, 1e-6f);
    EXPECT_NEAR(waves.direction.y, c.direction.y, 1e-6f);
    EXPECT_NEAR(waves.crossDirection.x, c.cross.x, 1e-6f);
    EXPECT_NEAR(waves.crossDirection.y, c.cross.y, 1e-6f);
  }
  // A change through the parameter turns them at once.
  DS_WavesFX waves;
  waves.angle.SetValue(90);
  EXPECT_NEAR(waves.direction.y, -1.0f, 1e-6f);
}

TEST(WaterEffect, DirectionBumpTurnAndSurfaceValues) {
  DS_WaterFX water;
  water.angle.SetValue(90);
  EXPECT_NEAR(water.direction.x, 0.0f, 1e-6f);
  EXPECT_NEAR(water.direction.y, 1.0f, 1e-6f) << "the water does not mirror its angle";
  water.AdvanceEffect(0.0f);
  EXPECT_NEAR(water.bumpTransform[0], 0.02f, 1e-7f);
  EXPECT_NEAR(water.bumpTransform[1], 0.0f, 1e-7f);
  EXPECT_NEAR(water.bumpTransform[2], 0.0f, 1e-7f);
  EXPECT_NEAR(water.bumpTransform[3], 0.02f, 1e-7f);
  water.AdvanceEffect(0.2f);  // phase 0.2: b = 0.9
  EXPECT_NEAR(water.bumpTransform[1], -0.02f * std::sin(0.9f), 1e-6f);

  const auto defaults = DS_WaterFX::SurfaceValues(0.002f);
  EXPECT_NEAR(defaults[0], -0.998f, 1e-6f);
  EXPECT_EQ(defaults[1], -1.0f);
  EXPECT_NEAR(defaults[4], 1.0327f, 1e-4f);
  // Values where the formula divides by zero or takes the root of a negative
  // number give finite values.
  for (const float s : {0.0f, 1.0f, 1.0005f, 2.0f, 2.5f, 429496.7f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    for (const float value : DS_WaterFX::SurfaceValues(s)) EXPECT_TRUE(std::isfinite(value)) << "s = " << s;
  }
}

TEST(PatternBrush, FramesAdvanceByTheirDurationsAtMostOneAFrame) {
  DS_PatternBrush brush;
  brush.durations = {0.1f, 0.1f, 0.3f};
  brush.frames.resize(3);
  float time = 0.0f;
  auto advanceTo = [&](float t) { brush.AdvanceEffect(time = t); };
  advanceTo(0.05f);
  EXPECT_EQ(brush.frameIndex, 0u);
  advanceTo(0.11f);
  EXPECT_EQ(brush.frameIndex, 1u) << "0.11 of phase since the frame began";
  advanceTo(0.31f);  // 0.2 past: still one step
  EXPECT_EQ(brush.frameIndex, 2u);
  advanceTo(0.51f);
  EXPECT_EQ(brush.frameIndex, 2u) << "the third frame lasts 0.3";
  advanceTo(0.71f);
  EXPECT_EQ(brush.frameIndex, 0u) << "round to the first";
  // An index past the list starts over instead of reading past it.
  brush.frameIndex = 7;
  advanceTo(0.72f);
  EXPECT_LT(brush.frameIndex, brush.durations.size());
}

TEST(FireEffect, TheMeshSpansTheAreaAndRepeatsTheTextureAcross) {
  DS_FireFX fire;
  const Vector3 corners[4] = {{10, 20, 0}, {10, 100, 0}, {90, 20, 0}, {90, 100, 0}};
  for (std::size_t i = 0; i < 4; ++i) fire.fireArea.corners[i].SetValue(corners[i]);
  fire.flameScale.SetValue(50);
  std::array<DX_V::PT, DS_FireFX::kVertices> vertices{};
  fire.FillMeshVertices(vertices);
  const DX_V::PT& first = vertices.front();
  const DX_V::PT& last = vertices.back();
  EXPECT_EQ(first.x, 10.0f);
  EXPECT_EQ(first.y, 20.0f);
  EXPECT_EQ(first.u, 0.0f);
  EXPECT_EQ(first.v, 0.0f);
  EXPECT_EQ(last.x, 90.0f);
  EXPECT_EQ(last.y, 100.0f);
  EXPECT_EQ(last.u, 2.0f) << "flame scale 0.5 repeats the pattern twice";
  EXPECT_EQ(last.v, 1.0f);
  const DX_V::PT& middle = vertices[4 * 9 + 4];
  EXPECT_EQ(middle.x, 50.0f);
  EXPECT_EQ(middle.y, 60.0f);
  fire.flameScale.SetValue(0);
  EXPECT_TRUE(std::isfinite(fire.RepeatAcross())) << "a flame scale of 0 divides by nothing";
}

// ---- What each kind sets on its effect, drawn in a scene ----

// Declares every parameter any effect layer sets; both techniques draw the
// picture below unchanged.
constexpr char kProbeEffect[] = R"(tessaloom-effect 1
float2 Scale
float2 offset
float2 scale
float4 coord_transf
float2 direction
float2 direction_n
float2 frequency
float amplitude
float time
float4 BampTrans
float3 P1
float3 P2
float Time
float2 Direction1
float2 Direction2
float Shadows
float3 Vhalf
float3 Color
float multiplier
float2 Direction
float4x4 WorldViewProj
float4x4 ViewProj
float2 c11
float2 c12
float2 c13
float3 ColorK1
float3 ColorK2
float2 bg_scale_factor
float Brightness
float Density
float2 PictureSize
texture Background
  sampler BackgroundSampler
  empty black
end
texture Mask
  sampler MaskSampler
  empty transparent
end
texture Pattern
  sampler PatternSampler
  empty transparent
end
texture Noise
  sampler NoiseSampler
  empty transparent
end
fragment Copy
void main() { fragColor = vec4(texture(BackgroundSampler, vTex0.xy).rgb, 1.0); }
end
technique Main
  pass
    fragment Copy
  end
end
technique MainFX
  pass
    fragment Copy
  end
end
)";

class EffectValues : public EffectSceneTest {
 protected:
  void SetUp() override {
    EffectSceneTest::SetUp();
    if (IsSkipped()) return;
    MakeScene({}, {{FileLinkKey{u"pattern.png", 1},
                    {PngOf(32, 16, [](std::uint32_t, std::uint32_t) { return 0xFF808080u; })},
                    {}}});
    const std::string_view text(kProbeEffect);
    auto made = gpu::CreateEffect(*device, std::as_bytes(std::span(text.data(), text.size())));
    ASSERT_TRUE(made) << made.error();
    probe = *made;
  }

  // The layer's object with the probe as its effect, after one frame at `time`.
  std::shared_ptr<DS_BrushObj> Drawn(const DS_FX_Constructor& layer, float time = 0.1f) {
    auto object = Place(layer);
    object->EffectLayer().effect = probe;
    Frame(time);
    return object;
  }

  std::vector<float> Get(std::string_view name, std::size_t count) const {
    std::vector<float> values(count);
    // A parameter may hold more values than a kind sets ("frequency" is one
    // float for the waves, two for the underwater wobble).
    EXPECT_GE(probe->GetFloatArray(name, values), count) << name;
    return values;
  }
  void ExpectValues(std::string_view name, const std::vector<float>& expected, float tolerance = 1e-5f) const {
    const std::vector<float> actual = Get(name, expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
      EXPECT_NEAR(actual[i], expected[i], tolerance) << name << "[" << i << "]";
  }

  std::shared_ptr<gpu::Effect> probe;
};

TEST_F(EffectValues, TheCommonEndingSetsScaleTechniqueAndTextures) {
  DS_LightFX light;
  auto object = Drawn(light);
  EXPECT_EQ(probe->CurrentTechnique(), "Main");
  EXPECT_FALSE(object->UsesBackground());
  ExpectValues("Scale", {160.0f / 90.0f, 1.0f});
  objects.clear();

  light.zoom.SetValue(100);
  light.usesBackground.SetValue(7);
  object = Drawn(light);
  EXPECT_EQ(probe->CurrentTechnique(), "MainFX") << "any value but 0 reads the background";
  EXPECT_TRUE(object->UsesBackground());
  ExpectValues("Scale", {160.0f / 90.0f / 2.0f, 0.5f});
  objects.clear();

  light.zoom.SetValue(0);
  Drawn(light);
  for (const float value : Get("Scale", 2)) EXPECT_TRUE(std::isfinite(value)) << "zoom 0";
}

TEST_F(EffectValues, OnlyAnEffectThatCanRepaintThePictureReadsTheBackground) {
  // The frame is drawn offscreen up to a reader, which must put the picture
  // on the screen again: without "MainFX" it could not, so it draws over the
  // picture instead, and the picture stays on the screen.
  DS_LightFX light;
  light.usesBackground.SetValue(1);
  auto object = Place(light);
  object->EffectLayer().effect = nullptr;
  EXPECT_FALSE(object->UsesBackground()) << "no effect";
  const std::string_view mainOnly =
      "tessaloom-effect 1\nfragment F\nvoid main() { fragColor = vec4(0.0); }\nend\n"
      "technique Main\n  pass\n    fragment F\n  end\nend\n";
  auto made = gpu::CreateEffect(*device, std::as_bytes(std::span(mainOnly.data(), mainOnly.size())));
  ASSERT_TRUE(made) << made.error();
  object->EffectLayer().effect = *made;
  EXPECT_FALSE(object->UsesBackground()) << "no \"MainFX\"";
  object->EffectLayer().effect = probe;
  EXPECT_TRUE(object->UsesBackground());
  const gpu::test::Picture plain = Frame();
  object->EffectLayer().effect = nullptr;
  device->Clear(gpu::ClearFlags::Target, 0xFFFF00FF, 1.0f);
  EXPECT_EQ(Frame().pixels, plain.pixels) << "the picture, not what the screen held before";
}

TEST_F(EffectValues, TheMaskAreaIsTheBoxOfItsVisibleTexelsGrownByOne) {
  struct Case {
    const char* what;
    int left, top, right, bottom;  // the visible texels of a 40 × 20 mask, inclusive; left > right: none
    MaskArea expected;
  };
  const Case cases[] = {
      {"a block inside", 10, 5, 19, 9, {9.0f / 40, 4.0f / 20, 21.0f / 40, 11.0f / 20}},
      {"one texel", 0, 0, 0, 0, {0, 0, 2.0f / 40, 2.0f / 20}},
      {"reaching the far edges", 30, 10, 39, 19, {29.0f / 40, 9.0f / 20, 1, 1}},
      {"clear everywhere", 1, 0, 0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<Argb> texels(40 * 20, 0x00FFFFFFu);
    for (int y = c.top; y <= c.bottom; ++y)
      for (int x = c.left; x <= c.right; ++x) texels[static_cast<std::size_t>(y * 40 + x)] = 0x01FFFFFFu;
    const auto mask = gpu::test::MakeArgbTexture(*device, 40, 20, texels);
    ASSERT_NE(mask, nullptr);
    const std::optional<MaskArea> area = OpaqueArea(*mask);
    ASSERT_TRUE(area.has_value()) << c.what;
    EXPECT_NEAR(area->u0, c.expected.u0, 1e-6f) << c.what;
    EXPECT_NEAR(area->v0, c.expected.v0, 1e-6f) << c.what;
    EXPECT_NEAR(area->u1, c.expected.u1, 1e-6f) << c.what;
    EXPECT_NEAR(area->v1, c.expected.v1, 1e-6f) << c.what;
    EXPECT_EQ(area->IsEmpty(), c.left > c.right) << c.what;
  }
  const MaskArea box{0.2f, 0.3f, 0.4f, 0.9f};
  const MaskArea grown = box.Grown(0.15f);
  EXPECT_NEAR(grown.u0, 0.05f, 1e-6f);
  EXPECT_NEAR(grown.v0, 0.15f, 1e-6f);
  EXPECT_NEAR(grown.u1, 0.55f, 1e-6f);
  EXPECT_EQ(grown.v1, 1.0f) << "within the picture";
  const MaskArea nothing{0, 0, 0, 0};
  EXPECT_TRUE(nothing.Grown(0.5f).IsEmpty()) << "nothing grows from nothing";
}

TEST_F(EffectValues, WavesAndUnderwater) {
  DS_WavesFX waves;
  waves.angle.SetValue(90);
  Drawn(waves, 0.2f);  // phase 0.1 at speed 0.5
  ExpectValues("direction", {0.0f, 1.0f});
  ExpectValues("direction_n", {1.0f, 0.0f});
  ExpectValues("frequency", {1.0f / 0.026f}, 1e-3f);
  ExpectValues("amplitude", {0.0125f});
  ExpectValues("time", {0.1f * 0.08f});
  objects.clear();

  // The underwater effect's frequency has two values: the same wobble count
  // a picture height across the width.
  DS_UnderwaterFX underwater;
  Drawn(underwater, 0.2f);
  const float f = 1.0f / 0.101f;
  const std::vector<float> frequency = Get("frequency", 2);
  EXPECT_NEAR(frequency[0], f * 160.0f / 90.0f, 1e-3f);
  EXPECT_NEAR(frequency[1], f, 1e-3f);
  ExpectValues("amplitude", {0.00625f});
  ExpectValues("time", {0.1f * 0.08f});
}

TEST_F(EffectValues, WaterSurfaceFlowHighlightAndTint) {
  DS_WaterFX water;
  water.tint.SetValue(0x000000FF);
  water.angle.SetValue(0);
  Drawn(water, 0.2f);  // phase 0.2
  ExpectValues("Color", {1, 0, 0});
  ExpectValues("Vhalf", {1 / std::sqrt(5.0f), 2 / std::sqrt(5.0f), 0});
  ExpectValues("Time", {0.4f});
  ExpectValues("Direction1", {-0.5f / 0.011f, 0.0f}, 1e-3f);
  ExpectValues("Direction2", {-0.5f * 0.005f, 0.0f});
  ExpectValues("P1", {-0.998f, -1.0f, -0.998f});
  ExpectValues("P2", {1.0f, 1.0327f, 1.0f}, 1e-4f);
  ExpectValues("Shadows", {0.0f});
  ExpectValues("Scale", {160.0f / 90.0f / 0.6f, 1.0f / 0.6f}, 1e-4f);
  objects.clear();

  water.surface.SetValue(10000);  // k = 1
  Drawn(water);
  for (const float value : Get("P2", 3)) EXPECT_TRUE(std::isfinite(value));
}

TEST_F(EffectValues, PatternBrushTransformOffsetsAndScale) {
  DS_PatternBrush brush;
  brush.pattern.SetValue(FileLinkKey{u"pattern.png", 1});
  brush.angle.SetValue(90);
  brush.offsetX.SetValue(10);
  brush.offsetY.SetValue(20);
  Drawn(brush);
  const float sx = 160.0f / 32.0f, sy = 90.0f / 16.0f;
  ExpectValues("coord_transf", {0.0f, sx, -sy, 0.0f}, 1e-5f);
  ExpectValues("scale", {2.0f, 1.0f});
  ExpectValues("offset", {-0.1f, 0.2f});
  objects.clear();

  brush.angle.SetValue(0);
  brush.flipX.SetValue(1);
  brush.tileSize.SetValue(200);
  Drawn(brush);
  ExpectValues("coord_transf", {-sx / 2, 0.0f, 0.0f, sy / 2});
  objects.clear();

  // Without a pattern nothing is set or drawn.
  probe->SetFloatArray("scale", std::array<float, 2>{-5, -5});
  DS_PatternBrush empty;
  Drawn(empty);
  ExpectValues("scale", {-5, -5});
}

TEST_F(EffectValues, BackgroundCopyOffsetIsInPicturesWithTheWrapFlags) {
  DS_BackgroundCopy copy;
  copy.copyRect.extraX.SetValue(16);
  copy.copyRect.extraY.SetValue(-9);
  Drawn(copy);
  ExpectValues("offset", {0.1f, -0.1f});
  objects.clear();
  copy.wrapX.SetValue(1);
  Drawn(copy);
  ExpectValues("offset", {1.1f, -0.1f});
  objects.clear();
  copy.wrapX.SetValue(0);
  copy.wrapY.SetValue(1);
  Drawn(copy);
  ExpectValues("offset", {0.1f, 0.9f});
}

TEST_F(EffectValues, LightAndMoveHandOverTheirValues) {
  DS_LightFX light;
  Drawn(light, 0.0f);
  ExpectValues("multiplier", {0.2f});
  objects.clear();
  DS_MoveFX move;
  Drawn(move, 0.2f);  // phase 0.2
  ExpectValues("Direction", {0.01f * std::sin(0.2f), 0.0f});
}

TEST_F(EffectValues, FireColoursScrollsAndAlwaysMain) {
  DS_FireFX fire;
  fire.usesBackground.SetValue(1);
  fire.speed.SetValue(2500);  // 50 units of phase a second: 10 after 0.2 s
  Drawn(fire, 0.2f);
  EXPECT_EQ(probe->CurrentTechnique(), "Main") << "whatever usesBackground says";
  ExpectValues("ColorK1", {1, 0, 0});
  ExpectValues("ColorK2", {0, 1, 0});
  ExpectValues("c11", {0, 13.0f}, 1e-4f);
  ExpectValues("c12", {0, 21.0f}, 1e-4f);
  ExpectValues("c13", {0, 23.0f}, 1e-4f);
  ExpectValues("Brightness", {0.3f});
  ExpectValues("Density", {0.0f});
  // The only background reader draws on the back buffer in the picture's
  // position, where the factors are those of the fit.
  ExpectValues("bg_scale_factor", {screen.metrics.scaleX, screen.metrics.scaleY});
  ExpectValues("PictureSize", {160.0f, 90.0f});
  const Matrix expected = screen.view.PictureViewProjection();
  const std::vector<float> viewProj = Get("ViewProj", 16);
  EXPECT_NEAR(viewProj[0], expected.m[0][0], 1e-6f);
  EXPECT_NEAR(viewProj[5], expected.m[1][1], 1e-6f);
}

TEST_F(EffectValues, WithoutAnEffectNothingIsDrawnAndTheClockStillRuns) {
  const gpu::test::Picture plain = Frame();
  DS_WavesFX waves;
  auto object = Place(waves);  // the stock module may give it its effect: take it away
  object->EffectLayer().effect = nullptr;
  const gpu::test::Picture frame = Frame(0.2f);
  EXPECT_EQ(frame.pixels, plain.pixels);
  EXPECT_GT(object->EffectLayer().Phase(), 0.0f);
}

}  // namespace
}  // namespace tl::test
