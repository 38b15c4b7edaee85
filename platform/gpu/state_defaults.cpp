#include "platform/gpu/state_defaults.h"

#include <bit>

namespace tl::gpu {
namespace {

constexpr std::uint32_t U(auto value) { return static_cast<std::uint32_t>(value); }

struct RenderDefault {
  RenderState state;
  std::uint32_t value;
};

// Every render state with its starting value. ZEnable is filled in by DefaultStates.
constexpr RenderDefault kRenderDefaults[] = {
    {RenderState::ZEnable, 0},
    {RenderState::ZWriteEnable, 1},
    {RenderState::ZFunc, U(Compare::LessEqual)},
    {RenderState::Lighting, 1},
    {RenderState::Ambient, 0},
    {RenderState::SpecularEnable, 0},
    {RenderState::ShadeMode, U(ShadeMode::Gouraud)},
    {RenderState::CullMode, U(Cull::CounterClockwise)},
    {RenderState::AlphaBlendEnable, 0},
    {RenderState::SrcBlend, U(Blend::One)},
    {RenderState::DestBlend, U(Blend::Zero)},
    {RenderState::BlendOp, U(BlendOp::Add)},
    {RenderState::BlendFactor, 0xFFFFFFFF},
    {RenderState::TextureFactor, 0xFFFFFFFF},
    {RenderState::DitherEnable, 0},
    {RenderState::AlphaTestEnable, 0},
    {RenderState::AlphaRef, 0},
    {RenderState::AlphaFunc, U(Compare::Always)},
    {RenderState::ColorWriteEnable, 0xF},
    {RenderState::ColorVertex, 1},
    {RenderState::DiffuseMaterialSource, U(MaterialSource::Color1)},
    {RenderState::SpecularMaterialSource, U(MaterialSource::Color2)},
    {RenderState::AmbientMaterialSource, U(MaterialSource::Material)},
    {RenderState::EmissiveMaterialSource, U(MaterialSource::Material)},
    {RenderState::LocalViewer, 1},
    {RenderState::NormalizeNormals, 0},
};

constexpr bool EachRenderStateOnce() {
  for (std::size_t state = 0; state < kRenderStateCount; ++state) {
    int seen = 0;
    for (const RenderDefault& d : kRenderDefaults) seen += static_cast<std::size_t>(d.state) == state ? 1 : 0;
    if (seen != 1) return false;
  }
  return true;
}
static_assert(std::size(kRenderDefaults) == kRenderStateCount && EachRenderStateOnce(),
              "every render state needs exactly one default");

// Stage states; stage 0 differs in its two operations only.
constexpr std::uint32_t kStageDefaults[kStageStateCount] = {
    /* ColorOp */ U(TextureOp::Disable),
    /* ColorArg1 */ TextureArg::Texture,
    /* ColorArg2 */ TextureArg::Current,
    /* AlphaOp */ U(TextureOp::Disable),
    /* AlphaArg1 */ TextureArg::Texture,
    /* AlphaArg2 */ TextureArg::Current,
    /* BumpEnvMat00..11 */ 0,
    0,
    0,
    0,
    /* BumpEnvLScale, LOffset */ 0,
    0,
    /* TexCoordIndex: the stage's own number, set below */ 0,
    /* TextureTransformFlags */ TextureTransform::Disable,
};
constexpr TextureOp kStage0ColorOp = TextureOp::Modulate;
constexpr TextureOp kStage0AlphaOp = TextureOp::SelectArg1;

constexpr std::uint32_t kSamplerDefaults[kSamplerStateCount] = {
    /* AddressU */ U(TextureAddress::Wrap),
    /* AddressV */ U(TextureAddress::Wrap),
    /* BorderColor */ 0,
    /* MagFilter */ U(TextureFilter::Point),
    /* MinFilter */ U(TextureFilter::Point),
    /* MipFilter */ U(TextureFilter::None),
};

Matrix Identity() {
  Matrix m;
  for (int i = 0; i < 4; ++i) m.m[i][i] = 1;
  return m;
}

}  // namespace

StateTables DefaultStates(bool hasDepthBuffer) {
  StateTables t;
  for (const RenderDefault& d : kRenderDefaults) t.render[static_cast<std::size_t>(d.state)] = d.value;
  t.render[static_cast<std::size_t>(RenderState::ZEnable)] = hasDepthBuffer ? 1 : 0;

  for (std::size_t stage = 0; stage < t.stage.size(); ++stage) {
    for (std::size_t s = 0; s < kStageStateCount; ++s) t.stage[stage][s] = kStageDefaults[s];
    t.stage[stage][static_cast<std::size_t>(StageState::TexCoordIndex)] = static_cast<std::uint32_t>(stage);
  }
  t.stage[0][static_cast<std::size_t>(StageState::ColorOp)] = U(kStage0ColorOp);
  t.stage[0][static_cast<std::size_t>(StageState::AlphaOp)] = U(kStage0AlphaOp);

  for (auto& sampler : t.sampler)
    for (std::size_t s = 0; s < kSamplerStateCount; ++s) sampler[s] = kSamplerDefaults[s];

  for (Matrix& m : t.transform) m = Identity();
  t.material = Material{};
  t.lights.fill(Light{});  // a light enabled before it is set is white, directional, along +z
  t.lightEnabled.fill(false);
  return t;
}

}  // namespace tl::gpu
