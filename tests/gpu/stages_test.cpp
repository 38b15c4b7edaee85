// Texture stages: the defaults, the operations and arguments, textures that
// are absent, and how each texture format reads.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "tests/gpu/gpu_test_support.h"

namespace tl::gpu::test {
namespace {

// A 2 × 2 texture seen on the whole screen with point sampling: each quarter
// of the screen shows one texel.
TEST_F(GpuTest, DefaultStagesModulateTextureColourByDiffuseAndTakeTextureAlpha) {
  // Row-major 2 × 2 texels: red, half-transparent white, green and quarter-opaque blue.
  const std::vector<Argb> texels = {0xFFFF0000, 0x80FFFFFF, 0xFF00FF00, 0x400000FF};
  device->SetTexture(0, MakeTexture(2, 2, texels));
  device->Clear(ClearFlags::Target, 0, 1.0f);
  const Argb diffuse = 0xFF808080;
  // No stage state is set, so the draw runs on the device defaults the test name states.
  DrawStrip(kRhwColorTex, RhwTexRect(0, 0, kWidth, kHeight, diffuse));
  const Picture picture = BackBuffer();
  // Sample points sit well inside each quarter of the screen, away from the texel boundaries.
  const int xs[2] = {10, 50}, ys[2] = {10, 40};
  for (int ty = 0; ty < 2; ++ty)
    for (int tx = 0; tx < 2; ++tx) {
      // Texel index is ty * 2 + tx, matching the row-major order of texels.
      const Rgba t = Unpack(texels[static_cast<std::size_t>(ty * 2 + tx)]), d = Unpack(diffuse);
      // Colour is texture × diffuse and alpha is the texel's alone: 0x80FFFFFF gives about
      // 0x80808080, since 0xFF × 0x80 / 0xFF is 0x80 per channel.
      const Argb want = Pack({t.r * d.r, t.g * d.g, t.b * d.b, t.a});
      // Near allows for rounding in the 8-bit arithmetic.
      EXPECT_TRUE(Near(picture.At(xs[tx], ys[ty]), want))
          << "texel " << tx << "," << ty << ": " << Hex(picture.At(xs[tx], ys[ty])) << " expected " << Hex(want);
    }
}

// Every channel of the four inputs differs, so a wrong argument or operation shows up in the
// result.
constexpr Argb kTexture0 = 0xC0C08040;
constexpr Argb kTexture1 = 0x60408020;
constexpr Argb kDiffuse = 0xA0806040;
constexpr Argb kFactor = 0x80FF8000;

struct StageCase {
  const char* name;
  // Stage 0 and stage 1: colour op, arg1, arg2, alpha op, arg1, arg2.
  std::array<std::uint32_t, 6> stage0, stage1;
  bool texture1;  // stage 1 has kTexture1, else no texture
  // Computes the expected colour from the unpacked float inputs: texture 0, texture 1, diffuse and
  // factor.
  Rgba (*expected)(Rgba t0, Rgba t1, Rgba d, Rgba f);
};

constexpr std::uint32_t Op(TextureOp op) { return static_cast<std::uint32_t>(op); }
constexpr std::uint32_t kDisable = Op(TextureOp::Disable);
// Complement and AlphaReplicate are modifier flags or'ed into an argument, not arguments of their
// own.
constexpr std::uint32_t kTex = TextureArg::Texture, kDif = TextureArg::Diffuse, kCur = TextureArg::Current,
                        kFac = TextureArg::TFactor, kComplement = TextureArg::Complement,
                        kAlphaReplicate = TextureArg::AlphaReplicate;

Rgba Mul(Rgba a, Rgba b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Stage 1 set to Disable ends the cascade, so stage 0's output is the pixel.
const StageCase kStageCases[] = {
    {"SelectTexture",
     {Op(TextureOp::SelectArg1), kTex, kCur, Op(TextureOp::SelectArg1), kTex, kCur},
     {kDisable, kTex, kCur, kDisable, kTex, kCur},
     false,
     [](Rgba t0, Rgba, Rgba, Rgba) { return t0; }},
    {"SelectDiffuse",
     {Op(TextureOp::SelectArg1), kDif, kCur, Op(TextureOp::SelectArg1), kDif, kCur},
     {kDisable, kTex, kCur, kDisable, kTex, kCur},
     false,
     [](Rgba, Rgba, Rgba d, Rgba) { return d; }},
    {"ModulateTextureDiffuse",
     {Op(TextureOp::Modulate), kTex, kDif, Op(TextureOp::Modulate), kTex, kDif},
     {kDisable, kTex, kCur, kDisable, kTex, kCur},
     false,
     [](Rgba t0, Rgba, Rgba d, Rgba) { return Mul(t0, d); }},
    {"SelectColourModulateAlpha",
     {Op(TextureOp::SelectArg1), kTex, kDif, Op(TextureOp::Modulate), kTex, kDif},
     {kDisable, kTex, kCur, kDisable, kTex, kCur},
     false,
     [](Rgba t0, Rgba, Rgba d, Rgba) {
       // Colour is the texel, alpha texel alpha × diffuse alpha, 0xC0 × 0xA0 / 0xFF ≈ 0x78.
       return Rgba{t0.r, t0.g, t0.b, t0.a * d.a};
     }},
    {"SelectArg2",
     {Op(TextureOp::SelectArg2), kTex, kDif, Op(TextureOp::SelectArg2), kTex, kFac},
     {kDisable, kTex, kCur, kDisable, kTex, kCur},
     false,
     [](Rgba, Rgba, Rgba d, Rgba f) {
       // SelectArg2 takes the second argument: diffuse for colour and the factor's alpha 0x80 for
       // alpha.
       return Rgba{d.r, d.g, d.b, f.a};
     }},
    {"ModulateTextureFactor",
     {Op(TextureOp::Modulate), kTex, kFac, Op(TextureOp::Modulate), kTex, kFac},
     {kDisable, kTex, kCur, kDisable, kTex, kCur},
     false,
     [](Rgba t0, Rgba, Rgba, Rgba f) { return Mul(t0, f); }},
    {"AddSaturates",
     {Op(TextureOp::Add), kTex, kDif, Op(TextureOp::Add), kTex, kDif},
     {kDisable, kTex, kCur, kDisable, kTex, kCur},
     false,
     [](Rgba t0, Rgba, Rgba d, Rgba) {
       // Saturation clamps each sum at 1: red 0xC0 + 0x80 goes to 0xFF, while blue 0x40 + 0x40
       // stays 0x80.
       auto sat = [](float v) { return v > 1 ? 1.0f : v; };
       return Rgba{sat(t0.r + d.r), sat(t0.g + d.g), sat(t0.b + d.b), sat(t0.a + d.a)};
     }},
    {"ComplementAndAlphaReplicate",
     {Op(TextureOp::SelectArg1), kTex | kComplement, kCur, Op(TextureOp::SelectArg1), kDif | kComplement, kCur},
     {Op(TextureOp::Modulate), kCur, kDif | kAlphaReplicate, kDisable, kTex, kCur},
     false,
     [](Rgba t0, Rgba, Rgba d, Rgba) {
       // Stage 0 complements the texel colour and diffuse alpha; stage 1 multiplies that colour by
       // diffuse alpha replicated into every channel, and its disabled alpha leaves 1 − 0xA0 /
       // 0xFF as the alpha.
       return Rgba{(1 - t0.r) * d.a, (1 - t0.g) * d.a, (1 - t0.b) * d.a, 1 - d.a};
     }},
    {"BlendDiffuseAlpha",
     {Op(TextureOp::BlendDiffuseAlpha), kTex, kFac, Op(TextureOp::SelectArg1), kDif, kCur},
     {kDisable, kTex, kCur, kDisable, kTex, kCur},
     false,
     [](Rgba t0, Rgba, Rgba d, Rgba f) {
       // Diffuse alpha weights arg1 against arg2 per channel, and the alpha operation passes
       // diffuse alpha through.
       return Rgba{t0.r * d.a + f.r * (1 - d.a), t0.g * d.a + f.g * (1 - d.a), t0.b * d.a + f.b * (1 - d.a), d.a};
     }},
    {"SecondStageSelectsItsTexture",
     {Op(TextureOp::Modulate), kTex, kDif, Op(TextureOp::SelectArg1), kTex, kCur},
     {Op(TextureOp::SelectArg1), kTex, kCur, kDisable, kTex, kCur},
     true,
     [](Rgba t0, Rgba t1, Rgba, Rgba) {
       // Stage 1 replaces the colour with its own texel, but its alpha is disabled, so alpha stays
       // stage 0's texel alpha.
       return Rgba{t1.r, t1.g, t1.b, t0.a};
     }},
    {"SecondStageModulatesCurrent",
     {Op(TextureOp::Modulate), kTex, kDif, Op(TextureOp::Modulate), kTex, kDif},
     {Op(TextureOp::Modulate), kTex, kCur, Op(TextureOp::Modulate), kTex, kCur},
     true,
     [](Rgba t0, Rgba t1, Rgba d, Rgba) { return Mul(t1, Mul(t0, d)); }},
    // A stage without a texture reads (1, 1, 1, 1) for its TEXTURE argument.
    {"AbsentTextureSelectsWhite",
     {Op(TextureOp::Modulate), kTex, kDif, Op(TextureOp::Modulate), kTex, kDif},
     {Op(TextureOp::SelectArg1), kTex, kCur, Op(TextureOp::SelectArg1), kTex, kCur},
     false,
     [](Rgba, Rgba, Rgba, Rgba) {
       // Stage 1 selects only its own argument, so stage 0's result never reaches the pixel.
       return Rgba{1, 1, 1, 1};
     }},
    {"AbsentTextureModulatesAsOne",
     {Op(TextureOp::Modulate), kTex, kDif, Op(TextureOp::Modulate), kTex, kDif},
     {Op(TextureOp::Modulate), kTex, kCur, Op(TextureOp::Modulate), kTex, kCur},
     false,
     [](Rgba t0, Rgba, Rgba d, Rgba) { return Mul(t0, d); }},
};

class StageOps : public GpuTest, public ::testing::WithParamInterface<StageCase> {};

TEST_P(StageOps, CombineAsTheFormulaSays) {
  const StageCase& c = GetParam();
  const StageState order[6] = {StageState::ColorOp, StageState::ColorArg1, StageState::ColorArg2,
                               StageState::AlphaOp, StageState::AlphaArg1, StageState::AlphaArg2};
  for (int i = 0; i < 6; ++i) {
    device->SetTextureStageState(0, order[i], c.stage0[static_cast<std::size_t>(i)]);
    // Both stages get all six states before drawing, so each case fully fixes the cascade.
    device->SetTextureStageState(1, order[i], c.stage1[static_cast<std::size_t>(i)]);
  }
  device->SetTexture(0, MakeTexture(1, 1, {kTexture0}));
  // Without texture1, stage 1 is left with no texture, which the absent-texture cases rely on.
  if (c.texture1) device->SetTexture(1, MakeTexture(1, 1, {kTexture1}));
  device->SetRenderState(RenderState::TextureFactor, kFactor);
  device->Clear(ClearFlags::Target, 0, 1.0f);
  DrawStrip(kRhwColorTex, RhwTexRect(0, 0, kWidth, kHeight, kDiffuse));
  // The expected value goes through Unpack and Pack, like the device's read-back.
  const Argb want = Pack(c.expected(Unpack(kTexture0), Unpack(kTexture1), Unpack(kDiffuse), Unpack(kFactor)));
  // Any pixel serves: the 1 × 1 textures and a flat diffuse make the whole screen one colour.
  const Argb got = BackBuffer().At(20, 20);
  EXPECT_TRUE(Near(got, want)) << Hex(got) << " expected " << Hex(want);
}

INSTANTIATE_TEST_SUITE_P(Gpu, StageOps, ::testing::ValuesIn(kStageCases),
                         [](const auto& param) { return std::string(param.param.name); });

// How each format reads through SELECTARG1(TEXTURE): A8 is black with alpha,
// X8R8G8B8 is opaque whatever its unused byte says.
TEST_F(GpuTest, AlphaOnlyAndUnusedAlphaFormatsRead) {
  device->SetTextureStageState(0, StageState::ColorOp, TextureOp::SelectArg1);
  const std::uint8_t alpha[1] = {0x60};
  // One byte per row for A8.
  auto a8 = device->CreateTextureFromPixels(1, 1, 1, Format::A8, std::as_bytes(std::span(alpha)), 1);
  const Argb xrgb[1] = {0x10203040};
  // Four bytes per row; the top byte 0x10 is the unused one.
  auto x8 = device->CreateTextureFromPixels(1, 1, 1, Format::X8R8G8B8, std::as_bytes(std::span(xrgb)), 4);
  ASSERT_TRUE(a8 && x8);

  device->SetTexture(0, a8);
  // The left half shows the A8 texture and the right half the X8R8G8B8 one, sampled at x = 10 and
  // x = 40.
  DrawStrip(kRhwColorTex, RhwTexRect(0, 0, 32, kHeight, kDiffuse));
  device->SetTexture(0, x8);
  DrawStrip(kRhwColorTex, RhwTexRect(32, 0, kWidth, kHeight, kDiffuse));
  const Picture picture = BackBuffer();
  // A8 reads colour 0 with its alpha 0x60, whatever the diffuse colour.
  EXPECT_EQ(picture.At(10, 10), 0x60000000u);
  // The unused byte 0x10 is replaced by opaque alpha, and the colour bytes come through unchanged.
  EXPECT_EQ(picture.At(40, 10), 0xFF203040u);
}

}  // namespace
}  // namespace tl::gpu::test
