// These move next to each scene's own tests when that scene is written.
//
// The draws of the scenes and layers, each as its drawing code makes it: the
// vertex layout and primitive, the transforms, the texture stages, the
// samplers and the blending, including the states one draw leaves to the
// next. Every expected colour is worked out here from the formulas; the
// bumped lookups themselves are the device contract's (device_contract_test.cpp).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "tests/gpu/bumped_draws.h"
#include "tests/gpu/draw_check_support.h"

namespace tl::gpu::test {
namespace {

// ---- Glass ball ------------------------------------------------------------------------------

// The ball's camera and refraction (bumped_draws.h), then the mask pass lays
// the backdrop over the corners outside the ball's circle.
class GlassBall : public GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    refraction::SetStandingStates(*device);
  }
};

// The mask (8-bit alpha, opaque outside the ball's circle) on stage 0 and the
// backdrop on stage 1 through the camera-space coordinates, blended: the
// backdrop covers the corners, and inside the circle the ball shows through
// as much as the mask lets it.
TEST_F(GlassBall, MaskPassLaysTheBackdropAroundTheBall) {
  device->Clear(ClearFlags::Target, refraction::kBackdrop, 1.0f);
  ASSERT_NO_FATAL_FAILURE(refraction::DrawRefractedBall(*device));
  const Picture ball = BackBuffer();

  // Without refraction: blending on, stage 0 modulates with its alpha from
  // the texture, stage 1 keeps select-argument-1.
  device->SetRenderState(RenderState::AlphaBlendEnable, true);
  device->SetRenderState(RenderState::SrcBlend, Blend::SrcAlpha);
  device->SetRenderState(RenderState::DestBlend, Blend::InvSrcAlpha);
  device->SetTextureStageState(0, StageState::ColorOp, TextureOp::Modulate);
  device->SetTextureStageState(0, StageState::AlphaOp, TextureOp::SelectArg1);
  device->SetTextureStageState(0, StageState::AlphaArg1, TextureArg::Texture);
  device->SetTexture(1, nullptr);

  // The mask: opaque outside radius 127 of 256, inside clear on the left and
  // 0x60 on the right.
  auto maskAlpha = [](int column, int row) -> std::uint8_t {
    const int dx = column - 128, dy = row - 128;
    if (dx * dx + dy * dy > 127 * 127) return 0xFF;
    return column < 128 ? 0 : 0x60;
  };
  std::vector<std::uint8_t> mask;
  for (int row = 0; row < 256; ++row)
    for (int column = 0; column < 256; ++column) mask.push_back(maskAlpha(column, row));
  auto maskTexture = device->CreateTextureFromPixels(256, 256, 1, Format::A8, std::as_bytes(std::span(mask)), 256);
  ASSERT_NE(maskTexture, nullptr);
  // The backdrop: a vertical gradient, row r = top + (bottom - top)·r / 255
  // truncated, alpha 0.
  const float top[3] = {0x20, 0xE0, 0x40}, bottom[3] = {0xE0, 0x20, 0xA0};
  auto gradientRow = [&](int row, int channel) {
    return std::trunc(top[channel] + (bottom[channel] - top[channel]) * static_cast<float>(row) / 255);
  };
  std::vector<Argb> gradient;
  for (int row = 0; row < 256; ++row)
    for (int column = 0; column < 256; ++column)
      gradient.push_back(MakeArgb(0, Byte(gradientRow(row, 0)), Byte(gradientRow(row, 1)), Byte(gradientRow(row, 2))));
  device->SetTexture(0, maskTexture);
  device->SetTexture(1, MakeTexture(256, 256, gradient));
  // The ball's matrix without refraction (depth scale = height fraction 0.99,
  // no offsets), adjusted for a backdrop scaled by 1.25 in y and shifted by
  // -4.8 pixels: m22 / 1.25, m42 = (m42 - (-4.8) / 48 / 0.99) / 1.25.
  Matrix t = refraction::BallTextureMatrix(0.99f, 0, 0);
  t.m[1][1] /= 1.25f;
  t.m[3][1] = (t.m[3][1] + 4.8f / 48 / 0.99f) / 1.25f;
  device->SetTransform(TransformType::Texture1, t);
  ASSERT_NO_FATAL_FAILURE(refraction::DrawBallQuad(*device));

  int corners = 0, clear = 0, half = 0;
  ExpectPixels(
      BackBuffer(),
      [&](int x, int y) -> std::optional<Argb> {
        const refraction::OnBall p = refraction::Seen(x, y);
        if (refraction::Outside(p)) return ball.At(x, y);
        if (!refraction::Inside(p, 10)) return std::nullopt;
        // Well inside one region of the mask.
        const float dx = p.u * 256 - 128, dy = p.v * 256 - 128, d = std::sqrt(dx * dx + dy * dy);
        if ((d > 117 && d < 137) || (d < 137 && std::abs(dx) < 10)) return std::nullopt;
        const std::uint8_t a = maskAlpha(static_cast<int>(p.u * 256), static_cast<int>(p.v * 256));
        (a == 0xFF ? corners : a == 0 ? clear : half)++;
        // The backdrop's row at t = y_c·m22 + m42, linearly between row centres.
        const float c = (p.yc * t.m[1][1] + t.m[3][1]) * 256 - 0.5f;
        const int r0 = static_cast<int>(std::floor(c));
        const float f = c - static_cast<float>(r0);
        float backdrop[3];
        for (int i = 0; i < 3; ++i) backdrop[i] = (gradientRow(r0, i) * (1 - f) + gradientRow(r0 + 1, i) * f) / 255;
        // Stage 0's colour is black (A8) × white; stage 1 selects the
        // backdrop and passes the mask's alpha on.
        const Rgba source{backdrop[0], backdrop[1], backdrop[2], static_cast<float>(a) / 255};
        return Pack(BlendOver(source, Unpack(ball.At(x, y))));
      },
      3);
  EXPECT_GT(corners, 4);
  EXPECT_GT(clear, 200);
  EXPECT_GT(half, 200);
  EXPECT_TRUE(misuses.empty());
}

