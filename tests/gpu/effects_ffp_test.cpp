// The fixed-function features of the 3D scenes: the bump environment map,
// texture coordinates generated from camera-space positions, and lighting
// with a specular highlight.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tests/gpu/gpu_test_support.h"

namespace tl::gpu::test {
namespace {

// A 64 × 64 texture whose texel (i, j) is (red 4i, green 4j): a lookup tells
// which texel was read.
std::vector<Argb> CoordinateTexels(int width, int height) {
  std::vector<Argb> texels;
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i)
      texels.push_back(MakeArgb(0xFF, static_cast<std::uint32_t>(4 * i), static_cast<std::uint32_t>(4 * j), 0x80));
  return texels;
}

Argb CoordinateTexel(int i, int j) {
  return MakeArgb(0xFF, static_cast<std::uint32_t>(4 * std::clamp(i, 0, 63)),
                  static_cast<std::uint32_t>(4 * std::clamp(j, 0, 63)), 0x80);
}

void PointClamp(Device& device, int sampler) {
  device.SetSamplerState(sampler, SamplerState::AddressU, TextureAddress::Clamp);
  device.SetSamplerState(sampler, SamplerState::AddressV, TextureAddress::Clamp);
}

// Stage 0 reads (du, dv) from a signed map and turns it through the bump
// matrix into an offset of stage 1's coordinates:
//   du' = du·M00 + dv·M10, dv' = du·M01 + dv·M11.
TEST_F(GpuTest, BumpEnvironmentMapOffsetsTheNextStage) {
  const std::int8_t bump[2] = {64, -32};  // U, then V
  auto bumpMap = device->CreateTextureFromPixels(1, 1, 1, Format::V8U8, std::as_bytes(std::span(bump)), 2);
  ASSERT_NE(bumpMap, nullptr);
  device->SetTexture(0, bumpMap);
  device->SetTexture(1, MakeTexture(64, 64, CoordinateTexels(64, 64)));
  PointClamp(*device, 1);
  const float m00 = 0.5f, m01 = 0.5f, m10 = -0.25f, m11 = 0.5f;
  device->SetTextureStageState(0, StageState::ColorOp, TextureOp::BumpEnvMap);
  device->SetTextureStageState(0, StageState::ColorArg2, TextureArg::Current);
  device->SetTextureStageState(0, StageState::AlphaOp, TextureOp::Disable);
  device->SetTextureStageState(0, StageState::BumpEnvMat00, m00);
  device->SetTextureStageState(0, StageState::BumpEnvMat01, m01);
  device->SetTextureStageState(0, StageState::BumpEnvMat10, m10);
  device->SetTextureStageState(0, StageState::BumpEnvMat11, m11);
  device->SetTextureStageState(0, StageState::BumpEnvLScale, 1.0f);
  device->SetTextureStageState(1, StageState::ColorOp, TextureOp::SelectArg1);
  device->SetTextureStageState(1, StageState::ColorArg1, TextureArg::Texture);
  device->SetTextureStageState(1, StageState::AlphaOp, TextureOp::Disable);
  EXPECT_FLOAT_EQ(StateAsFloat(device->GetTextureStageState(0, StageState::BumpEnvMat10)), m10);

  // Stage 1's own coordinates name texel (x, y) at pixel (x, y).
  device->SetRenderState(RenderState::Lighting, false);
  device->SetTransform(TransformType::Projection, PixelOrtho(kWidth, kHeight));
  device->SetRenderState(RenderState::ZEnable, false);
  const std::vector<PosTex2> quad = {
      {0, 0, 0, 0, 0, 0, 0}, {64, 0, 0, 1, 0, 1, 0}, {0, 48, 0, 0, 1, 0, 0.75f}, {64, 48, 0, 1, 1, 1, 0.75f}};
  DrawStrip(kPosTex2, quad);

  const float du = 64.0f / 127, dv = -32.0f / 127;
  const float offsetU = (du * m00 + dv * m10) * 64, offsetV = (du * m01 + dv * m11) * 64;  // in texels
  const Picture picture = BackBuffer();
  for (int y : {0, 10, 30}) {
    for (int x : {0, 5, 20, 40}) {
      const int i = static_cast<int>(std::floor(static_cast<float>(x) + offsetU));
      const int j = static_cast<int>(std::floor(static_cast<float>(y) + offsetV));
      // The alpha of the stages is disabled: it stays the (white) diffuse alpha.
      const Argb want = CoordinateTexel(i, j) | 0xFF000000u;
      EXPECT_EQ(picture.At(x, y), want) << "pixel (" << x << ", " << y << ") should read texel (" << i << ", " << j
                                        << ")";
    }
  }
}

// Stage 1 takes the camera-space position (world × view) through its texture
// matrix, two components, as the glass ball does. With the view moved by 5 in
// x, world positions would give texels 5 to the left; a transposed matrix
// would lose the offsets in row 3.
TEST_F(GpuTest, CameraSpaceTexgenGoesThroughTheTextureMatrix) {
  device->SetRenderState(RenderState::Lighting, false);
  device->SetRenderState(RenderState::ZEnable, false);
  device->SetTransform(TransformType::View, Translation(5, 0, 0));
  device->SetTransform(TransformType::Projection, PixelOrtho(kWidth, kHeight));
  Matrix texture = Scaling(1.0f / 64, 1.0f / 64, 1);
  texture.m[3][0] = 8.0f / 64;  // 8 texels to the right
  texture.m[3][1] = 4.0f / 64;  // 4 texels down
  device->SetTransform(TransformType::Texture1, texture);
  device->SetTexture(1, MakeTexture(64, 64, CoordinateTexels(64, 64)));
  PointClamp(*device, 1);
  device->SetTextureStageState(0, StageState::ColorOp, TextureOp::SelectArg1);
  device->SetTextureStageState(0, StageState::ColorArg1, TextureArg::Diffuse);
  device->SetTextureStageState(1, StageState::ColorOp, TextureOp::SelectArg1);
  device->SetTextureStageState(1, StageState::ColorArg1, TextureArg::Texture);
  device->SetTextureStageState(1, StageState::TexCoordIndex, TexCoordGen::CameraSpacePosition);
  device->SetTextureStageState(1, StageState::TextureTransformFlags, TextureTransform::Count2);
  // In the world the quad spans x from -5 to 59; the view puts it on the screen.
  const std::vector<PosTex2> quad = {
      {-5, 0, 0, 0, 0, 0, 0}, {59, 0, 0, 0, 0, 0, 0}, {-5, 48, 0, 0, 0, 0, 0}, {59, 48, 0, 0, 0, 0, 0}};
  DrawStrip(kPosTex2, quad);
  const Picture picture = BackBuffer();
  for (int y : {0, 17, 40})
    for (int x : {0, 9, 33, 50}) {
      const Argb want = CoordinateTexel(x + 8, y + 4);
      EXPECT_EQ(picture.At(x, y) & 0x00FFFFFF, want & 0x00FFFFFF) << "pixel (" << x << ", " << y << ")";
    }
}

struct Vec {
  float x, y, z;
};
Vec Normalised(Vec v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return {v.x / length, v.y / length, v.z / length};
}
float Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

struct LightCase {
  const char* name;
  bool specularEnable;
};

class Lighting : public GpuTest, public ::testing::WithParamInterface<LightCase> {};

// One directional light on a material whose diffuse colour comes from the
// vertex, checked against the lighting equations:
//   diffuse  = Ca·(Ga + La) + Cd·Ld·(N·L) + Ce, alpha Cd.a
//   specular = Cs·Ls·(N·H)^P with H = normalise(normalise(-P_camera) + L)
// and the specular colour added after the texture stages when enabled. Flat
// shading keeps the first vertex's colours, so one vertex gives the answer.
TEST_P(Lighting, FollowsTheLightingEquations) {
  const bool specularOn = GetParam().specularEnable;
  device->Clear(ClearFlags::Target | ClearFlags::ZBuffer, 0, 1.0f);
  device->SetRenderState(RenderState::ShadeMode, ShadeMode::Flat);
  device->SetRenderState(RenderState::SpecularEnable, specularOn);
  device->SetRenderState(RenderState::Ambient, MakeArgb(0xFF, 0x20, 0x40, 0x60));
  device->SetRenderState(RenderState::CullMode, Cull::None);
  device->SetTransform(TransformType::View, Translation(0, 0, 50));
  device->SetTransform(TransformType::Projection, PixelOrtho(kWidth, kHeight));
  Light light;
  light.type = LightType::Directional;
  light.diffuse = {1, 1, 1, 1};
  light.specular = {1, 1, 1, 0};
  light.ambient = {0.1f, 0.1f, 0.1f, 0};
  light.direction = {0.5f, -1, 1};  // not unit length
  device->SetLight(0, light);
  device->LightEnable(0, true);
  Material material;
  material.diffuse = {0, 0, 0, 1};  // replaced by the vertex colour
  material.ambient = {0.5f, 0.25f, 1, 1};
  material.emissive = {0.1f, 0, 0, 0};
  material.specular = {0.5f, 0.75f, 1, 0};
  material.power = 8;
  device->SetMaterial(material);
  // Stage 0 modulates diffuse with an absent texture: the lit diffuse colour;
  // its alpha from the diffuse alpha.
  device->SetTextureStageState(0, StageState::AlphaArg1, TextureArg::Diffuse);
  const Argb vertexColor = 0xC0806040;
  const std::vector<PosNormalColorTex> triangle = {{10, 12, 0, 0, 0, -1, vertexColor, 0, 0},
                                                   {60, 12, 0, 0, 0, -1, vertexColor, 0, 0},
                                                   {10, 45, 0, 0, 0, -1, vertexColor, 0, 0}};
  device->SetFVF(kPosNormalColorTex);
  ASSERT_TRUE(device->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, Bytes(triangle), sizeof(PosNormalColorTex)));

