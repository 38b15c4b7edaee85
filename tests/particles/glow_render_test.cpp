// Glowing discharges drawn by the 2D scene on a headless device, through an
// effect written here with the techniques and parameters a glow effect
// offers: the three draws of every frame, the composite that repaints the
// whole picture, the technique of each blend mode, the bolt pictures, and a
// layer without its effect. Pictures go to /tmp/tessaloom-glow/.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "drawing/screen_view.h"
#include "drawing/sprite_batch.h"
#include "layers/particles/discharge_fx_constructor.h"
#include "layers/particles/glowing_obj.h"
#include "platform/gpu/effect.h"
#include "scenes/ds_2d_light.h"
#include "tests/gpu/gpu_test_support.h"
#include "tests/particles/particle_test_support.h"

namespace tl::test {
namespace {

using gpu::test::FromFloats;
using gpu::test::Near;
using gpu::test::Picture;

constexpr int kWidth = 256;
constexpr int kHeight = 144;
constexpr Argb kMagenta = 0xFFFF00FF;

const FileLinkKey kSky{u"night.png", 1};
const FileLinkKey kHalo{u"halo.png", 2};
const FileLinkKey kGlowEffect{u"shelfpack.dll", 97};
const FileLinkKey kBoltPicture{u"shelfpack.dll", 95};
const FileLinkKey kPlainBoltPicture{u"shelfpack.dll", 98};

float F(std::uint32_t value) { return static_cast<float>(value); }

// A night sky over dark hills.
Argb Night(std::uint32_t x, std::uint32_t y) {
  const float hill = 110.0f - 14.0f * std::sin(F(x) / 40.0f) - 6.0f * std::sin(F(x) / 11.0f);
  if (F(y) > hill) return FromFloats(0.06f, 0.09f + F(y) / 1400.0f, 0.07f, 1);
  return FromFloats(0.05f + F(y) / 1500.0f, 0.06f + F(y) / 900.0f, 0.18f + F(y) / 500.0f, 1);
}

// Two bolts stacked (v 0 to 0.5 and 0.5 to 1): a thin white core that wanders
// a little about the middle of its half, fading out at both ends (u below
// 0.195 and above 0.805 only at the ends of the chain).
Argb BoltPicture(std::uint32_t x, std::uint32_t y, float tint) {
  const float u = (F(x) + 0.5f) / 64.0f;
  const std::uint32_t half = y / 16;
  const float wander = 2.0f * std::sin(u * (half == 0 ? 19.0f : 31.0f));
  const float d = std::fabs(F(y % 16) + 0.5f - (8.0f + wander));
  const float end = std::min({1.0f, u / 0.1f, (1.0f - u) / 0.1f});
  const float core = std::clamp(1.3f - d / 1.6f, 0.0f, 1.0f) * end;
  return FromFloats(1.0f, 1.0f - tint, 1.0f - tint * 0.5f, core);
}

// The glow shape of a bolt: soft and wide about the middle of each half.
Argb HaloPicture(std::uint32_t x, std::uint32_t y) {
  const float u = (F(x) + 0.5f) / 32.0f;
  const float d = std::fabs(F(y % 8) + 0.5f - 4.0f) / 4.0f;
  const float fall = std::max(0.0f, 1.0f - d) * std::min({1.0f, u / 0.15f, (1.0f - u) / 0.15f});
  return FromFloats(fall, fall, fall, fall);
}

// Records the layer operations an object calls, then draws them.
class RecordingScene final : public DS_2D_Light {
 public:
  struct Call {
    explicit Call(std::string name) : what(std::move(name)) {}
    std::string what;  // "push", "pop", "sprites" or "quad"
    std::string technique;
    std::int32_t position = -1;
    const TargetPair* target = nullptr;
    bool backgroundQuad = false;
    std::array<float, 4> blendColor{};
  };

  void PushTarget(ScreenContext& screen, TargetPair& target, std::int32_t position) override {
    Call call{"push"};
    call.position = position;
    call.target = &target;
    calls.push_back(call);
    DS_2D_Light::PushTarget(screen, target, position);
  }
  void PopTarget(ScreenContext& screen) override {
    calls.push_back(Call{"pop"});
    DS_2D_Light::PopTarget(screen);
  }
  void DrawQuadWithEffect(ScreenContext& screen, DS_SimpleMesh<DX_V::PT>& geometry, gpu::Effect& effect) override {
    Call call{"quad"};
    call.technique = effect.CurrentTechnique();
    call.backgroundQuad = &geometry == &BackgroundQuad();
    effect.GetFloatArray("BlendColor", call.blendColor);
    calls.push_back(call);
    DS_2D_Light::DrawQuadWithEffect(screen, geometry, effect);
  }
  void DrawSpritesWithEffect(ScreenContext& screen, DS_IndexedMesh<DX_V::PCT>& geometry, gpu::Effect& effect) override {
    Call call{"sprites"};
    call.technique = effect.CurrentTechnique();
    calls.push_back(call);
    DS_2D_Light::DrawSpritesWithEffect(screen, geometry, effect);
  }