// ---- Matrix code -----------------------------------------------------------------------------

// The glyph strip's four bands.
constexpr int kGlyphCount = 4;
constexpr Argb kGlyphs[kGlyphCount] = {0xFFFFFFFF, 0xC080FF40, 0x80FF8000, 0x4020A0FF};

// The largest chunk: 16,383 glyph sprites (65,532 vertices, indices 0, 1, 2,
// 2, 1, 3 from 4 × sprite) in one indexed list, colour and alpha modulated,
// blended over a cleared 128 × 128 target. Sprite i covers pixel (i mod 128,
// i ÷ 128) and shows glyph i mod 4 of a four-band strip.
TEST_F(GpuTest, MatrixCodeDrawsTheLargestChunkOfGlyphs) {
  constexpr int kSprites = 16383, kSide = 128;
  auto target = device->CreateTexture(kSide, kSide, 1, Usage::RenderTarget, Format::A8R8G8B8);
  ASSERT_NE(target, nullptr);
  ASSERT_TRUE(device->SetRenderTarget(0, target->GetSurfaceLevel(0)));
  ASSERT_TRUE(device->SetDepthStencilSurface(nullptr));

  std::vector<Argb> strip;  // 4 × 16: glyph g fills rows 4g to 4g + 3
  for (int row = 0; row < 4 * kGlyphCount; ++row)
    for (int column = 0; column < 4; ++column) strip.push_back(kGlyphs[row / 4]);
  device->SetTexture(0, MakeTexture(4, 4 * kGlyphCount, strip));
  device->SetSamplerState(0, SamplerState::MinFilter, TextureFilter::Linear);
  device->SetSamplerState(0, SamplerState::MagFilter, TextureFilter::Linear);

  auto colorOf = [](int sprite) {
    const std::uint32_t h = static_cast<std::uint32_t>(sprite) * 2654435761u;
    return MakeArgb(0x40 + (h >> 24) % 0xC0, h >> 16, h >> 8, static_cast<std::uint32_t>(sprite) * 97);
  };
  std::vector<RhwColorTex> vertices;
  std::vector<std::uint16_t> indices;
  for (int i = 0; i < kSprites; ++i) {
    const float cx = static_cast<float>(i % kSide), cy = static_cast<float>(i / kSide);
    const int glyph = i % kGlyphCount + 1;
    const float v0 = static_cast<float>(glyph - 1) / kGlyphCount, v1 = static_cast<float>(glyph) / kGlyphCount;
    const Argb color = colorOf(i);
    // Bottom-left, top-left, bottom-right, top-right.
    vertices.push_back({cx - 0.5f, cy + 0.5f, 0, 1, color, 0, v1});
    vertices.push_back({cx - 0.5f, cy - 0.5f, 0, 1, color, 0, v0});
    vertices.push_back({cx + 0.5f, cy + 0.5f, 0, 1, color, 1, v1});
    vertices.push_back({cx + 0.5f, cy - 0.5f, 0, 1, color, 1, v0});
    const auto base = static_cast<std::uint16_t>(4 * i);
    for (int k : {0, 1, 2, 2, 1, 3}) indices.push_back(static_cast<std::uint16_t>(base + k));
  }
  ASSERT_EQ(vertices.size(), 65532u);
  auto vertexBuffer = MakeVertexBuffer(*device, vertices, Usage::Static);
  auto indexBuffer = MakeIndexBuffer(*device, indices, indices.size() * 2);
  ASSERT_TRUE(vertexBuffer && indexBuffer);

  device->Clear(ClearFlags::Target, 0x00000000, 1.0f);
  device->SetTextureStageState(0, StageState::ColorOp, TextureOp::Modulate);
  device->SetTextureStageState(0, StageState::ColorArg1, TextureArg::Texture);
  device->SetTextureStageState(0, StageState::ColorArg2, TextureArg::Diffuse);
  device->SetTextureStageState(0, StageState::AlphaOp, TextureOp::Modulate);
  device->SetTextureStageState(0, StageState::AlphaArg1, TextureArg::Texture);
  device->SetTextureStageState(0, StageState::AlphaArg2, TextureArg::Diffuse);
  device->SetRenderState(RenderState::AlphaBlendEnable, true);
  device->SetRenderState(RenderState::SrcBlend, Blend::SrcAlpha);
  device->SetRenderState(RenderState::DestBlend, Blend::InvSrcAlpha);
  device->SetFVF(kRhwColorTex);
  device->SetStreamSource(vertexBuffer, 0, sizeof(RhwColorTex));
  device->SetIndices(indexBuffer);
  ASSERT_TRUE(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 65532, 0, 2 * kSprites));
  device->SetRenderState(RenderState::AlphaBlendEnable, false);

  shown = ReadPicture(*target->GetSurfaceLevel(0));
  // (texture × colour) over transparent black: colour × alpha, alpha².
  const int checked = ExpectPixels(
      shown,
      [&](int x, int y) -> std::optional<Argb> {
        const int i = y * kSide + x;
        if (i == kSprites) return 0x00000000u;  // the one cell no sprite covers
        return Pack(BlendOver(Mul(Unpack(kGlyphs[i % kGlyphCount]), Unpack(colorOf(i))), Unpack(0)));
      },
      2);
  EXPECT_EQ(checked, kSide * kSide);
  EXPECT_TRUE(misuses.empty());
}

