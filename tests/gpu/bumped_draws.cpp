#include "tests/gpu/bumped_draws.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <vector>

#include "platform/math/matrix.h"
#include "tests/gpu/draw_check_support.h"

namespace tl::gpu::test {

namespace refraction {

void SetStandingStates(Device& device) {
  device.SetRenderState(RenderState::ZEnable, false);
  device.SetRenderState(RenderState::Lighting, false);
  device.SetSamplerState(1, SamplerState::AddressU, TextureAddress::Wrap);
  device.SetSamplerState(1, SamplerState::AddressV, TextureAddress::Wrap);
  for (int sampler : {0, 1}) {
    device.SetSamplerState(sampler, SamplerState::MinFilter, TextureFilter::Linear);
    device.SetSamplerState(sampler, SamplerState::MagFilter, TextureFilter::Linear);
  }
  device.SetSamplerState(0, SamplerState::MipFilter, TextureFilter::Linear);
  device.SetTextureStageState(0, StageState::BumpEnvMat00, kMat00);
  device.SetTextureStageState(0, StageState::BumpEnvMat01, 0.0f);
  device.SetTextureStageState(0, StageState::BumpEnvMat10, 0.0f);
  device.SetTextureStageState(0, StageState::BumpEnvMat11, kMat11);
  device.SetTextureStageState(0, StageState::BumpEnvLScale, 1.0f);
  device.SetTextureStageState(0, StageState::BumpEnvLOffset, 0.0f);
  device.SetTextureStageState(0, StageState::ColorArg1, TextureArg::Texture);
  device.SetTextureStageState(1, StageState::ColorOp, TextureOp::SelectArg1);
  device.SetTextureStageState(1, StageState::ColorArg1, TextureArg::Texture);
  device.SetTextureStageState(1, StageState::ColorArg2, TextureArg::Current);
  device.SetTextureStageState(1, StageState::AlphaOp, TextureOp::Disable);
  device.SetTextureStageState(1, StageState::TexCoordIndex, TexCoordGen::CameraSpacePosition);
  device.SetTextureStageState(1, StageState::TextureTransformFlags, TextureTransform::Count2);

  device.SetTransform(TransformType::World, MatrixTranslation(kBallX, kBallY, 0));
  device.SetTransform(TransformType::View, MatrixLookAtLH({0, 0, -kDepth}, {0, 0, 0}, {0, 1, 0}));
  device.SetTransform(
      TransformType::Projection,
      MatrixPerspectiveFovLH(kQuarterPi, static_cast<float>(GpuTest::kWidth) / GpuTest::kHeight, 1, 3000));
}

namespace {

Matrix BallTextureMatrix(float depthScale, float offsetU, float offsetV) {
  const Matrix p = MatrixPerspectiveFovLH(kQuarterPi, 4.0f / 3.0f, 1, 3000);
  const float q = p.m[2][2] * (kDepth * depthScale) + p.m[2][3];
  Matrix t = p;
  t.m[0][0] = p.m[0][0] / q * 0.5f;
  t.m[1][1] = p.m[1][1] / q * -0.5f;
  t.m[3][0] = offsetU - std::floor(offsetU) + 0.5f;
  t.m[3][1] = offsetV + 0.5f;
  t.m[0][1] = t.m[1][0] = t.m[2][0] = t.m[2][1] = 0;
  return t;
}

void DrawBallQuad(Device& device) {
  const std::vector<PosTex2> ball = {
      {-256, -256, 0, 0, 1, 0, 0}, {-256, 256, 0, 0, 0, 0, 0}, {256, -256, 0, 1, 1, 0, 0}, {256, 256, 0, 1, 0, 0, 0}};
  device.SetFVF(kPosTex2);
  ASSERT_TRUE(device.DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, Bytes(ball), sizeof(PosTex2)));
}

}  // namespace

Matrix RefractionMatrix() { return BallTextureMatrix(1.5645f, 0.1f, -0.05f); }

OnBall Seen(int x, int y) {
  constexpr int kWidth = GpuTest::kWidth, kHeight = GpuTest::kHeight;
  const float sy = 1 / std::tan(kQuarterPi / 2), sx = sy * kHeight / kWidth;
  const float ndcX = 2.0f * static_cast<float>(x) / kWidth - 1, ndcY = 1 - 2.0f * static_cast<float>(y) / kHeight;
  OnBall p{};
  p.xc = ndcX * kDepth / sx;
  p.yc = ndcY * kDepth / sy;
  p.u = (p.xc - kBallX + 256) / 512;
  p.v = (256 - (p.yc - kBallY)) / 512;
  return p;
}

bool Outside(const OnBall& p) { return p.u < -0.04f || p.u > 1.04f || p.v < -0.04f || p.v > 1.04f; }

bool Inside(const OnBall& p, float texels) {
  const float m = texels / 256;
  return p.u > m && p.u < 1 - m && p.v > m && p.v < 1 - m;
}

void DrawRefractedBall(Device& device) {
  std::vector<std::int16_t> bump;  // U, then V, per texel
  for (int row = 0; row < 256; ++row)
    for (int column = 0; column < 256; ++column) {
      bump.push_back(kDu[column < 128 ? 0 : 1]);
      bump.push_back(kDv[row < 128 ? 0 : 1]);
    }
  auto bumpMap = device.CreateTextureFromPixels(256, 256, 1, Format::V16U16, std::as_bytes(std::span(bump)), 1024);
  ASSERT_NE(bumpMap, nullptr);
  device.SetRenderState(RenderState::AlphaBlendEnable, false);
  device.SetTexture(0, bumpMap);
  device.SetTextureStageState(0, StageState::ColorOp, TextureOp::BumpEnvMap);
  device.SetTextureStageState(0, StageState::ColorArg2, TextureArg::Current);
  device.SetTextureStageState(0, StageState::AlphaOp, TextureOp::Disable);
  device.SetTexture(1, MakeArgbTexture(device, 64, 64, RampTexels(4, 0x80, 0xFF)));
  device.SetTransform(TransformType::Texture1, RefractionMatrix());
  DrawBallQuad(device);
}

}  // namespace refraction