  std::vector<Call> calls;
};

class GlowRenderTest : public ParticleDeviceTest {
 protected:
  GlowRenderTest() : ParticleDeviceTest(kWidth, kHeight) {}

  void SetUp() override {
    ParticleDeviceTest::SetUp();
    if (IsSkipped()) return;
    const std::string effect = GlowTestEffect();
    UseStore(StoreWithPictures(
        {
            {kSky, {PngOf(kWidth, kHeight, Night)}, {}},
            {kHalo, {PngOf(32, 16, HaloPicture)}, {}},
            {kBoltPicture, {PngOf(64, 32, [](auto x, auto y) { return BoltPicture(x, y, 0.0f); })}, {}},
            {kPlainBoltPicture, {PngOf(64, 32, [](auto x, auto y) { return BoltPicture(x, y, 1.0f); })}, {}},
        },
        {{kGlowEffect, Bytes(effect.begin(), effect.end())}}));
    scene = std::make_unique<RecordingScene>();
    scene->PictureLink().SetValue(kSky);
    scene->Camera().motion.SetValue(0);
    scene->SetPicturePosition(screen, kPositionFit);
    scene->CreateDeviceResources(screen);
    scene->Resize(screen, 1, 1);
    scene->Resize(screen, kWidth, kHeight);
    scene->ArmCamera();
    scene->RestoreDeviceResources(screen);
    std::filesystem::create_directories(kPictureFolder);
  }

  void TearDown() override {
    objects.clear();
    scene.reset();
    ParticleDeviceTest::TearDown();
  }

  // One frame over a back buffer cleared to magenta (which the offscreen
  // drawing leaves alone): whatever the frame does not paint stays magenta.
  Picture Frame(float time) {
    EXPECT_TRUE(device->BeginScene());
    device->Clear(gpu::ClearFlags::Target, kMagenta, 1.0f);
    scene->calls.clear();
    scene->Advance(screen, time);
    for (const auto& object : objects) object->Advance(screen, time);
    scene->RenderSlide(screen, objects);
    scene->FinishFrame(screen);
    EXPECT_TRUE(device->EndScene());
    return gpu::test::ReadPicture(*device->GetBackBuffer());
  }

  DS_GlowingObj& Add(const DS_DischargeFXConstructor& layer) {
    std::unique_ptr<DS_ABObj> made = layer.CreateObject(screen);
    auto* glowing = dynamic_cast<DS_GlowingObj*>(made.get());
    EXPECT_NE(glowing, nullptr);
    objects.emplace_back(std::move(made));
    return *glowing;
  }

  static constexpr char kPictureFolder[] = "/tmp/tessaloom-glow";
  std::unique_ptr<RecordingScene> scene;
  std::vector<std::shared_ptr<DS_ABObj>> objects;
};

DS_DischargeFXConstructor Discharge(std::uint32_t count) {
  DS_DischargeFXConstructor layer;
  layer.count.SetValue(count);
  layer.size.SetValue(28);
  layer.startPoint.SetValue(Vector3{24, 30, 0});
  layer.endPoint.SetValue(Vector3{228, 100, 0});
  layer.overlayImage.SetValue(kHalo);
  return layer;
}

// Whether `got` lies within the colours of the plain picture's 3 × 3 pixels
// about (x, y) (give or take 2): a redrawn picture may be sampled a fraction
// of a pixel off, which shows at its sharp edges only.
bool AsThePicture(const Picture& plain, int x, int y, Argb got) {
  for (const int shift : {0, 8, 16}) {
    int low = 255, high = 0;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int px = std::clamp(x + dx, 0, plain.width - 1), py = std::clamp(y + dy, 0, plain.height - 1);
        const int value = static_cast<int>(plain.At(px, py) >> shift & 0xFF);
        low = std::min(low, value);
        high = std::max(high, value);
      }
    }
    const int value = static_cast<int>(got >> shift & 0xFF);
    if (value < low - 2 || value > high + 2) return false;
  }
  return true;
}

bool Magenta(Argb color) { return Near(color, kMagenta, 8); }
int Brightness(Argb c) { return static_cast<int>((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)); }

