// Frame-buffer blending and texture sampling: addressing modes and filters.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/gpu/gpu_test_support.h"

namespace tl::gpu::test {
namespace {

struct BlendCase {
  const char* name;
  Blend src, dst;
  BlendOp op;
  Argb source, destination;
  Argb expected;  // worked out by hand from result = source × src ∘ destination × dst
};

// Source alpha 0x40 = 64/255.
const BlendCase kBlendCases[] = {
    // rgb: 200·64/255 + 100·191/255 = 50.2 + 74.9 = 125; alpha: 64·64/255 + 255·191/255 = 16 + 191 = 207
    {"SrcAlphaInvSrcAlpha", Blend::SrcAlpha, Blend::InvSrcAlpha, BlendOp::Add, 0x40C8C8C8, 0xFF646464, 0xCF7D7D7D},
    // rgb: 200·64/255 + 100 = 150.2; alpha: 16 + 255 → 255
    {"SrcAlphaOneAdds", Blend::SrcAlpha, Blend::One, BlendOp::Add, 0x40C8C8C8, 0xFF646464, 0xFF969696},
    // Max ignores the factors: per channel the larger.
    {"MaxTakesTheLarger", Blend::SrcAlpha, Blend::InvSrcAlpha, BlendOp::Max, 0x40C81464, 0xFF6464C8, 0xFFC864C8},
    {"OneZeroReplaces", Blend::One, Blend::Zero, BlendOp::Add, 0x40C81464, 0xFF6464C8, 0x40C81464},
};

class Blending : public GpuTest, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(Blending, MixesSourceAndDestination) {
  const BlendCase& c = GetParam();
  device->Clear(ClearFlags::Target, c.destination, 1.0f);
  device->SetRenderState(RenderState::AlphaBlendEnable, true);
  device->SetRenderState(RenderState::SrcBlend, c.src);
  device->SetRenderState(RenderState::DestBlend, c.dst);
  device->SetRenderState(RenderState::BlendOp, c.op);
  device->SetTextureStageState(0, StageState::ColorArg1, TextureArg::Diffuse);
  device->SetTextureStageState(0, StageState::AlphaArg1, TextureArg::Diffuse);
  device->SetTextureStageState(0, StageState::ColorOp, TextureOp::SelectArg1);
  DrawStrip(kRhwColor, RhwRect(0, 0, kWidth, kHeight, c.source));
  const Argb got = BackBuffer().At(30, 20);
  EXPECT_TRUE(Near(got, c.expected)) << Hex(got) << " expected " << Hex(c.expected);
}

INSTANTIATE_TEST_SUITE_P(Gpu, Blending, ::testing::ValuesIn(kBlendCases),
                         [](const auto& param) { return std::string(param.param.name); });

// Four texels in a row, shown over u from -1 to 2 across the 64 pixels.
const std::vector<Argb> kRow = {0xFF400000, 0xFF800000, 0xFFC00000, 0xFFFF0000};

int TexelIndex(TextureAddress address, float u) {
  float t = u;
  switch (address) {
    case TextureAddress::Wrap:
      t = u - std::floor(u);
      break;
    case TextureAddress::Mirror: {
      const float period = u - 2 * std::floor(u / 2);  // [0, 2)
      t = period < 1 ? period : 2 - period;
      break;
    }
    case TextureAddress::Clamp:
      t = std::clamp(u, 0.0f, 0.9999f);
      break;
    case TextureAddress::Border:
      break;
  }
  return std::clamp(static_cast<int>(std::floor(t * 4)), 0, 3);
}

class Addressing : public GpuTest, public ::testing::WithParamInterface<TextureAddress> {};

TEST_P(Addressing, RepeatsMirrorsOrClampsOutsideZeroToOne) {
  const TextureAddress address = GetParam();
  device->SetTexture(0, MakeTexture(4, 1, kRow));
  device->SetSamplerState(0, SamplerState::AddressU, address);
  device->SetTextureStageState(0, StageState::ColorOp, TextureOp::SelectArg1);
  DrawStrip(kRhwColorTex, RhwTexRect(0, 0, kWidth, kHeight, 0xFFFFFFFF, -1, 0, 2, 1));
  const Picture picture = BackBuffer();
  int checked = 0;
  for (int x = 0; x < kWidth; ++x) {
    // The pixel centre x is at u = -1 + 3x/64; skip centres too near a texel edge.
    const float u = -1 + 3.0f * static_cast<float>(x) / kWidth;
    const float texel = u * 4;
    if (std::abs(texel - std::round(texel)) < 0.1f) continue;
    const Argb want = kRow[static_cast<std::size_t>(TexelIndex(address, u))];
    EXPECT_EQ(picture.At(x, 5), want) << "pixel " << x << " at u = " << u;
    ++checked;
  }
  EXPECT_GT(checked, 40);
}

INSTANTIATE_TEST_SUITE_P(Gpu, Addressing,
                         ::testing::Values(TextureAddress::Wrap, TextureAddress::Mirror, TextureAddress::Clamp),
                         [](const auto& param) {
                           switch (param.param) {
                             case TextureAddress::Wrap:
                               return std::string("Wrap");
                             case TextureAddress::Mirror:
                               return std::string("Mirror");
                             default:
                               return std::string("Clamp");
                           }
                         });

// Point sampling keeps texels hard; linear sampling blends the two nearest
// texel centres, with the screen's pixel centres at integer coordinates: a
// 2-texel texture over 64 pixels blends from pixel 16 to pixel 48.
TEST_F(GpuTest, LinearFilterBlendsBetweenTexelCentresAndPointDoesNot) {
  device->SetTexture(0, MakeTexture(2, 1, {0xFF000000, 0xFFFFFFFF}));
  device->SetSamplerState(0, SamplerState::AddressU, TextureAddress::Clamp);
  device->SetTextureStageState(0, StageState::ColorOp, TextureOp::SelectArg1);
  DrawStrip(kRhwColorTex, RhwTexRect(0, 0, kWidth, 24, 0xFFFFFFFF));
  device->SetSamplerState(0, SamplerState::MinFilter, TextureFilter::Linear);
  device->SetSamplerState(0, SamplerState::MagFilter, TextureFilter::Linear);
  DrawStrip(kRhwColorTex, RhwTexRect(0, 24, kWidth, kHeight, 0xFFFFFFFF));
  const Picture picture = BackBuffer();
  for (int x = 0; x < kWidth; ++x) {
    EXPECT_EQ(Channel(picture.At(x, 10), 16), x < 32 ? 0 : 255) << "point, pixel " << x;
    // u = x / 64; texel coordinate u·2 - 0.5; the weight of the white texel.
    const float weight = std::clamp(2.0f * static_cast<float>(x) / kWidth - 0.5f, 0.0f, 1.0f);
    EXPECT_NEAR(Channel(picture.At(x, 30), 16), weight * 255, 3.0) << "linear, pixel " << x;
  }
}

}  // namespace
}  // namespace tl::gpu::test
