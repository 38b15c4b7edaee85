/*
 * Draws the flame scene: the picture as background with a fire band over its lower part and, when
 * the distortion is on, the finished offscreen frame drawn once more through a drifting bump map.
 * FlameDistortion keeps the distortion's settings, quad, bump texture and effect, and its Advance
 * feeds them to the effect each frame. DS_FlameLight owns it along with the fire effect and fire
 * quad. CreateDeviceResources must run before PlaceQuads, which only writes into buffers that
 * MakeQuad has created.
 */
#include "scenes/flame_light.h"

#include <span>

#include "archive/item.h"
#include "document/doc_res_manager.h"
#include "platform/gpu/effect.h"

namespace tl {

namespace {

constexpr char16_t kStockModule[] = u"shelfpack.dll";
// The distortion's quad before the picture is known.
constexpr float kUnknownWidth = 800, kUnknownHeight = 600;

// Writes the four corners of a strip into `mesh`'s buffer, if it has one.
void FillQuad(DS_SimpleMesh<DX_V::PT>& mesh, const std::array<DX_V::PT, 4>& corners) {
  const std::span<DX_V::PT> vertices = mesh.LockVertices();
  if (vertices.size() < corners.size()) return;
  std::copy(corners.begin(), corners.end(), vertices.begin());
  mesh.UnlockVertices();
}

// Sets up a two-triangle strip over four dynamic vertices, so that PlaceQuads can rewrite its
// corners whenever the picture changes.
void MakeQuad(DS_SimpleMesh<DX_V::PT>& mesh, gpu::Device* device) {
  mesh.primitiveType = gpu::PrimitiveType::TriangleStrip;
  mesh.primitiveCount = 2;
  mesh.CreateVertexBuffer(device, 4, gpu::Usage::Dynamic);
}

}  // namespace

// With these scales the defaults give a speed of 50 × 0.001 = 0.05, a strength of 25 × 0.002 =
// 0.05 and a bump scale of 88 × −0.009 + 1 = 0.208.
FlameDistortion::FlameDistortion()
    : bumpPicture(FileLinkKey{kStockModule, DS_FlameLight::kBumpId}),
      effectFile(FileLinkKey{kStockModule, DS_FlameLight::kDistortionEffectId}) {
  speed.SetScaleAndOffset(0.001f, 0.0f);
  speed.SetValue(50);
  strength.SetScaleAndOffset(0.002f, 0.0f);
  strength.SetValue(25);
  bumpScale.SetScaleAndOffset(-0.009f, 1.0f);
  bumpScale.SetValue(88);
}

// Does nothing until an effect is loaded. The offset drifts along the diagonal (a, −a), and the
// vertical tiling is multiplied by H ÷ W. For a 1920 × 1080 picture at the default bump scale that
// gives (0.208, 0.117).
void FlameDistortion::Advance(float time) {
  if (!effect) return;
  // 1. The clock never goes backwards and counts at most 0.2 s a frame.
  speed.Advance(time);
  // 2.
  const float a = speed.Phase();
  const float s = bumpScale.Derived();
  const float offset[2] = {a, -a};
  const float scale[2] = {s, aspect * s};
  effect->SetFloat("stenght", 0.05f * strength.Derived());
  effect->SetFloatArray("Offset", offset);
  effect->SetFloatArray("bump_scale", scale);
}

// The fire starts from the stock pattern and noise links, and keeps them until a version 2 file
// replaces the whole fire.
DS_FlameLight::DS_FlameLight() : fire(std::make_unique<DS_FireFX>()) {
  fireEnabled.SetValue(1);
  distortionEnabled.SetValue(1);
  fire->pattern.StoreRaw(FileLinkKey{kStockModule, kFirePatternId});
  fire->noise.StoreRaw(FileLinkKey{kStockModule, kNoiseId});
}

DS_FlameLight::~DS_FlameLight() = default;

void DS_FlameLight::ReadItem(DS_IOF_Virtual& stream, std::uint32_t version) {
  // 1. to 3.
  fireEnabled.ReadRaw(stream);
  distortionEnabled.ReadRaw(stream);
  flameOffset.ReadRaw(stream);
  // 4.
  if (version < 2) fire->speed.ReadAndSet(stream);
  // 5. and 6.
  distortion.bumpPicture.ReadRaw(stream);
  distortion.effectFile.ReadRaw(stream);
  // 7.
  distortion.speed.ReadAndSet(stream);
  distortion.strength.ReadAndSet(stream);
  distortion.bumpScale.ReadAndSet(stream);
  // 8.
  if (version < 2) {
    // Version 1's two picture links are read only to move the stream past them.
    DS_ImageFileLink discarded;
    discarded.ReadRaw(stream);
    discarded.ReadRaw(stream);
  } else {
    // The fire item has its own header; the default fire is replaced by a copy of the one read.
    DS_FireFX read;
    read.ReadItem(stream, ReadItemHeader(stream).version);
    fire = std::make_unique<DS_FireFX>(read);
  }
  // 9.
  DS_2D_Light::ReadItem(stream, ReadItemHeader(stream).version);
}

// Always writes the version 2 form, with no separate fire speed and the fire as its own item
// before the DS_2D_Light section.
void DS_FlameLight::Write(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  fireEnabled.Write(stream);
  distortionEnabled.Write(stream);
  flameOffset.Write(stream);
  distortion.bumpPicture.Write(stream);
  distortion.effectFile.Write(stream);
  distortion.speed.Write(stream);
  distortion.strength.Write(stream);
  distortion.bumpScale.Write(stream);
  fire->Write(stream);
  DS_2D_Light::Write(stream);
}

// Without a store the bump texture and effect stay empty, and an empty bump set gives a null
// texture. A missing effect turns distortion enabled to 0, so from then on DistortionOn and
// NeedsSceneTexture report false.
void DS_FlameLight::CreateDeviceResources(ScreenContext& screen) {
  DS_2D_Light::CreateDeviceResources(screen);
  MakeQuad(fireQuad, screen.device);
  MakeQuad(distortion.geometry, screen.device);
  if (screen.store != nullptr) {
    const TextureSet& bump = screen.store->GetTextureSet(distortion.bumpPicture.Value());
    distortion.bumpTexture = bump.textures.empty() ? nullptr : bump.textures.front().texture;
    distortion.effect = screen.store->GetEffect(distortion.effectFile.Value());
  }
  if (!distortion.effect) distortionEnabled.SetValue(0);
  OnPictureChanged();
  fire->LoadEffect(screen, nullptr);
}

// Restores the fixed state the scene draws with: no culling, lighting or depth test, stage 0
// showing its texture alone, linear filtering, and source-alpha blending. The offscreen pair is
// then sized to the back buffer.
void DS_FlameLight::RestoreDeviceResources(ScreenContext& screen) {
  if (screen.device != nullptr) {
    gpu::Device& device = *screen.device;
    device.SetRenderState(gpu::RenderState::CullMode, gpu::Cull::None);
    device.SetRenderState(gpu::RenderState::Lighting, false);
    device.SetTransform(gpu::TransformType::World, MatrixIdentity());
    device.SetTextureStageState(1, gpu::StageState::TexCoordIndex, 1u);
    device.SetTextureStageState(0, gpu::StageState::TexCoordIndex, 0u);
    device.SetTextureStageState(0, gpu::StageState::ColorArg1, gpu::TextureArg::Texture);
    device.SetTextureStageState(0, gpu::StageState::ColorArg2, gpu::TextureArg::Current);
    device.SetTextureStageState(0, gpu::StageState::ColorOp, gpu::TextureOp::SelectArg1);
    device.SetTextureStageState(1, gpu::StageState::ColorArg1, gpu::TextureArg::Texture);
    device.SetTextureStageState(1, gpu::StageState::ColorOp, gpu::TextureOp::Disable);
    for (int sampler = 0; sampler < 4; ++sampler) {
      device.SetSamplerState(sampler, gpu::SamplerState::MinFilter, gpu::TextureFilter::Linear);
      device.SetSamplerState(sampler, gpu::SamplerState::MagFilter, gpu::TextureFilter::Linear);
    }
    device.SetRenderState(gpu::RenderState::AlphaBlendEnable, true);
    device.SetRenderState(gpu::RenderState::SrcBlend, gpu::Blend::SrcAlpha);
    device.SetRenderState(gpu::RenderState::DestBlend, gpu::Blend::InvSrcAlpha);
    device.SetSamplerState(0, gpu::SamplerState::AddressU, gpu::TextureAddress::Clamp);
    device.SetSamplerState(0, gpu::SamplerState::AddressV, gpu::TextureAddress::Clamp);
    device.SetRenderState(gpu::RenderState::ZEnable, false);
  }
  Resize(screen, TargetWidth(), TargetHeight());
  const PictureSize backBuffer = BackBufferSize(screen.device).value_or(PictureSize{});
  targets.CreatePair(screen.device, backBuffer.width, backBuffer.height);
}

// The distortion pass runs only if offscreen drawing was begun; otherwise the frame is already on
// the back buffer. Alpha blending is switched back on after the bars.
void DS_FlameLight::FinishFrame(ScreenContext& screen) {
  if (DistortionOn() && targets.IsBegun()) {
    // 1. and 2. Back to the back buffer laid out for the picture position.
    const TargetPair& pair = EndOffscreen(screen, false);
    // 3. and 4.
    distortion.effect->SetTexture("SceneTex", pair.CurrentTexture());
    distortion.effect->SetTexture("Bumpmap", distortion.bumpTexture);
    distortion.effect->SetTechnique("BumpmapDistortLow2");
    DrawQuadWithEffect(screen, distortion.geometry, *distortion.effect);
  }
  if (screen.device != nullptr) screen.device->SetRenderState(gpu::RenderState::CullMode, gpu::Cull::None);
  screen.view.DrawBars(screen.device);
  if (screen.device != nullptr) screen.device->SetRenderState(gpu::RenderState::AlphaBlendEnable, true);
}

// clearOnly is ignored, so the picture is always drawn in full. The fire is skipped when it is
// switched off or when PrepareBand fails.
void DS_FlameLight::RenderBackground(ScreenContext& screen, bool /*clearOnly*/) {
  DS_2D_Light::RenderBackground(screen, false);
  if (fireEnabled.Value() == 0 || !fire->PrepareBand(screen, fireQuad.worldMatrix)) return;
  DrawQuadWithEffect(screen, fireQuad, *fire->effect);
}

void DS_FlameLight::Advance(ScreenContext& screen, float time) {
  fire->AdvanceEffect(time);
  DS_2D_Light::Advance(screen, time);
  distortion.Advance(time);
}

bool DS_FlameLight::NeedsSceneTexture() const { return DistortionOn(); }

void DS_FlameLight::OnPictureChanged() {
  DS_2D_Light::OnPictureChanged();
  PlaceQuads();
}

// For a height of 600 and a flame offset of 10, the bottom is 1.05 × 600 = 630 and the top 630 −
// 390 = 240. The band always spans 65 % of the height, and the offset only slides it down.
float DS_FlameLight::BandBottom() const {
  return (1.0f + 0.005f * static_cast<float>(flameOffset.Value())) * static_cast<float>(PictureHeight());
}

float DS_FlameLight::BandTop() const { return BandBottom() - 0.65f * static_cast<float>(PictureHeight()); }

void DS_FlameLight::PlaceQuads() {
  const auto width = static_cast<float>(PictureWidth());
  const auto height = static_cast<float>(PictureHeight());
  // Before the picture is known (or for one of no size) the quad keeps a
  // size of its own and the aspect stays 1, never 0 ÷ 0.
  const bool known = width > 0 && height > 0;
  const float w = known ? width : kUnknownWidth;
  const float h = known ? height : kUnknownHeight;
  distortion.aspect = h / w;
  // v is 1 at the bottom (y = h) and 0 at the top, in strip order bottom-left, top-left,
  // bottom-right, top-right.
  FillQuad(distortion.geometry, {{{0, h, 0, 0, 1}, {0, 0, 0, 0, 0}, {w, h, 0, 1, 1}, {w, 0, 0, 1, 0}}});
  const float top = BandTop(), bottom = BandBottom();
  // The fire texture's v runs from 0 at the band's top to 0.95 at its bottom.
  FillQuad(fireQuad,
           {{{0, top, 0, 0, 0}, {width, top, 0, 1, 0}, {0, bottom, 0, 0, 0.95f}, {width, bottom, 0, 1, 0.95f}}});
}

}  // namespace tl