// Whether scene pixel (x, y) lies within `reach` pixels of a drawn sprite's box.
bool NearASprite(const DS_GlowingObj& object, int x, int y, float reach) {
  for (std::size_t i = 0; i < object.FilledSprites(); ++i) {
    const ParticleRecord& p = object.particles[i];
    const float rx = std::fabs(p.halfWidth * p.axisU.x) + std::fabs(p.halfHeight * p.axisV.x) + reach;
    const float ry = std::fabs(p.halfWidth * p.axisU.y) + std::fabs(p.halfHeight * p.axisV.y) + reach;
    if (std::fabs(F(static_cast<std::uint32_t>(x)) + 0.5f - p.posX) <= rx &&
        std::fabs(F(static_cast<std::uint32_t>(y)) + 0.5f - p.posY) <= ry)
      return true;
  }
  return false;
}

TEST_F(GlowRenderTest, ThreeDrawsAFrameAndACompositeOverTheWholePicture) {
  const Picture plain = Frame(0.0f);
  ASSERT_FALSE(std::any_of(plain.pixels.begin(), plain.pixels.end(), Magenta)) << "the picture fills the screen";
  DS_GlowingObj& bolt = Add(Discharge(14));
  ASSERT_TRUE(bolt.UsesBackground());
  ASSERT_TRUE(bolt.GlowTarget().IsUsable());
  EXPECT_EQ(bolt.GlowTarget().Width(), 512u);
  EXPECT_EQ(bolt.GlowTarget().Height(), 512u);
  Picture frame;
  for (int i = 1; i <= 20; ++i) {
    SCOPED_TRACE(i);
    frame = Frame(static_cast<float>(i) / 30.0f);
    const auto& calls = scene->calls;
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].what, "push");
    EXPECT_EQ(calls[0].target, &bolt.GlowTarget());
    EXPECT_EQ(calls[0].position, kPositionOffscreen);
    EXPECT_EQ(calls[1].what, "sprites");
    EXPECT_EQ(calls[1].technique, "Blend_Max");
    EXPECT_EQ(calls[2].what, "pop");
    EXPECT_EQ(calls[3].what, "quad");
    EXPECT_EQ(calls[3].technique, "Blend_Screen");
    EXPECT_TRUE(calls[3].backgroundQuad);
    // The default glow colour 0xFF9900 (red in the low byte) at strength 1.
    EXPECT_EQ(calls[3].blendColor, (std::array<float, 4>{0.0f, 0.6f, 1.0f, 1.0f}));
    EXPECT_EQ(calls[4].what, "sprites");
    EXPECT_EQ(calls[4].technique, "Common");
  }
  EXPECT_TRUE(misuses.empty());

  // Every pixel painted again: the picture far from the bolt, brighter near it.
  int brighter = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Argb got = frame.At(x, y);
      ASSERT_FALSE(Magenta(got)) << x << ", " << y << " was not repainted";
      if (!NearASprite(bolt, x, y, 3.0f)) {
        ASSERT_TRUE(AsThePicture(plain, x, y, got)) << x << ", " << y << ": " << gpu::test::Hex(got);
      } else if (Brightness(got) > Brightness(plain.At(x, y)) + 60) {
        ++brighter;
      }
    }
  }
  EXPECT_GT(brighter, 400);

  // The glow target holds the glow shapes over the picture stretched to
  // 512 × 512: lit along the bolt, dark in the far corners.
  const Picture glow = gpu::test::ReadPicture(*bolt.GlowTarget().CurrentTexture()->GetSurfaceLevel(0));
  ASSERT_EQ(glow.width, 512);
  const ParticleRecord& middle = bolt.particles[7];
  const int gx = static_cast<int>(middle.posX * 512.0f / kWidth);
  const int gy = static_cast<int>(middle.posY * 512.0f / kHeight);
  EXPECT_GT(Brightness(glow.At(gx, gy)), 300) << gpu::test::Hex(glow.At(gx, gy));
  EXPECT_EQ(glow.At(5, 5) & 0xFFFFFF, 0u);
  EXPECT_EQ(glow.At(506, 5) & 0xFFFFFF, 0u);

  EXPECT_TRUE(gpu::test::WritePng(frame, std::string(kPictureFolder) + "/discharge.png"));
  Picture shown = glow;  // opaque, to be looked at
  for (Argb& pixel : shown.pixels) pixel |= 0xFF000000;
  EXPECT_TRUE(gpu::test::WritePng(shown, std::string(kPictureFolder) + "/discharge_glow_target.png"));
}

struct BlendCase {
  std::int32_t blendMode;
  const char* technique;
};