// The brightness map: a picture drawn into a 256 × 256 A8R8G8B8 target and
// read back upright; each texel's luma 0.299 r + 0.587 g + 0.114 b.
TEST_F(GpuTest, MatrixCodeReadsThePictureBrightnessBackFromA256Target) {
  auto target = device->CreateTexture(256, 256, 1, Usage::RenderTarget, Format::A8R8G8B8);
  ASSERT_NE(target, nullptr);
  ASSERT_TRUE(device->SetRenderTarget(0, target->GetSurfaceLevel(0)));
  ASSERT_TRUE(device->SetDepthStencilSurface(nullptr));
  const std::vector<Argb> picture = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF,
                                     0xFF000000, 0xFF804020, 0xFF20C060, 0xFF6040A0};  // 4 × 2
  device->SetTexture(0, MakeTexture(4, 2, picture));
  device->SetSamplerState(0, SamplerState::MinFilter, TextureFilter::Linear);
  device->SetSamplerState(0, SamplerState::MagFilter, TextureFilter::Linear);
  device->SetTextureStageState(0, StageState::ColorOp, TextureOp::SelectArg1);
  device->Clear(ClearFlags::Target, 0x00000000, 1.0f);
  DrawStrip(kRhwColorTex, RhwTexRect(0, 0, 256, 256, 0xFFFFFFFF));

  shown = ReadPicture(*target->GetSurfaceLevel(0));
  auto luma = [](Argb c) {
    return (0.299f * static_cast<float>(Channel(c, 16)) + 0.587f * static_cast<float>(Channel(c, 8)) +
            0.114f * static_cast<float>(Channel(c, 0))) /
           255;
  };
  // Texel (i, j)'s centre lies at pixel (64i + 32, 128j + 64).
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 4; ++i) {
      const Argb want = picture[static_cast<std::size_t>(j * 4 + i)];
      EXPECT_NEAR(luma(shown.At(64 * i + 32, 128 * j + 64)), luma(want), 1.0f / 255) << "texel " << i << ", " << j;
    }
}

