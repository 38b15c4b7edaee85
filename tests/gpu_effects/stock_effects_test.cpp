// The stock effects (other than the waves, which have their own test), loaded
// from where the build puts them, drawn on the headless device and read back:
// the names the layers set, the opaque repaint of every background-reading
// technique, that a mask limits each kind to its area, the pattern brush's and
// the underwater wobble's formulas, the glow's blends and the fire's two paths.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/gpu/effect_file.h"
#include "tests/gpu_effects/effect_test_support.h"

namespace tl::gpu::test {
namespace {

std::string ReadStockEffect(const std::string& name) {
  std::ifstream file(std::string(TL_EFFECTS_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

constexpr int kW = GpuEffectTest::kTargetWidth, kH = GpuEffectTest::kTargetHeight;

// The picture below: texel (i, j) is red 4i, green 5j, blue 0x80, so that a
// linear lookup tells where it read (red 4·(s·64 − ½) at coordinate s).
std::vector<Argb> PictureTexels() {
  std::vector<Argb> texels;
  for (int j = 0; j < kH; ++j)
    for (int i = 0; i < kW; ++i)
      texels.push_back(MakeArgb(0xFF, static_cast<std::uint32_t>(4 * i), static_cast<std::uint32_t>(5 * j), 0x80));
  return texels;
}
// What the picture quad shows at pixel (x, y) (pixel centres read between two texels).
Argb PictureAt(int x, int y) {
  return FromFloats((4.0f * static_cast<float>(x) - 2) / 255, (5.0f * static_cast<float>(y) - 2.5f) / 255, 128.0f / 255,
                    1);
}
Argb PictureRead(float s, float t) {
  return FromFloats(4 * (s * kW - 0.5f) / 255, 5 * (t * kH - 0.5f) / 255, 128.0f / 255, 1);
}

// The mask: opaque over columns 22..41 and rows 16..31, clear elsewhere.
constexpr int kMaskX0 = 22, kMaskX1 = 42, kMaskY0 = 16, kMaskY1 = 32;
std::vector<Argb> MaskTexels() {
  std::vector<Argb> texels;
  for (int j = 0; j < kH; ++j)
    for (int i = 0; i < kW; ++i)
      texels.push_back(i >= kMaskX0 && i < kMaskX1 && j >= kMaskY0 && j < kMaskY1 ? 0xFF000000u : 0u);
  return texels;
}
// Pixels that read no texel of the mask even when moved `margin` pixels (and
// off the picture's edge), where nothing may change. Pixel x reads texels
// x - 1 and x.
bool FarFromMask(int x, int y, int margin) {
  if (x < 1 || y < 1) return false;
  return x < kMaskX0 - margin || x > kMaskX1 + margin || y < kMaskY0 - margin || y > kMaskY1 + margin;
}
bool DeepInMask(int x, int y) { return x >= kMaskX0 + 3 && x < kMaskX1 - 3 && y >= kMaskY0 + 3 && y < kMaskY1 - 3; }

// A flat-coloured texture.
std::vector<Argb> Flat(int w, int h, Argb colour) { return std::vector<Argb>(static_cast<std::size_t>(w * h), colour); }

// A tiling normal map with ripples: slopes in red and green, up in blue.
std::vector<Argb> RippleTexels() {
  std::vector<Argb> texels;
  for (int j = 0; j < 32; ++j) {
    for (int i = 0; i < 32; ++i) {
      const double a = 6.2831853 * (i + 2 * j) / 32.0;
      const auto sx = static_cast<std::uint32_t>(128 + 70 * std::sin(a)),
                 sy = static_cast<std::uint32_t>(128 + 70 * std::cos(a));
      texels.push_back(MakeArgb(0xFF, sx, sy, 0xE0));
    }
  }
  return texels;
}

// Grey noise: a hash of the texel, so no two neighbours are alike.
std::vector<Argb> NoiseTexels() {
  std::vector<Argb> texels;
  for (std::uint32_t j = 0; j < 32; ++j) {
    for (std::uint32_t i = 0; i < 32; ++i) {
      std::uint32_t h = i * 374761393u + j * 668265263u;
      h = (h ^ (h >> 13)) * 1274126177u;
      const std::uint32_t g = (h >> 24) & 0xFF;
      texels.push_back(MakeArgb(0xFF, g, g, g));
    }
  }
  return texels;
}

class GpuStockEffect : public GpuEffectTest {
 public:
  // For the kinds' set-up functions.
  std::shared_ptr<Texture> MakeTextureFor(int width, int height, const std::vector<Argb>& texels) {
    return MakeTexture(width, height, texels);
  }

 protected:
  void SetUp() override {
    GpuEffectTest::SetUp();
    if (!device) return;
    device->SetRenderState(RenderState::Lighting, false);
    device->SetRenderState(RenderState::ZEnable, false);
    UsePixelTransforms(kWidth, kHeight);
    picture = MakeTexture(kWidth, kHeight, PictureTexels());
    mask = MakeTexture(kWidth, kHeight, MaskTexels());
  }

  std::shared_ptr<Effect> LoadStock(const std::string& file) {
    const std::string text = ReadStockEffect(file);
    EXPECT_FALSE(text.empty()) << "no " << file << " in " << TL_EFFECTS_DIR;
    return text.empty() ? nullptr : Load(text);
  }

  // The fire's mesh as the fire layer draws it: picture pixels, v from the tips (0) to the base (1).
  void DrawFireMesh(Effect& effect) {
    Matrix wvp = PixelOrtho(kWidth, kHeight);
    effect.SetMatrix("WorldViewProj", wvp);
    const float size[2] = {kWidth, kHeight};
    effect.SetFloatArray("PictureSize", size);
    DrawPasses(effect, [&] { DrawWorldQuad(0, 0, kWidth, kHeight); });
  }

  std::shared_ptr<Texture> picture, mask;
};

// ---------------------------------------------------------------------------
// Names.

struct Declared {
  const char* file;
  std::set<std::string> techniques;
  std::vector<std::pair<const char*, EffectParameterType>> parameters;
};

using T = EffectParameterType;
const Declared kDeclared[] = {
    {"background_copy.effect",
     {"Main", "MainFX"},
     {{"offset", T::Float2}, {"Scale", T::Float2}, {"Mask", T::Texture}, {"Background", T::Texture}}},
    {"light.effect", {"Main", "MainFX"}, {{"multiplier", T::Float}, {"Mask", T::Texture}, {"Background", T::Texture}}},
    {"pattern_brush.effect",
     {"Main"},
     {{"Pattern", T::Texture},
      {"Mask", T::Texture},
      {"offset", T::Float2},
      {"scale", T::Float2},
      {"coord_transf", T::Float4}}},
    {"underwater.effect",
     {"Main", "MainFX"},
     {{"frequency", T::Float2}, {"amplitude", T::Float}, {"time", T::Float}, {"Background", T::Texture}}},
    {"water.effect",
     {"Main", "MainFX"},
     {{"BumpMap", T::Texture},
      {"BampTrans", T::Float4},
      {"P1", T::Float3},
      {"P2", T::Float3},
      {"Time", T::Float},
      {"Direction1", T::Float2},
      {"Direction2", T::Float2},
      {"Shadows", T::Float},
      {"Vhalf", T::Float3},
      {"Color", T::Float3},
      {"Scale", T::Float2},
      {"Mask", T::Texture},
      {"Background", T::Texture}}},
    {"move.effect", {"Main", "MainFX"}, {{"Direction", T::Float2}, {"Mask", T::Texture}, {"Background", T::Texture}}},
    {"fire.effect",
     {"Main", "AsEffect"},
     {{"WorldViewProj", T::Float4x4},
      {"ViewProj", T::Float4x4},
      {"Noise", T::Texture},
      {"Pattern", T::Texture},
      {"Mask", T::Texture},
      {"Background", T::Texture},
      {"c11", T::Float2},
      {"c12", T::Float2},
      {"c13", T::Float2},
      {"ColorK1", T::Float3},
      {"ColorK2", T::Float3},
      {"bg_scale_factor", T::Float2},
      {"Brightness", T::Float},
      {"Density", T::Float},
      {"PictureSize", T::Float2}}},
    {"flame_distortion.effect",
     {"BumpmapDistortLow2"},
     {{"stenght", T::Float},
      {"Offset", T::Float2},
      {"bump_scale", T::Float2},
      {"SceneTex", T::Texture},
      {"Bumpmap", T::Texture}}},
    {"glow.effect",
     {"Blend_Max", "Blend_Screen", "Blend_Normal", "Common"},
     {{"Texture1", T::Texture}, {"Texture2", T::Texture}, {"BlendColor", T::Float4}}},
};

TEST_F(GpuStockEffect, EachFileBuildsWithTheTechniquesAndParametersTheLayersUse) {
  for (const Declared& expected : kDeclared) {
    SCOPED_TRACE(expected.file);
    const std::string text = ReadStockEffect(expected.file);
    const auto parsed = ParseEffectFile(AsBytes(text));
    ASSERT_TRUE(parsed) << parsed.error();
    std::set<std::string> techniques;
    for (const EffectTechnique& technique : parsed->techniques) techniques.insert(technique.name);
    EXPECT_EQ(techniques, expected.techniques);
    for (const auto& [name, type] : expected.parameters) {
      const auto found = std::ranges::find(parsed->parameters, std::string(name), &EffectParameter::name);
      ASSERT_NE(found, parsed->parameters.end()) << name;
      EXPECT_EQ(found->type, type) << name;
      // The picture below is read with mirror addressing; a mask that is not there hides the effect.
      if (found->name == "Background") {
        EXPECT_EQ(found->sampler.addressU, TextureAddress::Mirror);
        EXPECT_EQ(found->sampler.addressV, TextureAddress::Mirror);
      }
      if (found->name == "Mask") {
        EXPECT_EQ(found->sampler.empty, EmptyTexture::Transparent);
      }
    }
    ASSERT_NE(LoadStock(expected.file), nullptr);
  }
}

TEST_F(GpuStockEffect, ThePatternBrushSamplesAsItsLayerExpects) {
  const auto parsed = ParseEffectFile(AsBytes(ReadStockEffect("pattern_brush.effect")));
  ASSERT_TRUE(parsed) << parsed.error();
  for (const EffectParameter& p : parsed->parameters) {
    if (p.type != EffectParameterType::Texture) continue;
    const bool pattern = p.name == "Pattern";
    EXPECT_EQ(p.sampler.name, pattern ? "PatternSampler" : "MaskSampler");
    EXPECT_EQ(p.sampler.minFilter, TextureFilter::Linear);
    EXPECT_EQ(p.sampler.magFilter, TextureFilter::Linear);
    EXPECT_EQ(p.sampler.addressU, pattern ? TextureAddress::Wrap : TextureAddress::Mirror);
    EXPECT_EQ(p.sampler.addressV, pattern ? TextureAddress::Wrap : TextureAddress::Mirror);
  }
  ASSERT_EQ(parsed->techniques.size(), 1u);
  ASSERT_EQ(parsed->techniques[0].passes.size(), 1u);
}

// ---------------------------------------------------------------------------
// Background-reading techniques and masks.

// One effect kind, with values that change the picture visibly inside the mask.
struct Kind {
  const char* file;
  const char* technique;
  std::function<void(GpuStockEffect&, Effect&)> prepare;  // parameters and textures other than Mask and Background
  int margin;          // how far outside the mask the effect may reach (a moved mask moves)
  bool opaque = true;  // the waves' given formula writes alpha 0 where their mask is clear
};

const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kinds = [] {
    const auto copy = [](GpuStockEffect&, Effect& e) {
      const float offset[2] = {0.2f, -0.15f};
      e.SetFloatArray("offset", offset);
    };
    const auto light = [](GpuStockEffect&, Effect& e) { e.SetFloat("multiplier", 0.6f); };
    const auto move = [](GpuStockEffect&, Effect& e) {
      const float d[2] = {0.05f, -0.06f};
      e.SetFloatArray("Direction", d);
    };
    const auto water = [](GpuStockEffect& t, Effect& e) {
      e.SetTexture("BumpMap", t.MakeTextureFor(32, 32, RippleTexels()));
      const float shift[4] = {0.03f, 0.0f, 0.0f, 0.03f}, scale[2] = {2.0f, 1.5f}, tint[3] = {0.7f, 0.9f, 1.0f};
      e.SetFloatArray("BampTrans", shift);
      e.SetFloatArray("Scale", scale);
      e.SetFloatArray("Color", tint);
      e.SetFloat("Time", 3.0f);
      e.SetFloat("Shadows", 0.5f);
    };
    const auto waves = [](GpuStockEffect&, Effect& e) {
      e.SetFloat("amplitude", 0.05f);
      e.SetFloat("frequency", 20.0f);
    };
    const auto brush = [](GpuStockEffect& t, Effect& e) {
      e.SetTexture("Pattern", t.MakeTextureFor(8, 8, Flat(8, 8, 0xFFE0C010)));
    };
    const auto fire = [](GpuStockEffect& t, Effect& e) {
      e.SetTexture("Pattern", t.MakeTextureFor(8, 8, Flat(8, 8, 0xFFFFFFFF)));
      e.SetTexture("Noise", t.MakeTextureFor(32, 32, NoiseTexels()));
      e.SetFloat("Density", 0.5f);
    };
    return std::vector<Kind>{
        {"background_copy.effect", "MainFX", copy, 0},
        {"background_copy.effect", "Main", copy, 0},
        {"light.effect", "MainFX", light, 0},
        {"light.effect", "Main", light, 0},
        {"move.effect", "MainFX", move, 5},
        {"move.effect", "Main", move, 5},
        {"water.effect", "MainFX", water, 0},
        {"water.effect", "Main", water, 0},
        {"waves.effect", "MainFX", waves, 0, false},
        {"waves.effect", "Main", waves, 0},
        {"pattern_brush.effect", "Main", brush, 0},
        {"fire.effect", "Main", fire, 0},
    };
  }();
  return kinds;
}

TEST_F(GpuStockEffect, EveryKindChangesOnlyItsMaskedAreaAndMainFxRepaintsOpaquely) {
  constexpr Argb kUnder = 0x40102030;  // what the target held; MainFX must cover it, alpha and all
  for (const Kind& kind : Kinds()) {
    for (const bool withMask : {true, false}) {
      SCOPED_TRACE(std::string(kind.file) + " " + kind.technique + (withMask ? "" : ", no mask"));
      const auto effect = LoadStock(kind.file);
      ASSERT_NE(effect, nullptr);
      ASSERT_TRUE(effect->SetTechnique(kind.technique));
      kind.prepare(*this, *effect);
      effect->SetTexture("Background", picture);
      effect->SetTexture("Mask", withMask ? mask : nullptr);
      device->Clear(ClearFlags::Target, kUnder, 1.0f);
      if (std::string(kind.file) == "fire.effect") {
        DrawFireMesh(*effect);
      } else {
        DrawPasses(*effect, [&] { DrawWorldQuad(0, 0, kWidth, kHeight); });
      }
      const Picture shownNow = BackBuffer();
      const bool fx = std::string(kind.technique) == "MainFX";
      int changed = 0, checked = 0;
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          const Argb got = shownNow.At(x, y);
          if (fx && kind.opaque) {
            ASSERT_EQ(Channel(got, 24), 255) << "pixel " << x << ", " << y;
          }
          if (!withMask || FarFromMask(x, y, kind.margin)) {
            if (x < 1 || y < 1) continue;
            ++checked;
            // Unchanged: the picture itself (MainFX), or what the target held (Main).
            const Argb want = !fx ? kUnder : kind.opaque ? PictureAt(x, y) : PictureAt(x, y) & 0x00FFFFFFu;
            ASSERT_PRED3(Near, got, want, 1) << "pixel " << x << ", " << y;
          } else if (DeepInMask(x, y)) {
            changed += !Near(got, fx ? PictureAt(x, y) : kUnder, 6);
          }
        }
      }
      EXPECT_GT(checked, 900);
      if (withMask) {
        EXPECT_GE(changed, 100) << "the effect should show inside its mask";
      }
      shown = shownNow;
    }
  }
  EXPECT_TRUE(misuses.empty());
}

// ---------------------------------------------------------------------------
// Underwater: no mask, the whole frame wobbles.

TEST_F(GpuStockEffect, UnderwaterWobblesTheWholeFrameWithoutAMask) {
  struct Wobble {
    float frequency[2], amplitude, time;
  };
  const Wobble cases[] = {
      {{9.9f * kW / kH, 9.9f}, 0.03f, 0.0f}, {{25.0f, 14.0f}, 0.05f, 2.5f}, {{4.0f, 30.0f}, 0.02f, 1000.3f}};
  const auto effect = LoadStock("underwater.effect");
  ASSERT_NE(effect, nullptr);
  for (const char* technique : {"Main", "MainFX"}) {
    for (const Wobble& w : cases) {
      SCOPED_TRACE(std::string(technique) + " time " + std::to_string(w.time));
      ASSERT_TRUE(effect->SetTechnique(technique));
      effect->SetFloatArray("frequency", w.frequency);
      effect->SetFloat("amplitude", w.amplitude);
      effect->SetFloat("time", w.time);
      effect->SetTexture("Background", picture);
      effect->SetTexture("Mask", nullptr);
      device->Clear(ClearFlags::Target, 0x00FF00FF, 1.0f);
      DrawPasses(*effect, [&] { DrawWorldQuad(0, 0, kWidth, kHeight); });
      shown = BackBuffer();
      int moved = 0;
      for (int y = 4; y < kHeight - 4; y += 3) {
        for (int x = 4; x < kWidth - 4; x += 3) {
          const float u = static_cast<float>(x) / kW, v = static_cast<float>(y) / kH;
          const float s = u + w.amplitude * std::sin(w.frequency[1] * v + w.time),
                      t = v + w.amplitude * std::sin(w.frequency[0] * u + w.time);
          EXPECT_PRED3(Near, shown.At(x, y), PictureRead(s, t), 2) << "pixel " << x << ", " << y;
          moved += !Near(shown.At(x, y), PictureAt(x, y), 3);
        }
      }
      EXPECT_GT(moved, 40);
    }
  }
}

// ---------------------------------------------------------------------------
// The pattern brush, pixel by pixel.

constexpr int kPatternSize = 16;
// Pattern texel (i, j): red 16i, green 16j, blue 0x40, alpha 255 − 8j.
Argb PatternTexel(int i, int j) {
  return MakeArgb(static_cast<std::uint32_t>(255 - 8 * j), static_cast<std::uint32_t>(16 * i),
                  static_cast<std::uint32_t>(16 * j), 0x40);
}
// The mask for the brush: alpha 4i across, mirror addressing never reached.
float BrushMaskAlpha(float u) {
  const float s = u * kW - 0.5f;  // linear between texels floor(s) and floor(s) + 1
  return 4.0f * std::clamp(s, 0.0f, kW - 1.0f) / 255.0f;
}

// A wrapping linear lookup of the pattern as the GPU does it, and whether it
// lies within a texel of the wrap (where the values jump and rounding decides).
Rgba PatternAt(float s, float t, bool& nearWrap) {
  const float x = s * kPatternSize - 0.5f, y = t * kPatternSize - 0.5f;
  const float fx = x - std::floor(x), fy = y - std::floor(y);
  const auto wrap = [](int i) { return ((i % kPatternSize) + kPatternSize) % kPatternSize; };
  const int x0 = wrap(static_cast<int>(std::floor(x))), y0 = wrap(static_cast<int>(std::floor(y)));
  nearWrap = x0 == kPatternSize - 1 || y0 == kPatternSize - 1;
  const auto texel = [&](int i, int j) { return Unpack(PatternTexel(wrap(i), wrap(j))); };
  const Rgba a = texel(x0, y0), b = texel(x0 + 1, y0), c = texel(x0, y0 + 1), d = texel(x0 + 1, y0 + 1);
  const auto mix = [&](float p, float q, float r, float w) {
    return (p * (1 - fx) + q * fx) * (1 - fy) + (r * (1 - fx) + w * fx) * fy;
  };
  return {mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b), mix(a.a, b.a, c.a, d.a)};
}

TEST_F(GpuStockEffect, ThePatternBrushFollowsItsFormulaPixelByPixel) {
  struct Brush {
    const char* name;
    float transf[4], offset[2], scale[2];
  };
  const float c = std::cos(0.5f), s = std::sin(0.5f);
  const Brush cases[] = {
      {"identity", {1, 0, 0, 1}, {0, 0}, {1, 1}},
      {"tiled three by two", {3, 0, 0, 2}, {0, 0}, {1, 1}},
      {"turned", {1.5f * c, 1.5f * s, -1.5f * s, 1.5f * c}, {0, 0}, {1.3333f, 1}},
      {"flipped in u", {-2, 0, 0, 2}, {0, 0}, {1, 1}},
      {"flipped in v", {2, 0, 0, -2}, {0, 0}, {1, 1}},
      {"moved", {2, 0, 0, 2}, {-0.3f, 0.45f}, {1, 1}},
      {"wide pattern, turned and moved", {2 * c, -2 * s, 2 * s, 2 * c}, {0.2f, -0.1f}, {2.5f, 1}},
  };
  std::vector<Argb> patternTexels, maskTexels;
  for (int j = 0; j < kPatternSize; ++j)
    for (int i = 0; i < kPatternSize; ++i) patternTexels.push_back(PatternTexel(i, j));
  for (int j = 0; j < kH; ++j)
    for (int i = 0; i < kW; ++i) maskTexels.push_back(MakeArgb(static_cast<std::uint32_t>(4 * i), 0, 0, 0));

  const auto brush = LoadStock("pattern_brush.effect");
  ASSERT_NE(brush, nullptr);
  brush->SetTexture("Pattern", MakeTexture(kPatternSize, kPatternSize, patternTexels));
  brush->SetTexture("Mask", MakeTexture(kW, kH, maskTexels));
  for (const Brush& b : cases) {
    SCOPED_TRACE(b.name);
    brush->SetFloatArray("coord_transf", b.transf);
    brush->SetFloatArray("offset", b.offset);
    brush->SetFloatArray("scale", b.scale);
    device->Clear(ClearFlags::Target, 0x00000000, 1.0f);
    DrawPasses(*brush, [&] { DrawWorldQuad(0, 0, kWidth, kHeight); });
    shown = BackBuffer();
    int compared = 0;
    for (int y = 1; y < kHeight; y += 2) {
      for (int x = 2; x < kWidth; x += 2) {
        const float u = static_cast<float>(x) / kW, v = static_cast<float>(y) / kH;
        const float px = (u - 0.5f) * b.scale[0], py = (v - 0.5f) * b.scale[1];
        const float qx = b.transf[0] * px + b.transf[1] * py, qy = b.transf[2] * px + b.transf[3] * py;
        bool nearWrap = false;
        const Rgba p = PatternAt(qx / b.scale[0] + b.offset[0], qy / b.scale[1] + b.offset[1], nearWrap);
        if (nearWrap) continue;
        // Blended over transparent black with source alpha: colour × a, alpha a².
        const float a = p.a * BrushMaskAlpha(u);
        EXPECT_PRED3(Near, shown.At(x, y), FromFloats(p.r * a, p.g * a, p.b * a, a * a), 3)
            << "pixel " << x << ", " << y;
        ++compared;
      }
    }
    EXPECT_GT(compared, 400);
  }
}

// ---------------------------------------------------------------------------
// Glow.

TEST_F(GpuStockEffect, GlowCompositesRepaintTheWholePictureOpaquely) {
  // The gathered glow: premultiplied (0x80, 0x60, 0x40) at alpha 0x80 over the mask's rectangle.
  std::vector<Argb> glowTexels;
  for (int j = 0; j < kH; ++j)
    for (int i = 0; i < kW; ++i)
      glowTexels.push_back(i >= kMaskX0 && i < kMaskX1 && j >= kMaskY0 && j < kMaskY1 ? 0x80806040u : 0u);
  const auto glow = MakeTexture(kW, kH, glowTexels);
  const float colour[4] = {0.2f, 0.8f, 1.0f, 0.9f};
  struct Blend {
    const char* technique;
    std::function<float(float picture, float glow, float glowAlpha, int channel)> expected;
  };
  const Blend blends[] = {
      {"Blend_Screen",
       [&](float bg, float g, float, int ch) { return 1 - (1 - bg) * (1 - g * colour[ch] * colour[3]); }},
      {"Blend_Normal",
       [&](float bg, float g, float a, int ch) { return g * colour[ch] * colour[3] + bg * (1 - a * colour[3]); }},
  };
  const auto effect = LoadStock("glow.effect");
  ASSERT_NE(effect, nullptr);
  for (const Blend& blend : blends) {
    SCOPED_TRACE(blend.technique);
    ASSERT_TRUE(effect->SetTechnique(blend.technique));
    effect->SetFloatArray("BlendColor", colour);
    effect->SetTexture("Texture1", picture);
    effect->SetTexture("Texture2", glow);
    device->Clear(ClearFlags::Target, 0x00FF00FF, 1.0f);
    DrawPasses(*effect, [&] { DrawWorldQuad(0, 0, kWidth, kHeight); });
    shown = BackBuffer();
    for (int y = 1; y < kHeight; ++y) {
      for (int x = 1; x < kWidth; ++x) {
        const Argb got = shown.At(x, y);
        ASSERT_EQ(Channel(got, 24), 255) << "pixel " << x << ", " << y;
        if (FarFromMask(x, y, 1)) {
          ASSERT_PRED3(Near, got, PictureAt(x, y), 1) << "pixel " << x << ", " << y;
        } else if (DeepInMask(x, y)) {
          const Rgba bg = Unpack(PictureAt(x, y));
          const float g[3] = {0x80 / 255.0f, 0x60 / 255.0f, 0x40 / 255.0f}, a = 0x80 / 255.0f;
          const Argb want = FromFloats(blend.expected(bg.r, g[0], a, 0), blend.expected(bg.g, g[1], a, 1),
                                       blend.expected(bg.b, g[2], a, 2), 1);
          ASSERT_PRED3(Near, got, want, 2) << "pixel " << x << ", " << y;
        }
      }
    }
  }
}

TEST_F(GpuStockEffect, GlowShapesKeepTheBrightestAndSpritesAddOnTop) {
  const auto effect = LoadStock("glow.effect");
  ASSERT_NE(effect, nullptr);
  // A sprite picture: straight colour (0.5, 1, 0.25), alpha 0.5.
  effect->SetTexture("Texture1", MakeTexture(4, 4, Flat(4, 4, 0x8080FF40)));
  const auto drawTwo = [&](Argb first, Argb second) {
    DrawPasses(*effect, [&] {
      DrawStrip(kRhwColorTex, RhwTexRect(0, 0, 40, kHeight, first));
      DrawStrip(kRhwColorTex, RhwTexRect(24, 0, kWidth, kHeight, second));
    });
  };
  struct Case {
    const char* technique;
    Argb under;
    // Expected at the overlap, in floats, from the two vertex colours.
    Rgba overlap;
  };
  const Argb a = 0xFFFFFFFF, b = 0xFF4080FF;  // white and a blue tint
  const Case cases[] = {
      // Max of the premultiplied shapes (0.25, 0.5, 0.125 | 0.5) and (0.0627, 0.2510, 0.125 | 0.5).
      {"Blend_Max", 0x00000000, {0.25f, 0.5f, 0.125f, 0.5f}},
      // Added over a dark grey with source alpha: 0.25 + 0.5·(c1 + c2).
      {"Common", 0xFF404040, {0.251f + 0.25f + 0.0627f, 0.251f + 0.5f + 0.251f, 0.251f + 0.125f + 0.125f, 1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.technique);
    ASSERT_TRUE(effect->SetTechnique(c.technique));
    device->Clear(ClearFlags::Target, c.under, 1.0f);
    drawTwo(a, b);
    shown = BackBuffer();
    EXPECT_PRED3(Near, shown.At(32, 20), Pack(c.overlap), 2);
  }
  EXPECT_TRUE(misuses.empty());
}

// ---------------------------------------------------------------------------
// Fire.

TEST_F(GpuStockEffect, FireIsHotAndDenseAtTheBaseAndFadesToTheTips) {
  const auto fire = LoadStock("fire.effect");
  ASSERT_NE(fire, nullptr);
  ASSERT_TRUE(fire->SetTechnique("Main"));
  fire->SetTexture("Pattern", MakeTexture(8, 8, Flat(8, 8, 0xFFFFFFFF)));
  fire->SetTexture("Noise", MakeTexture(32, 32, NoiseTexels()));
  fire->SetTexture("Mask", MakeTexture(8, 8, Flat(8, 8, 0xFF000000)));
  const float base[3] = {1, 0, 0}, tip[3] = {0, 1, 0}, scroll[2] = {0, 0.37f};
  fire->SetFloatArray("ColorK1", base);
  fire->SetFloatArray("ColorK2", tip);
  fire->SetFloatArray("c11", scroll);
  fire->SetFloat("Brightness", 0.3f);
  fire->SetFloat("Density", 0.0f);
  device->Clear(ClearFlags::Target, 0x00000000, 1.0f);
  DrawFireMesh(*fire);
  shown = BackBuffer();
  // Mean alpha and green (the heat) of the top, middle and bottom bands.
  const auto band = [&](int y0, int y1, int shift) {
    double sum = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < kWidth; ++x) sum += Channel(shown.At(x, y), shift);
    return sum / ((y1 - y0) * kWidth);
  };
  EXPECT_LT(band(0, 4, 24), 10) << "the tips fade out";
  EXPECT_GT(band(kHeight - 8, kHeight, 24), 2 * band(0, kHeight / 4, 24));
  EXPECT_GT(band(kHeight - 8, kHeight, 24), 100) << "the base is dense";
  // Hot (yellow) at the base, red where it thins out: green follows the heat.
  EXPECT_GT(band(kHeight - 8, kHeight, 8), band(kHeight / 2 - 4, kHeight / 2 + 4, 8));
}

TEST_F(GpuStockEffect, FireAsEffectShowsThePatternAndIgnoresWhatThatPathLeavesUnset) {
  const auto fire = LoadStock("fire.effect");
  ASSERT_NE(fire, nullptr);
  ASSERT_TRUE(fire->SetTechnique("AsEffect"));
  fire->SetTexture("Pattern", MakeTexture(8, 8, Flat(8, 8, 0xFFFF8020)));
  fire->SetTexture("Noise", MakeTexture(32, 32, NoiseTexels()));
  const auto draw = [&](float k, std::shared_ptr<Texture> m) {
    const float colour[3] = {k, 1 - k, k};
    fire->SetFloatArray("ColorK1", colour);
    fire->SetFloatArray("ColorK2", colour);
    fire->SetFloat("Brightness", k * 10);
    fire->SetFloat("Density", k - 1);
    fire->SetTexture("Mask", m);
    fire->SetTexture("Background", m);
    device->Clear(ClearFlags::Target, 0xFF000000, 1.0f);
    DrawFireMesh(*fire);
    return BackBuffer();
  };
  const Picture first = draw(0.0f, nullptr);
  const Picture second = draw(0.9f, mask);
  shown = second;
  EXPECT_EQ(first.pixels, second.pixels);
  // The pattern's own colour over black, faded by height: nothing at the tips, most of it at the base.
  EXPECT_PRED3(Near, first.At(32, 0), 0xFF000000u, 2);
  const Rgba base = Unpack(first.At(32, kHeight - 1));
  EXPECT_GT(base.r, 0.9f);
  EXPECT_NEAR(base.g / base.r, 0x80 / 255.0f, 0.03f);
  EXPECT_LT(Unpack(first.At(32, kHeight / 4)).r, base.r * 0.6f);
}

}  // namespace
}  // namespace tl::gpu::test
