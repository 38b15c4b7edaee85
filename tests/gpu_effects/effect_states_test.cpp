// What an effect does to the device around its passes: the states a pass sets
// and End restores, vertex shaders of a pass against the fixed-function vertex
// stage, max blending into a render target, wrong use, and lost devices.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/headless.h"
#include "platform/math/matrix.h"
#include "tests/gpu_effects/effect_test_support.h"

namespace tl::gpu::test {
namespace {

using GpuEffectStates = GpuEffectTest;

constexpr const char* kTwoPasses = R"(tessaloom-effect 1
float alpha 0.5
texture Picture
  sampler PictureSampler
  minfilter linear
  magfilter linear
  mipfilter linear
  addressu mirror
  addressv clamp
  empty white
end
fragment Paint
void main() { fragColor = vec4(texture(PictureSampler, vTex0.xy).rgb, alpha); }
end
technique Over
  pass
    alphablend on
    srcblend srcalpha
    destblend invsrcalpha
    blendop max
    cull none
    zenable off
    zwrite off
    fragment Paint
  end
  pass
    srcblend one
    destblend one
    blendop add
    fragment Paint
  end
end
)";

constexpr std::uint32_t U(auto value) { return static_cast<std::uint32_t>(value); }

// The states kTwoPasses touches, as the device has them.
struct DeviceStates {
  std::array<std::uint32_t, 7> render{};
  std::shared_ptr<Texture> texture0;
  std::array<std::uint32_t, 5> sampler0{};
  bool operator==(const DeviceStates&) const = default;
};

DeviceStates Read(const Device& device) {
  DeviceStates s;
  int i = 0;
  for (RenderState state :
       {RenderState::AlphaBlendEnable, RenderState::SrcBlend, RenderState::DestBlend, RenderState::BlendOp,
        RenderState::CullMode, RenderState::ZEnable, RenderState::ZWriteEnable})
    s.render[static_cast<std::size_t>(i++)] = device.GetRenderState(state);
  s.texture0 = device.GetTexture(0);
  i = 0;
  for (SamplerState state : {SamplerState::AddressU, SamplerState::AddressV, SamplerState::MinFilter,
                             SamplerState::MagFilter, SamplerState::MipFilter})
    s.sampler0[static_cast<std::size_t>(i++)] = device.GetSamplerState(0, state);
  return s;
}

TEST_F(GpuEffectStates, EndRestoresEveryStateThePassesSet) {
  auto effect = Load(kTwoPasses);
  ASSERT_NE(effect, nullptr);
  auto picture = MakeTexture(2, 2, {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF});
  device->SetTexture(0, picture);
  device->SetTexture(1, picture);  // a unit the effect does not use
  device->SetSamplerState(0, SamplerState::AddressV, TextureAddress::Mirror);
  const DeviceStates before = Read(*device);
  ASSERT_EQ(before.render[0], 0u);  // blending off, add, ZEnable on: the defaults

  ASSERT_EQ(effect->Begin(), 2);
  EXPECT_EQ(Read(*device), before) << "Begin alone changes nothing";
  ASSERT_TRUE(effect->BeginPass(0));
  DeviceStates inPass = Read(*device);
  EXPECT_EQ(inPass.render, (std::array<std::uint32_t, 7>{1, U(Blend::SrcAlpha), U(Blend::InvSrcAlpha), U(BlendOp::Max),
                                                         U(Cull::None), 0, 0}));
  EXPECT_NE(inPass.texture0, nullptr);  // the white fallback
  EXPECT_NE(inPass.texture0, picture);
  EXPECT_EQ(inPass.sampler0,
            (std::array<std::uint32_t, 5>{U(TextureAddress::Mirror), U(TextureAddress::Clamp), U(TextureFilter::Linear),
                                          U(TextureFilter::Linear), U(TextureFilter::Linear)}));
  effect->EndPass();
  ASSERT_TRUE(effect->BeginPass(1));
  inPass = Read(*device);
  // The second pass sets its factors; what it does not name stays as the first left it.
  EXPECT_EQ(inPass.render,
            (std::array<std::uint32_t, 7>{1, U(Blend::One), U(Blend::One), U(BlendOp::Add), U(Cull::None), 0, 0}));
  effect->EndPass();
  effect->End();
  EXPECT_EQ(Read(*device), before);
  EXPECT_EQ(device->GetTexture(1), picture);

  // A fixed-function draw after End: blending is off again, so a half
  // transparent quad replaces the target.
  device->Clear(ClearFlags::Target, 0xFF00FF00, 1.0f);
  device->SetTexture(0, nullptr);
  device->SetTextureStageState(0, StageState::AlphaArg1, TextureArg::Diffuse);
  device->SetRenderState(RenderState::ZEnable, false);
  DrawStrip(kRhwColor, RhwRect(0, 0, kWidth, kHeight, 0x80FF0000));
  EXPECT_EQ(BackBuffer().At(30, 30), 0x80FF0000u);
  EXPECT_TRUE(misuses.empty());
}

TEST_F(GpuEffectStates, PassStatesTakeEffectInTheDraw) {
  auto effect = Load(kTwoPasses);
  ASSERT_NE(effect, nullptr);
  effect->SetTexture("Picture", MakeTexture(1, 1, {0xFF406080}));
  effect->SetFloat("alpha", 0.25f);
  device->Clear(ClearFlags::Target, 0xFF802010, 1.0f);
  // Pass 0: max(src, dst) per channel; pass 1: src + dst.
  DrawPasses(*effect, [&] { DrawRhwQuad(0, 0, kWidth, kHeight); });
  const int r = std::max(0x40, 0x80) + 0x40, g = std::max(0x60, 0x20) + 0x60, b = std::max(0x80, 0x10) + 0x80;
  const int a = std::max(64, 255) + 64;
  const auto clamp = [](int v) { return static_cast<std::uint32_t>(std::min(v, 255)); };
  EXPECT_PRED3(Near, BackBuffer().At(20, 20), MakeArgb(clamp(a), clamp(r), clamp(g), clamp(b)), 1);
}

constexpr const char* kVertexStages = R"(tessaloom-effect 1
float4x4 WorldViewProj
vertex Move
void main() {
  gl_Position = WorldViewProj * vec4(aPosition.xyz, 1.0);
  vTex0 = vec4(aTex0, 0.0, 1.0);
}
end
fragment Coordinates
void main() { fragColor = vec4(vTex0.xy, 0.0, 1.0); }
end
technique Own
  pass
    vertex Move
    fragment Coordinates
  end
end
technique Fixed
  pass
    fragment Coordinates
  end
end
)";