// ---- Sprite batches --------------------------------------------------------------------------

struct PosColorTex {  // Xyz | Diffuse | Tex1, 24 bytes
  float x, y, z;
  Argb color;
  float u, v;
};
constexpr FvfFlags kPosColorTex = Fvf::Xyz | Fvf::Diffuse | Fvf::Tex1;

struct Sprite {
  float x0, y0, x1, y1;
  Argb color;
  float u;  // each sprite shows one texel column of the 2 × 1 pictures
};
const Sprite kSpriteA{8, 8, 40, 32, 0xC0FF8040, 0.25f}, kSpriteB{24, 16, 56, 40, 0x9040C0FF, 0.75f};
constexpr Argb kFrame[2] = {0xC080FF60, 0xE0FF6080};
constexpr Argb kOverlay[2] = {0x80FF4020, 0x4020A0FF};
constexpr Argb kScene = 0xFF304050;

struct SpriteCase {
  const char* name;
  int blendMode;
  bool overlay;
};
void PrintTo(const SpriteCase& c, std::ostream* os) { *os << c.name; }

// A layer's sprites as its batch draws them: 4 vertices a sprite (bottom-left,
// top-left, bottom-right, top-right), indices b, b+1, b+2, b+2, b+1, b+3 in
// a buffer of 16 bytes a triangle, one indexed list; blending with
// destination ONE for additive layers without an overlay, else INVSRCALPHA;
// an overlay pass that selects the overlay's colour and keeps alpha = texture
// × diffuse; then blending off, INVSRCALPHA and colour MODULATE again.
void DrawSpriteBatch(Device& device, const SpriteCase& c, const std::shared_ptr<Texture>& frame,
                     const std::shared_ptr<Texture>& overlay) {
  std::vector<PosColorTex> vertices;
  std::vector<std::uint16_t> indices;
  for (const Sprite& s : {kSpriteA, kSpriteB}) {
    const auto b = static_cast<std::uint16_t>(vertices.size());
    vertices.push_back({s.x0, s.y1, 0, s.color, s.u, 1});
    vertices.push_back({s.x0, s.y0, 0, s.color, s.u, 0});
    vertices.push_back({s.x1, s.y1, 0, s.color, s.u, 1});
    vertices.push_back({s.x1, s.y0, 0, s.color, s.u, 0});
    for (int k : {0, 1, 2, 2, 1, 3}) indices.push_back(static_cast<std::uint16_t>(b + k));
  }
  auto vertexBuffer = MakeVertexBuffer(device, vertices, Usage::Static);
  auto indexBuffer = MakeIndexBuffer(device, indices, 16 * 4);
  ASSERT_TRUE(vertexBuffer && indexBuffer);

  device.SetRenderState(RenderState::CullMode, Cull::None);
  device.SetRenderState(RenderState::AlphaBlendEnable, true);
  device.SetTextureStageState(0, StageState::ColorOp, TextureOp::Modulate);
  device.SetTextureStageState(0, StageState::ColorArg1, TextureArg::Texture);
  device.SetTextureStageState(0, StageState::ColorArg2, TextureArg::Diffuse);
  device.SetTextureStageState(0, StageState::AlphaOp, TextureOp::Modulate);
  device.SetTextureStageState(0, StageState::AlphaArg1, TextureArg::Texture);
  device.SetTextureStageState(0, StageState::AlphaArg2, TextureArg::Diffuse);
  device.SetRenderState(RenderState::DestBlend, !c.overlay && c.blendMode != 0 ? Blend::One : Blend::InvSrcAlpha);
  device.SetTexture(0, frame);
  device.SetFVF(kPosColorTex);
  device.SetStreamSource(vertexBuffer, 0, sizeof(PosColorTex));
  device.SetIndices(indexBuffer);
  ASSERT_TRUE(device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 8, 0, 4));
  if (c.overlay) {
    device.SetTextureStageState(0, StageState::ColorOp, TextureOp::SelectArg1);
    device.SetTexture(0, overlay);
    if (c.blendMode == 1) device.SetRenderState(RenderState::DestBlend, Blend::One);
    ASSERT_TRUE(device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 8, 0, 4));
  }
  device.SetRenderState(RenderState::AlphaBlendEnable, false);
  device.SetRenderState(RenderState::DestBlend, Blend::InvSrcAlpha);
  device.SetTextureStageState(0, StageState::ColorOp, TextureOp::Modulate);
}