class GlowBlendModes : public GlowRenderTest, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(GlowBlendModes, TheCompositeTechniqueFollowsTheBlendMode) {
  DS_DischargeFXConstructor layer = Discharge(6);
  layer.blendMode.SetValue(GetParam().blendMode);
  Add(layer);
  const Picture frame = Frame(0.1f);
  ASSERT_EQ(scene->calls.size(), 5u);
  EXPECT_EQ(scene->calls[3].technique, GetParam().technique);
  EXPECT_FALSE(std::any_of(frame.pixels.begin(), frame.pixels.end(), Magenta));
  if (GetParam().blendMode == 0) {
    EXPECT_TRUE(gpu::test::WritePng(frame, std::string(kPictureFolder) + "/discharge_normal.png"));
  }
}

INSTANTIATE_TEST_SUITE_P(, GlowBlendModes,
                         ::testing::Values(BlendCase{1, "Blend_Screen"}, BlendCase{0, "Blend_Normal"},
                                           BlendCase{2, "Blend_Normal"}, BlendCase{-1, "Blend_Normal"}),
                         [](const ::testing::TestParamInfo<BlendCase>& param) {
                           return "mode_" + std::to_string(param.index);
                         });

TEST_F(GlowRenderTest, TheBoltStyleChoosesTheStockBoltPicture) {
  const struct {
    std::int32_t style;
    FileLinkKey picture;
  } cases[] = {{1, kBoltPicture}, {0, kPlainBoltPicture}, {-3, kBoltPicture}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    DS_DischargeFXConstructor layer = Discharge(4);
    layer.boltStyle.SetValue(c.style);
    layer.spriteImage.SetValue({u"mine.png", 4});  // replaced whatever it names
    objects.clear();
    const auto& props = static_cast<const DS_DischargeFXConstructor&>(Add(layer).Props());
    EXPECT_EQ(props.spriteImage.Value(), c.picture);
    ASSERT_NE(props.spriteTexture, nullptr);
    EXPECT_EQ(props.spriteTexture, store->GetTextureSet(c.picture).textures.front().texture);
    EXPECT_EQ(props.glowTexture, store->GetTextureSet(kHalo).textures.front().texture);
  }
}

TEST_F(GlowRenderTest, NoParticlesLeaveThePictureAsItWas) {
  const Picture plain = Frame(0.0f);
  Add(Discharge(0));
  const Picture frame = Frame(0.1f);
  ASSERT_EQ(scene->calls.size(), 5u) << "the glow and the composite still run";
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      ASSERT_TRUE(AsThePicture(plain, x, y, frame.At(x, y)))
          << x << ", " << y << ": " << gpu::test::Hex(frame.At(x, y)) << " " << gpu::test::Hex(plain.At(x, y));
    }
  }
}

TEST_F(GlowRenderTest, MoreSpritesThanOneDrawReachesDrawOneDrawsWorth) {
  // One effect draw reaches the sprites of one run of 16-bit indices; the
  // batch holds the indices of one run only.
  DS_DischargeFXConstructor layer = Discharge(kMaxSpritesPerBatch + 3000);
  layer.jitter.SetValue(0);
  const DS_GlowingObj& bolt = Add(layer);
  const Picture frame = Frame(0.1f);
  EXPECT_EQ(bolt.FilledSprites(), kMaxSpritesPerBatch + 3000);
  EXPECT_EQ(bolt.indexedPrimitiveCount, kMaxSpritesPerBatch * kTrianglesPerSprite);
  ASSERT_EQ(scene->calls.size(), 5u);
  EXPECT_TRUE(misuses.empty()) << misuses.front();
  EXPECT_FALSE(std::any_of(frame.pixels.begin(), frame.pixels.end(), Magenta));
  // The first sprites run from the start point on.
  EXPECT_GT(Brightness(frame.At(30, 32)), 400) << gpu::test::Hex(frame.At(30, 32));
}

TEST_F(GlowRenderTest, WithoutItsEffectALayerDrawsNothingAndLeavesThePicture) {
  const Picture plain = Frame(0.0f);
  DS_DischargeFXConstructor layer = Discharge(10);
  layer.effectLink.SetValue({u"missing.fx", 5});
  DS_GlowingObj& bolt = Add(layer);
  EXPECT_EQ(bolt.Props().effect, nullptr);
  EXPECT_FALSE(bolt.UsesBackground()) << "no picture below to read";
  const Picture frame = Frame(0.1f);
  EXPECT_TRUE(scene->calls.empty());
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) ASSERT_TRUE(Near(frame.At(x, y), plain.At(x, y), 1)) << x << ", " << y;
  }
  EXPECT_FALSE(diagnostics.empty()) << "the store names the missing effect";
}

}  // namespace
}  // namespace tl::test