// A 16 × 16 quad whose top-left pixel is (x0, y0) shows its coordinates:
// pixel (x0 + i, y0 + j) reads (i / 16, j / 16).
void ExpectCoordinateQuad(const Picture& picture, int x0, int y0, Argb background) {
  for (int j : {0, 7, 15})
    for (int i : {0, 9, 15})
      EXPECT_PRED3(Near, picture.At(x0 + i, y0 + j),
                   FromFloats(static_cast<float>(i) / 16, static_cast<float>(j) / 16, 0, 1), 1)
          << "pixel " << x0 + i << ", " << y0 + j;
  for (auto [x, y] : {std::pair{x0 - 1, y0}, {x0 + 16, y0}, {x0, y0 - 1}, {x0, y0 + 16}})
    EXPECT_EQ(picture.At(x, y), background) << "outside the quad: " << x << ", " << y;
}

TEST_F(GpuEffectStates, APassVertexShaderUsesItsMatrixAndTheFixedStageTheDevicesTransforms) {
  auto effect = Load(kVertexStages);
  ASSERT_NE(effect, nullptr);
  device->SetRenderState(RenderState::Lighting, false);
  device->SetRenderState(RenderState::ZEnable, false);
  device->Clear(ClearFlags::Target, 0xFF000080, 1.0f);
  const Matrix ortho = PixelOrtho(kWidth, kHeight);
  device->SetTransform(TransformType::Projection, ortho);

  // Fixed: the device's world moves the quad to (8, 4).
  device->SetTransform(TransformType::World, Translation(8, 4, 0));
  ASSERT_TRUE(effect->SetTechnique("Fixed"));
  DrawPasses(*effect, [&] { DrawWorldQuad(0, 0, 16, 16); });

  // Own: only its WorldViewProj counts; the device's world is the identity.
  device->SetTransform(TransformType::World, Identity());
  effect->SetMatrix("WorldViewProj", MatrixMultiply(Translation(40, 24, 0), ortho));
  ASSERT_TRUE(effect->SetTechnique("Own"));
  DrawPasses(*effect, [&] { DrawWorldQuad(0, 0, 16, 16); });

  const Picture picture = BackBuffer();
  ExpectCoordinateQuad(picture, 8, 4, 0xFF000080);
  ExpectCoordinateQuad(picture, 40, 24, 0xFF000080);
  EXPECT_EQ(picture.At(0, 0), 0xFF000080u);
}