// The 2D scene's standing states (and its screen view) the batches run under.
void UseSceneStates(Device& device, int width, int height) {
  UseScreenView(device, width, height);
  device.SetRenderState(RenderState::ZEnable, false);
  device.SetRenderState(RenderState::Lighting, false);
  device.SetRenderState(RenderState::SrcBlend, Blend::SrcAlpha);
  device.SetSamplerState(0, SamplerState::MinFilter, TextureFilter::Linear);
  device.SetSamplerState(0, SamplerState::MagFilter, TextureFilter::Linear);
}

class SpriteBatch : public GpuTest, public ::testing::WithParamInterface<SpriteCase> {};

TEST_P(SpriteBatch, BlendsEachPassInDrawingOrder) {
  const SpriteCase& c = GetParam();
  UseSceneStates(*device, kWidth, kHeight);
  device->Clear(ClearFlags::Target, kScene, 1.0f);
  DrawSpriteBatch(*device, c, MakeTexture(2, 1, {kFrame[0], kFrame[1]}), MakeTexture(2, 1, {kOverlay[0], kOverlay[1]}));

  const bool firstOne = !c.overlay && c.blendMode != 0, secondOne = c.blendMode == 1;
  ExpectPixels(
      BackBuffer(),
      [&](int x, int y) -> std::optional<Argb> {
        Rgba pixel = Unpack(kScene);
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        auto covers = [&](const Sprite& s) { return fx >= s.x0 && fx < s.x1 && fy >= s.y0 && fy < s.y1; };
        // Texel 0 for sprite A, texel 1 for sprite B, each pass in sprite order.
        int texel = 0;
        for (const Sprite& s : {kSpriteA, kSpriteB}) {
          if (covers(s)) pixel = BlendOver(Mul(Unpack(kFrame[texel]), Unpack(s.color)), pixel, firstOne);
          ++texel;
        }
        if (c.overlay) {
          texel = 0;
          for (const Sprite& s : {kSpriteA, kSpriteB}) {
            const Rgba o = Unpack(kOverlay[texel++]), d = Unpack(s.color);
            if (covers(s)) pixel = BlendOver({o.r, o.g, o.b, o.a * d.a}, pixel, secondOne);
          }
        }
        return Pack(pixel);
      },
      2);
  EXPECT_EQ(device->GetRenderState(RenderState::AlphaBlendEnable), 0u);
  EXPECT_TRUE(misuses.empty());
}

INSTANTIATE_TEST_SUITE_P(Gpu, SpriteBatch,
                         ::testing::Values(SpriteCase{"InverseSourceAlpha", 0, false}, SpriteCase{"Additive", 2, false},
                                           SpriteCase{"OverlayAdditive", 1, true},
                                           SpriteCase{"OverlayOverInverseSourceAlpha", 2, true}),
                         [](const auto& param) { return std::string(param.param.name); });

// The fade quad sets only its arguments (diffuse for colour and alpha): after
// a sprite batch the operations are still MODULATE with diffuse as the second
// argument, so the quad's colour is diffuse² and its alpha diffuse alpha².
TEST_F(GpuTest, FadeQuadAfterASpriteBatchRunsOnTheOperationsTheBatchLeft) {
  UseSceneStates(*device, kWidth, kHeight);
  device->SetTextureStageState(0, StageState::ColorOp, TextureOp::SelectArg1);  // standing
  device->Clear(ClearFlags::Target, kScene, 1.0f);
  DrawSpriteBatch(*device, {"", 0, false}, MakeTexture(2, 1, {kFrame[0], kFrame[1]}), nullptr);
  const Picture sprites = BackBuffer();

  const Argb fade = 0xA0FF8040;
  device->SetTextureStageState(0, StageState::ColorArg1, TextureArg::Diffuse);
  device->SetTextureStageState(0, StageState::AlphaArg1, TextureArg::Diffuse);
  device->SetRenderState(RenderState::AlphaBlendEnable, true);
  device->SetRenderState(RenderState::SrcBlend, Blend::SrcAlpha);
  device->SetRenderState(RenderState::DestBlend, Blend::InvSrcAlpha);
  DrawStrip(kRhwColor, RhwRect(0, 0, kWidth, kHeight, fade));
  device->SetTextureStageState(0, StageState::ColorArg1, TextureArg::Texture);
  device->SetTextureStageState(0, StageState::AlphaArg1, TextureArg::Texture);

  const Rgba d = Unpack(fade);
  ExpectPixels(
      BackBuffer(),
      [&](int x, int y) -> std::optional<Argb> { return Pack(BlendOver(Mul(d, d), Unpack(sprites.At(x, y)))); }, 2);
  EXPECT_EQ(device->GetRenderState(RenderState::AlphaBlendEnable), 1u) << "the fade quad leaves blending on";
}