namespace lake {

void SetStandingStates(Device& device) {
  device.SetRenderState(RenderState::ZEnable, false);
  device.SetRenderState(RenderState::ZWriteEnable, false);
  device.SetRenderState(RenderState::CullMode, Cull::None);
  device.SetRenderState(RenderState::Lighting, false);
  device.SetRenderState(RenderState::Ambient, 0xFFFFFFFFu);  // unlit: changes nothing
  device.SetRenderState(RenderState::DitherEnable, true);
  device.SetRenderState(RenderState::SpecularEnable, false);
  for (int sampler : {0, 1}) {
    device.SetSamplerState(sampler, SamplerState::MinFilter, TextureFilter::Linear);
    device.SetSamplerState(sampler, SamplerState::MagFilter, TextureFilter::Linear);
    const TextureAddress address = sampler == 0 ? TextureAddress::Clamp : TextureAddress::Mirror;
    device.SetSamplerState(sampler, SamplerState::AddressU, address);
    device.SetSamplerState(sampler, SamplerState::AddressV, address);
  }
  device.SetTextureStageState(0, StageState::TexCoordIndex, 0);
  device.SetTextureStageState(0, StageState::ColorArg1, TextureArg::Texture);
  device.SetTextureStageState(0, StageState::ColorArg2, TextureArg::Diffuse);
  device.SetTextureStageState(0, StageState::ColorOp, TextureOp::Modulate);
  device.SetTextureStageState(1, StageState::TexCoordIndex, 1);
  device.SetTextureStageState(1, StageState::ColorArg1, TextureArg::Texture);
  device.SetTextureStageState(1, StageState::TextureTransformFlags, TextureTransform::Disable);
  device.SetTextureStageState(1, StageState::ColorOp, TextureOp::Disable);
  device.SetRenderState(RenderState::SrcBlend, Blend::SrcAlpha);
  device.SetRenderState(RenderState::DestBlend, Blend::InvSrcAlpha);
  UseScreenView(device, GpuTest::kWidth, GpuTest::kHeight);
  device.SetRenderState(RenderState::AlphaBlendEnable, true);
}

Resources MakeResources(Device& device) {
  Resources lake;
  lake.bumpMap = device.CreateTextureFromPixels(2, 2, 1, Format::V8U8, std::as_bytes(std::span(&kBump[0][0][0], 8)), 4);
  lake.reflection = MakeArgbTexture(device, 64, 64, RampTexels(4, 0x80, 0xFF));
  const PosTex2 topLeft{0, kHorizon, 0, 0.01f, 0.01f, 0, 0.625f}, bottomLeft{0, kBottom, 0, 0.01f, 1, 0, 0.25f},
      bottomRight{kRight, kBottom, 0, 1, 1, 1, 0.25f}, topRight{kRight, kHorizon, 0, 1, 0.01f, 1, 0.625f};
  lake.mesh = MakeVertexBuffer(
      device, std::vector<PosTex2>{topLeft, bottomLeft, bottomRight, topLeft, bottomRight, topRight}, Usage::Static);
  lake.tint = MakeVertexBuffer(device,
                               std::vector<PosColor>{{0, kBottom, 0, kTintNear},
                                                     {0, kHorizon, 0, kTintFar},
                                                     {kRight, kBottom, 0, kTintNear},
                                                     {kRight, kHorizon, 0, kTintFar}},
                               Usage::Static);
  lake.band = MakeVertexBuffer(device,
                               std::vector<PosColor>{{0, kHorizon - 7, 0, kTintNone},
                                                     {0, kHorizon, 0, kTintFar},
                                                     {kRight, kHorizon - 7, 0, kTintNone},
                                                     {kRight, kHorizon, 0, kTintFar}},
                               Usage::Static);
  return lake;
}

BumpMatrix TurnedBumpMatrix(float phase) {
  return {0.04f * std::cos(phase), -0.04f * std::sin(phase), 0.04f * std::sin(phase), 0.04f * std::cos(phase)};
}

void DrawRipples(Device& device, const Resources& lake, float phase) {
  device.Clear(ClearFlags::Target, kPicture, 1.0f);
  device.Clear(ClearFlags::ZBuffer, 0, 1.0f);
  const BumpMatrix m = TurnedBumpMatrix(phase);
  device.SetTexture(0, lake.bumpMap);
  device.SetTextureStageState(0, StageState::BumpEnvMat00, m.m00);
  device.SetTextureStageState(0, StageState::BumpEnvMat01, m.m01);
  device.SetTextureStageState(0, StageState::BumpEnvMat10, m.m10);
  device.SetTextureStageState(0, StageState::BumpEnvMat11, m.m11);
  device.SetTextureStageState(0, StageState::ColorOp, TextureOp::BumpEnvMap);
  device.SetTextureStageState(0, StageState::ColorArg1, TextureArg::Texture);
  device.SetTextureStageState(0, StageState::ColorArg2, TextureArg::Current);
  device.SetTexture(1, lake.reflection);
  device.SetTextureStageState(1, StageState::ColorArg1, TextureArg::Texture);
  device.SetTextureStageState(1, StageState::ColorOp, TextureOp::SelectArg1);
  device.SetTextureStageState(1, StageState::TexCoordIndex, 1);
  device.SetFVF(kPosTex2);
  device.SetStreamSource(lake.mesh, 0, sizeof(PosTex2));
  ASSERT_TRUE(device.DrawPrimitive(PrimitiveType::TriangleList, 0, 2));
}

void DrawTints(Device& device, const Resources& lake) {
  device.SetTexture(1, nullptr);
  device.SetTextureStageState(0, StageState::ColorOp, TextureOp::SelectArg1);
  device.SetTextureStageState(1, StageState::ColorOp, TextureOp::Disable);
  device.SetRenderState(RenderState::AlphaBlendEnable, true);
  device.SetTextureStageState(0, StageState::ColorArg1, TextureArg::Diffuse);
  device.SetTextureStageState(0, StageState::AlphaArg1, TextureArg::Diffuse);
  device.SetFVF(kPosColor);
  device.SetStreamSource(lake.tint, 0, sizeof(PosColor));
  ASSERT_TRUE(device.DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2));
  device.SetStreamSource(lake.band, 0, sizeof(PosColor));
  ASSERT_TRUE(device.DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2));
  device.SetTextureStageState(0, StageState::ColorArg1, TextureArg::Texture);
  device.SetTextureStageState(0, StageState::AlphaArg1, TextureArg::Texture);
}

}  // namespace lake

}  // namespace tl::gpu::test