TEST_F(GpuEffectStates, PreTransformedVerticesThroughTheFixedStage) {
  auto effect = Load(kVertexStages);
  ASSERT_NE(effect, nullptr);
  device->Clear(ClearFlags::Target, 0xFF000080, 1.0f);
  ASSERT_TRUE(effect->SetTechnique("Fixed"));
  DrawPasses(*effect, [&] { DrawRhwQuad(20, 10, 36, 26); });
  ExpectCoordinateQuad(BackBuffer(), 20, 10, 0xFF000080);
}

// Sprites (position, colour, coordinates) as the glow layers draw them.
struct PosColorTex {
  float x, y, z;
  Argb color;
  float u, v;
};
constexpr FvfFlags kPosColorTex = Fvf::Xyz | Fvf::Diffuse | Fvf::Tex1;

TEST_F(GpuEffectStates, MaxBlendingIntoA512Target) {
  auto effect = Load(R"(tessaloom-effect 1
float4 BlendColor
fragment Paint
void main() { fragColor = BlendColor * vDiffuse; }
end
technique Blend_Max
  pass
    alphablend on
    srcblend one
    destblend one
    blendop max
    fragment Paint
  end
end
)");
  ASSERT_NE(effect, nullptr);
  auto target = device->CreateTexture(512, 512, 1, Usage::RenderTarget, Format::A8R8G8B8);
  ASSERT_NE(target, nullptr);
  ASSERT_TRUE(device->SetRenderTarget(0, target->GetSurfaceLevel(0)));
  ASSERT_TRUE(device->SetDepthStencilSurface(nullptr));
  EXPECT_EQ(device->GetViewport().width, 512);
  device->Clear(ClearFlags::Target, 0x8020C040, 1.0f);
  device->SetRenderState(RenderState::Lighting, false);
  device->SetRenderState(RenderState::CullMode, Cull::None);
  UsePixelTransforms(512, 512);

  const float color[4] = {0.5f, 0.25f, 0.125f, 0.25f};
  effect->SetFloatArray("BlendColor", color);
  // The left half; the vertex colour halves nothing (white).
  const std::vector<PosColorTex> sprite = {{0, 0, 0, 0xFFFFFFFF, 0, 0},
                                           {256, 0, 0, 0xFFFFFFFF, 1, 0},
                                           {0, 512, 0, 0xFFFFFFFF, 0, 1},
                                           {256, 512, 0, 0xFFFFFFFF, 1, 1}};
  ASSERT_TRUE(effect->SetTechnique("Blend_Max"));
  DrawPasses(*effect, [&] { DrawStrip(kPosColorTex, sprite); });

  shown = ReadPicture(*target->GetSurfaceLevel(0));
  // max(source, destination) per channel; the factors do not count.
  // Source (alpha 64, red 128, green 64, blue 32) against 0x8020C040.
  const Argb blended = MakeArgb(0x80, 0x80, 0xC0, 0x40);
  for (auto [x, y] : {std::pair{0, 0}, {255, 0}, {0, 511}, {255, 511}, {128, 300}})
    EXPECT_PRED3(Near, shown.At(x, y), blended, 1) << x << ", " << y;
  for (auto [x, y] : {std::pair{256, 0}, {511, 511}, {400, 100}})
    EXPECT_EQ(shown.At(x, y), 0x8020C040u) << x << ", " << y;
  EXPECT_TRUE(misuses.empty());
}

TEST_F(GpuEffectStates, WrongUseIsReportedAndChangesNothing) {
  auto effect = Load(kTwoPasses);
  ASSERT_NE(effect, nullptr);
  const DeviceStates before = Read(*device);
  EXPECT_FALSE(effect->BeginPass(0));
  effect->EndPass();
  effect->End();
  EXPECT_EQ(misuses.size(), 3u);
  EXPECT_EQ(Read(*device), before);

  misuses.clear();
  ASSERT_EQ(effect->Begin(), 2);
  EXPECT_EQ(effect->Begin(), 0);
  EXPECT_FALSE(effect->BeginPass(2));
  EXPECT_FALSE(effect->BeginPass(-1));
  EXPECT_EQ(misuses.size(), 3u);
  ASSERT_TRUE(effect->BeginPass(0));
  EXPECT_FALSE(effect->BeginPass(1)) << "pass 0 has not ended";
  EXPECT_EQ(misuses.size(), 4u);
  for (const std::string& message : misuses) EXPECT_NE(message.find("Effect::"), std::string::npos) << message;
  effect->End();  // ends the open pass too
  EXPECT_EQ(misuses.size(), 4u);
  EXPECT_EQ(Read(*device), before);
  EXPECT_EQ(effect->Begin(), 2) << "End closed the technique";
  effect->End();
}