// ---- Background picture ----------------------------------------------------------------------

// The picture quad: transformed position and one coordinate pair, a strip in
// the picture quad's order (bottom-left, top-left, bottom-right, top-right),
// filtered linearly with mirror addressing, so the edges read only the
// picture's own edge texels. Stage 0 selects the texture (the scene's standing
// state), or, in the frame after a sprite batch, still modulates it with the
// diffuse colour, which for a vertex without colour is opaque white. Blending
// is on, left by the fade quad; an opaque picture does not notice.
class BackgroundPicture : public GpuTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BackgroundPicture, FillsTheScreenWithTheFilteredPicture) {
  const bool afterSprites = GetParam();
  UseSceneStates(*device, kWidth, kHeight);
  device->SetTextureStageState(0, StageState::ColorOp, TextureOp::SelectArg1);
  if (afterSprites) {
    DrawSpriteBatch(*device, {"", 0, false}, MakeTexture(2, 1, {kFrame[0], kFrame[1]}), nullptr);
    NextFrame(*device);
    UseScreenView(*device, kWidth, kHeight);
  }
  EXPECT_EQ(device->GetTextureStageState(0, StageState::ColorOp),
            static_cast<std::uint32_t>(afterSprites ? TextureOp::Modulate : TextureOp::SelectArg1));
  device->SetSamplerState(0, SamplerState::AddressU, TextureAddress::Mirror);
  device->SetSamplerState(0, SamplerState::AddressV, TextureAddress::Mirror);
  const std::vector<Argb> texels = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0,
                                    0xFFF0E0D0, 0xFFC0B0A0, 0xFF908070, 0xFF605040};  // 4 × 2
  device->SetTexture(0, MakeTexture(4, 2, texels));
  device->SetTextureStageState(0, StageState::ColorArg1, TextureArg::Texture);
  device->SetRenderState(RenderState::AlphaBlendEnable, true);
  device->Clear(ClearFlags::Target, 0xFF0000FF, 1.0f);
  const std::vector<PosTex> quad = {{0, 48, 0, 0, 1}, {0, 0, 0, 0, 0}, {64, 48, 0, 1, 1}, {64, 0, 0, 1, 0}};
  DrawStrip(kPosTex, quad);

  // Bilinear at (u, v) = (x / 64, y / 48): texel coordinates 4u - 0.5 and
  // 2v - 0.5; mirroring turns texel -1 into 0 and texel 4 into 3.
  auto mirrored = [](int i, int n) {
    const int m = ((i % (2 * n)) + 2 * n) % (2 * n);
    return m < n ? m : 2 * n - 1 - m;
  };
  ExpectPixels(
      BackBuffer(),
      [&](int x, int y) -> std::optional<Argb> {
        const float cx = 4 * static_cast<float>(x) / kWidth - 0.5f, cy = 2 * static_cast<float>(y) / kHeight - 0.5f;
        const int i = static_cast<int>(std::floor(cx)), j = static_cast<int>(std::floor(cy));
        const float fx = cx - static_cast<float>(i), fy = cy - static_cast<float>(j);
        auto texel = [&](int ti, int tj) {
          return Unpack(texels[static_cast<std::size_t>(mirrored(tj, 2) * 4 + mirrored(ti, 4))]);
        };
        const Rgba t00 = texel(i, j), t10 = texel(i + 1, j), t01 = texel(i, j + 1), t11 = texel(i + 1, j + 1);
        auto mix = [&](float Rgba::*c) {
          return (t00.*c * (1 - fx) + t10.*c * fx) * (1 - fy) + (t01.*c * (1 - fx) + t11.*c * fx) * fy;
        };
        return Pack({mix(&Rgba::r), mix(&Rgba::g), mix(&Rgba::b), 1});
      },
      2);
}

INSTANTIATE_TEST_SUITE_P(Gpu, BackgroundPicture, ::testing::Bool(), [](const auto& param) {
  return std::string(param.param ? "ModulatedAfterASpriteBatch" : "Selected");
});

}  // namespace
}  // namespace tl::gpu::test
