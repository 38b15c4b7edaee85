// The sprite batches and the background picture as the drawing code makes
// them: the vertex layout and primitive, the transforms, the texture stages,
// the samplers and the blending, including the states one draw leaves to the
// next. Every expected colour is worked out here from the formulas.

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
#include "tests/gpu/draw_check_support.h"

namespace tl::gpu::test {
namespace {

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