TEST_F(GpuEffectStates, ATextureOfAnotherDeviceIsRefused) {
  auto other = CreateHeadlessDevice(8, 8);
  ASSERT_TRUE(other) << other.error();
  const Argb red = 0xFFFF0000;
  auto foreign = (*other)->CreateTextureFromPixels(1, 1, 1, Format::A8R8G8B8, std::as_bytes(std::span(&red, 1)), 4);
  ASSERT_NE(foreign, nullptr);

  auto effect = Load(kTwoPasses);
  ASSERT_NE(effect, nullptr);
  effect->SetTexture("Picture", foreign);
  ASSERT_EQ(misuses.size(), 1u);
  EXPECT_NE(misuses[0].find("another device"), std::string::npos) << misuses[0];
  // The parameter stays empty: the pass reads the white fallback.
  effect->SetFloat("alpha", 1.0f);
  ASSERT_TRUE(effect->SetTechnique("Over"));
  device->Clear(ClearFlags::Target, 0xFF000000, 1.0f);
  ASSERT_EQ(effect->Begin(), 2);
  ASSERT_TRUE(effect->BeginPass(0));
  DrawRhwQuad(0, 0, kWidth, kHeight);
  effect->EndPass();
  effect->End();
  EXPECT_EQ(BackBuffer().At(10, 10), 0xFFFFFFFFu);
}

TEST_F(GpuEffectStates, LostAndResetDevice) {
  auto effect = Load(kTwoPasses);
  ASSERT_NE(effect, nullptr);
  effect->SetTexture("Picture", MakeTexture(1, 1, {0xFF204060}));
  effect->SetFloat("alpha", 1.0f);
  const DeviceStates before = Read(*device);
  ASSERT_EQ(effect->Begin(), 2);
  ASSERT_TRUE(effect->BeginPass(0));
  DrawRhwQuad(0, 0, kWidth, kHeight);  // builds the pass for pre-transformed quads
  effect->OnLostDevice();              // ends the Begin in progress
  EXPECT_EQ(Read(*device), before);
  EXPECT_EQ(effect->Begin(), 0);
  EXPECT_TRUE(misuses.empty());

  device->SimulateCooperativeLevel(CooperativeLevel::NotReset);
  PresentParameters parameters;
  parameters.width = kWidth;
  parameters.height = kHeight;
  ASSERT_TRUE(device->Reset(parameters));
  effect->OnResetDevice();
  ASSERT_TRUE(device->BeginScene());
  device->Clear(ClearFlags::Target, 0xFF000000, 1.0f);
  // Programs, parameters and textures came through: pass 0 writes max(picture, black),
  // pass 1 adds the picture again.
  const std::uint32_t compiled = device->CurrentFrameStats().programsCompiled;
  DrawPasses(*effect, [&] { DrawRhwQuad(0, 0, kWidth, kHeight); });
  EXPECT_PRED3(Near, BackBuffer().At(10, 10), 0xFF4080C0u, 1);
  EXPECT_EQ(device->CurrentFrameStats().programsCompiled, compiled);
}

TEST_F(GpuEffectStates, AnEffectReleasedInsideAPassHandsTheDeviceBack) {
  auto effect = Load(kTwoPasses);
  ASSERT_NE(effect, nullptr);
  const DeviceStates before = Read(*device);
  ASSERT_EQ(effect->Begin(), 2);
  ASSERT_TRUE(effect->BeginPass(1));
  effect.reset();
  EXPECT_EQ(Read(*device), before);
  // The fixed-function programs draw again.
  device->SetRenderState(RenderState::ZEnable, false);
  device->Clear(ClearFlags::Target, 0xFF000000, 1.0f);
  DrawStrip(kRhwColor, RhwRect(0, 0, kWidth, kHeight, 0xFF336699));
  EXPECT_EQ(BackBuffer().At(3, 3), 0xFF336699u);
}

}  // namespace
}  // namespace tl::gpu::test