  const Vec n{0, 0, -1};
  const Vec l = Normalised({-0.5f, 1, -1});       // towards the light (the view has no rotation)
  const Vec toEye = Normalised({-10, -12, -50});  // the first vertex is at (10, 12, 50) in camera space
  const Vec h = Normalised({toEye.x + l.x, toEye.y + l.y, toEye.z + l.z});
  const float nDotL = Dot(n, l), nDotH = Dot(n, h);
  const float cd[4] = {0x80 / 255.0f, 0x60 / 255.0f, 0x40 / 255.0f, 0xC0 / 255.0f};
  const float ga[3] = {0x20 / 255.0f, 0x40 / 255.0f, 0x60 / 255.0f};
  const float ca[3] = {0.5f, 0.25f, 1}, ce[3] = {0.1f, 0, 0}, cs[3] = {0.5f, 0.75f, 1};
  float out[3];
  for (int i = 0; i < 3; ++i) {
    const float diffuse = std::min(1.0f, ca[i] * (ga[i] + 0.1f) + cd[i] * nDotL + ce[i]);
    const float specular = std::min(1.0f, cs[i] * std::pow(nDotH, 8.0f));
    out[i] = specularOn ? std::min(1.0f, diffuse + specular) : diffuse;
  }
  const Argb want = FromFloats(out[0], out[1], out[2], cd[3]);
  const Argb got = BackBuffer().At(20, 20);
  EXPECT_TRUE(Near(got, want, 3)) << Hex(got) << " expected " << Hex(want);
}

INSTANTIATE_TEST_SUITE_P(Gpu, Lighting,
                         ::testing::Values(LightCase{"WithSpecular", true}, LightCase{"WithoutSpecular", false}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tl::gpu::test
