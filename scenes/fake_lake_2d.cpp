/*
 * Draws a picture above a lake that mirrors it. The base scene draws the picture under the camera;
 * FakeLake2D then covers the part below the horizon with a bump-mapped mirrored copy of the
 * picture, a tint that thins toward the horizon, and a band above the horizon that fades out.
 * ShapeLake turns the picture's size, the horizon split and a LakeLook into the three meshes, and
 * LakeBumpMatrix turns the lake's clock into a rotating bump matrix. CreateDeviceResources
 * snapshots the look and reflection size, then through OnPictureChanged builds the reflection
 * texture and fills the geometry. Each frame, Advance updates the bump matrix and RenderBackground
 * draws picture, ripples and tints in that order.
 */
#include "scenes/fake_lake_2d.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <vector>

#include "archive/item.h"
#include "document/doc_res_manager.h"
#include "platform/image/resample.h"

namespace tl {

namespace {

constexpr std::uint32_t kDefaultSpeed = 50;  // speed 1.0
constexpr float kSpeedScale = 0.02f;
constexpr std::uint32_t kDefaultTiling = 100;
constexpr float kTilingScale = 0.01f;
constexpr std::uint32_t kDefaultHorizon = 25;  // s = 0.375
// A larger setting lowers the split, so the lake takes less of the picture: 25 gives 0.5 − 25 ×
// 0.005 = 0.375.
constexpr float kHorizonScale = -0.005f, kHorizonOffset = 0.5f;
constexpr std::uint32_t kDefaultWaveStrength = 100;
constexpr float kWaveStrengthScale = 0.01f;
constexpr std::uint32_t kDefaultTintStrength = 31;
constexpr float kTintStrengthScale = 0.008f;
constexpr std::uint32_t kDefaultTintFalloff = 58;
constexpr float kTintFalloffScale = 0.01f;
constexpr std::uint32_t kDefaultNormalAmplitude = 25;
constexpr std::uint32_t kDefaultBandHeight = 7;
// The reflection edge is a base size shifted left by this setting (see ReflectionEdge), so each
// step doubles it.
constexpr std::int32_t kDefaultReflectionSize = 1;       // 256 pixels square
constexpr std::uint32_t kDefaultTintColor = 0x00408000;  // red 0, green 128, blue 64
// The bump pair's near coordinate.
constexpr float kBumpNear = 0.01f;
// How far the bump map moves the reflection's lookup, in texture units a unit of bump.
constexpr float kBumpReach = 0.04f;

// The tint's 0x00RRGGBB from the setting (red in its lowest byte) with an
// opacity's byte trunc(255 × opacity) on top.
gpu::Argb TintOf(std::uint32_t setting, float opacity) {
  // The setting keeps red in its low byte, the reverse of Argb, so the bytes are swapped here; the
  // default 0x00408000 gives red 0x00, green 0x80, blue 0x40.
  const std::uint32_t red = setting & 0xFF, green = (setting >> 8) & 0xFF, blue = (setting >> 16) & 0xFF;
  const auto alpha = static_cast<std::uint32_t>(std::clamp(255.0f * opacity, 0.0f, 255.0f));
  // For example, opacity 0.5 gives alpha 127 (255 × 0.5 = 127.5, truncated), on top of 0x00RRGGBB.
  return alpha << 24 | red << 16 | green << 8 | blue;
}

// The bump stage needs signed per-texel offsets (du, dv), so only these two formats are accepted;
// the format of level 0 decides.
bool IsSignedTwoChannel(const gpu::Texture& texture) {
  const gpu::Format format = texture.LevelDesc(0).format;
  return format == gpu::Format::V8U8 || format == gpu::Format::V16U16;
}

template <class V, std::size_t N>
void Fill(DS_SimpleMesh<V>& mesh, const std::array<V, N>& vertices) {
  const std::span<V> locked = mesh.LockVertices();
  // The copy needs room for all N vertices, so a shorter lock is treated like a failed one.
  if (locked.size() < N) return;  // a lock that fails leaves the geometry as it was
  std::copy(vertices.begin(), vertices.end(), locked.begin());
  mesh.UnlockVertices();
}

}  // namespace

// Lays the lake out in picture pixels. With height 600 and split 0.375, the horizon is at 375 and
// the lake covers 225 rows, reading v from 0.625 down to 0.25, which is 225 rows of the picture
// upside down: a one-to-one mirror.
LakeShape ShapeLake(float width, float height, float split, const LakeLook& look) {
  LakeShape shape;
  const float top = (1.0f - split) * height;
  const float vHorizon = 1.0f - split, vBottom = 1.0f - 2.0f * split;
  const float t = look.tiling;
  // 2. The mirrored picture: the row just above the horizon touches it.
  const DX_V::PTT topLeft{0, top, 0, kBumpNear, kBumpNear, 0, vHorizon};
  // The bump coordinates run from kBumpNear to the tiling, so a tiling of 2 repeats the bump
  // picture twice across and down.
  const DX_V::PTT bottomLeft{0, height, 0, kBumpNear, t, 0, vBottom};
  const DX_V::PTT bottomRight{width, height, 0, t, t, 1, vBottom};
  const DX_V::PTT topRight{width, top, 0, t, kBumpNear, 1, vHorizon};
  shape.mesh = {topLeft, bottomLeft, bottomRight, topLeft, bottomRight, topRight};
  // 3.
  shape.tint = {DX_V::PC{0, height, 0, look.tintNear}, DX_V::PC{0, top, 0, look.tintHorizon},
                DX_V::PC{width, height, 0, look.tintNear}, DX_V::PC{width, top, 0, look.tintHorizon}};
  // 4. h is the band height in exact arithmetic; rounded, not truncated, so
  // that a float a hair below it does not lose a row.
  const float lakeHeight = height - top;
  // Because the lake's height is split × height, this reduces to the bandHeight setting itself; 7
  // stays 7.
  const float h = std::round(static_cast<float>(look.bandHeight) * (lakeHeight / height) / split);
  // The band runs from alpha 0 at h rows above the horizon to the horizon tint, so it blends the
  // lake's top edge into the picture.
  shape.band = {DX_V::PC{0, top - h, 0, look.tintClear}, DX_V::PC{0, top, 0, look.tintHorizon},
                DX_V::PC{width, top - h, 0, look.tintClear}, DX_V::PC{width, top, 0, look.tintHorizon}};
  shape.horizon = top;
  shape.bandHeight = h;
  return shape;
}

std::array<float, 4> LakeBumpMatrix(float phase) {
  // Each product rounded to a float: 4.5 radians a unit of phase.
  const float half = phase * 0.5f;
  // Phase 0 gives {0.04, 0, 0, 0.04}; as the phase grows, the offsets rotate at 4.5 radians a
  // unit, so the ripples swirl instead of sliding.
  const float angle = half * 9.0f;
  const float c = std::cos(angle), s = std::sin(angle);
  return {kBumpReach * c, -kBumpReach * s, kBumpReach * s, kBumpReach * c};
}

FakeLake2D::FakeLake2D() : bumpId(NewGuid()) {
  speed.SetScaleAndOffset(kSpeedScale, 0.0f);
  speed.SetValue(kDefaultSpeed);
  tiling.SetScaleAndOffset(kTilingScale, 0.0f);
  tiling.SetValue(kDefaultTiling);
  horizon.SetScaleAndOffset(kHorizonScale, kHorizonOffset);
  horizon.SetValue(kDefaultHorizon);
  waveStrength.SetScaleAndOffset(kWaveStrengthScale, 0.0f);
  waveStrength.SetValue(kDefaultWaveStrength);
  tintStrength.SetScaleAndOffset(kTintStrengthScale, 0.0f);
  tintStrength.SetValue(kDefaultTintStrength);
  tintFalloff.SetScaleAndOffset(kTintFalloffScale, 0.0f);
  tintFalloff.SetValue(kDefaultTintFalloff);
  normalAmplitude.SetValue(kDefaultNormalAmplitude);
  bandHeight.SetValue(kDefaultBandHeight);
  reflectionSize.SetValue(kDefaultReflectionSize);
  tintColor.SetValue(kDefaultTintColor);
  // The look is taken from the settings now and again in CreateDeviceResources; later setting
  // changes reach the tints only then.
  look = LookFromSettings();
}

FakeLake2D::~FakeLake2D() = default;

void FakeLake2D::ReadItem(DS_IOF_Virtual& stream, std::uint32_t version) {
  // 1.
  if (version > 1) {
    tiling.ReadAndSet(stream);
    speed.ReadAndSet(stream);
    horizon.ReadAndSet(stream);
    waveStrength.ReadAndSet(stream);
    tintStrength.ReadAndSet(stream);
    tintFalloff.ReadAndSet(stream);
    normalAmplitude.ReadRaw(stream);
    bandHeight.ReadRaw(stream);
    reflectionSize.ReadRaw(stream);
    tintColor.ReadRaw(stream);
  }
  // 2.
  bumpId = ReadGuid(stream);
  // The bump picture's id, name and flag come in every version, before the base scene's own item.
  stream.ReadString(bumpName);
  stream.ReadBool(bumpFlag);
  // 3.
  DS_2D_Light::ReadItem(stream, ReadItemHeader(stream).version);
}

void FakeLake2D::Write(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  tiling.Write(stream);
  speed.Write(stream);
  horizon.Write(stream);
  waveStrength.Write(stream);
  tintStrength.Write(stream);
  tintFalloff.Write(stream);
  normalAmplitude.Write(stream);
  bandHeight.Write(stream);
  reflectionSize.Write(stream);
  tintColor.Write(stream);
  WriteGuid(stream, bumpId);
  stream.WriteString(bumpName);
  stream.WriteBool(bumpFlag);
  // The base scene's item goes last, matching ReadItem.
  DS_2D_Light::Write(stream);
}

float FakeLake2D::Split() const {
  // Horizon values above kLowestHorizon are held at it, which bounds how small the split can get.
  if (horizon.Value() <= kLowestHorizon) return horizon.Derived();
  return ScaledFloat(kLowestHorizon, horizon.Scale(), horizon.Offset());
}

float FakeLake2D::NearTintOpacity() const {
  // Tint values above kStrongestTint are held at it; the opacity is derived as for Split.
  if (tintStrength.Value() <= kStrongestTint) return tintStrength.Derived();
  return ScaledFloat(kStrongestTint, tintStrength.Scale(), tintStrength.Offset());
}

float FakeLake2D::HorizonTintOpacity() const {
  // A falloff above 1 would make the opacity negative: the tint ends before the horizon.
  return std::max(0.0f, NearTintOpacity() * (1.0f - tintFalloff.Derived()));
}

std::uint32_t FakeLake2D::ReflectionEdge() const {
  // Out-of-range settings are clamped to 0 … kLargestReflection before shifting, so the shift can
  // never overrun.
  return kReflectionBase << std::clamp(reflectionSize.Value(), 0, kLargestReflection);
}

LakeLook FakeLake2D::LookFromSettings() const {
  const std::uint32_t colour = tintColor.Value();
  return {tiling.Derived(), bandHeight.Value(), TintOf(colour, NearTintOpacity()), TintOf(colour, HorizonTintOpacity()),
          TintOf(colour, 0.0f)};
}

// The base goes first: it prepares the picture quad and the screen that OnPictureChanged needs.
// The buffers must exist before PlaceLake fills them.
void FakeLake2D::CreateDeviceResources(ScreenContext& screen) {
  // 1.
  DS_2D_Light::CreateDeviceResources(screen);
  // 2. The tints, the bump coordinates and the reflection's size are the
  // settings' of now, until the lake is prepared again.
  lakeMesh.primitiveType = gpu::PrimitiveType::TriangleList;
  lakeMesh.primitiveCount = 2;
  lakeMesh.CreateVertexBuffer(screen.device, static_cast<std::uint32_t>(shape.mesh.size()));
  for (DS_SimpleMesh<DX_V::PC>* quad : {&tintQuad, &bandQuad}) {
    quad->primitiveType = gpu::PrimitiveType::TriangleStrip;
    quad->primitiveCount = 2;
    quad->CreateVertexBuffer(screen.device, static_cast<std::uint32_t>(shape.tint.size()));
  }
  look = LookFromSettings();
  // This size is what MakeReflection uses, so a later setting change leaves an already-made
  // reflection alone.
  preparedReflectionEdge = ReflectionEdge();
  // 3. to 5. Picture, layout, reflection and geometry.
  OnPictureChanged();
  // 6.
  bumpTexture.reset();
  // With no store, or when the id finds nothing, the lake draws with a zero bump matrix (see
  // DrawRipples).
  if (screen.store != nullptr) {
    std::shared_ptr<gpu::Texture> stored = screen.store->GetGuidTexture(bumpId).texture;
    if (stored && !IsSignedTwoChannel(*stored)) {
      std::fprintf(stderr,
                   "FakeLake2D: the bump picture %s is not a two-channel signed picture (V8U8 or V16U16); the lake "
                   "has no ripples\n",
                   ToUtf8(GuidToString(bumpId)).c_str());
      stored.reset();
    }
    bumpTexture = std::move(stored);
  }
}

void FakeLake2D::RestoreDeviceResources(ScreenContext& screen) {
  DS_2D_Light::RestoreDeviceResources(screen);
  if (screen.device == nullptr) return;
  gpu::Device& device = *screen.device;
  device.SetRenderState(gpu::RenderState::ZEnable, false);
  device.SetRenderState(gpu::RenderState::ZWriteEnable, false);
  device.SetRenderState(gpu::RenderState::CullMode, gpu::Cull::None);
  device.SetTransform(gpu::TransformType::World, MatrixIdentity());
  device.SetRenderState(gpu::RenderState::Lighting, false);
  device.SetRenderState(gpu::RenderState::Ambient, 0xFFFFFFFFu);
  device.SetRenderState(gpu::RenderState::DitherEnable, true);
  device.SetRenderState(gpu::RenderState::SpecularEnable, false);
  for (int sampler : {0, 1}) {
    device.SetSamplerState(sampler, gpu::SamplerState::MinFilter, gpu::TextureFilter::Linear);
    device.SetSamplerState(sampler, gpu::SamplerState::MagFilter, gpu::TextureFilter::Linear);
    // Sampler 0 reads the bump picture, clamped; sampler 1 reads the reflection, mirrored, so
    // offsets beyond its edge fold back instead of wrapping.
    const gpu::TextureAddress address = sampler == 0 ? gpu::TextureAddress::Clamp : gpu::TextureAddress::Mirror;
    device.SetSamplerState(sampler, gpu::SamplerState::AddressU, address);
    device.SetSamplerState(sampler, gpu::SamplerState::AddressV, address);
  }
  device.SetTextureStageState(0, gpu::StageState::TexCoordIndex, 0u);
  device.SetTextureStageState(0, gpu::StageState::ColorArg1, gpu::TextureArg::Texture);
  device.SetTextureStageState(0, gpu::StageState::ColorArg2, gpu::TextureArg::Diffuse);
  device.SetTextureStageState(0, gpu::StageState::ColorOp, gpu::TextureOp::Modulate);
  // The bump matrix here is whatever Advance last computed; DrawRipples sets it again every frame.
  device.SetTexture(0, bumpTexture);
  device.SetTextureStageState(0, gpu::StageState::BumpEnvMat00, bumpMatrix[0]);
  device.SetTextureStageState(0, gpu::StageState::BumpEnvMat01, bumpMatrix[1]);
  device.SetTextureStageState(0, gpu::StageState::BumpEnvMat10, bumpMatrix[2]);
  device.SetTextureStageState(0, gpu::StageState::BumpEnvMat11, bumpMatrix[3]);
  device.SetTextureStageState(1, gpu::StageState::TexCoordIndex, 1u);
  device.SetTextureStageState(1, gpu::StageState::ColorArg1, gpu::TextureArg::Texture);
  device.SetTexture(1, reflectionTexture);
  device.SetTextureStageState(1, gpu::StageState::TextureTransformFlags, gpu::TextureTransform::Disable);
  device.SetTextureStageState(1, gpu::StageState::ColorOp, gpu::TextureOp::Disable);
  // SrcAlpha over InvSrcAlpha is the blend DrawTints relies on when it turns blending on.
  device.SetRenderState(gpu::RenderState::SrcBlend, gpu::Blend::SrcAlpha);
  device.SetRenderState(gpu::RenderState::DestBlend, gpu::Blend::InvSrcAlpha);
}

// Only depth is cleared; the colour comes from the picture drawn over the whole target, so
// clearOnly is ignored.
void FakeLake2D::RenderBackground(ScreenContext& screen, bool /*clearOnly*/) {
  if (screen.device == nullptr) return;
  gpu::Device& device = *screen.device;
  // 1.
  device.Clear(gpu::ClearFlags::ZBuffer, 0, 1.0f);
  // 2. Its transforms stay for the lake, which follows the camera.
  DS_2D_Light::RenderBackground(screen, false);
  // 3. to 6.
  DrawRipples(device);
  DrawTints(device);
}

// A lake whose buffer was never created draws nothing here, but the tints may still draw.
void FakeLake2D::DrawRipples(gpu::Device& device) {
  if (!lakeMesh.vertexBuffer) return;
  // Without a bump picture the stage reads (1, 1) for every texel: a zero
  // matrix keeps the reflection still rather than shifted.
  const std::array<float, 4> m = bumpTexture ? bumpMatrix : std::array<float, 4>{};
  device.SetTexture(0, bumpTexture);
  device.SetSamplerState(0, gpu::SamplerState::AddressU, gpu::TextureAddress::Clamp);
  device.SetSamplerState(0, gpu::SamplerState::AddressV, gpu::TextureAddress::Clamp);
  device.SetTextureStageState(0, gpu::StageState::BumpEnvMat00, m[0]);
  device.SetTextureStageState(0, gpu::StageState::BumpEnvMat01, m[1]);
  device.SetTextureStageState(0, gpu::StageState::BumpEnvMat10, m[2]);
  device.SetTextureStageState(0, gpu::StageState::BumpEnvMat11, m[3]);
  // BumpEnvMap takes stage 0's bump texel (du, dv), multiplies it by the matrix, and adds the
  // result to stage 1's coordinates, which shifts where the reflection is read.
  device.SetTextureStageState(0, gpu::StageState::ColorOp, gpu::TextureOp::BumpEnvMap);
  device.SetTextureStageState(0, gpu::StageState::ColorArg1, gpu::TextureArg::Texture);
  device.SetTextureStageState(0, gpu::StageState::ColorArg2, gpu::TextureArg::Current);
  device.SetTexture(1, reflectionTexture);
  device.SetTextureStageState(1, gpu::StageState::ColorArg1, gpu::TextureArg::Texture);
  // Stage 1 outputs the reflection texel alone, so the picture drawn below is covered where the
  // lake lies.
  device.SetTextureStageState(1, gpu::StageState::ColorOp, gpu::TextureOp::SelectArg1);
  device.SetTextureStageState(1, gpu::StageState::TexCoordIndex, 1u);
  device.SetFVF(DX_V::PTT::kFvf);
  device.SetStreamSource(lakeMesh.vertexBuffer, 0, sizeof(DX_V::PTT));
  device.DrawPrimitive(lakeMesh.primitiveType, 0, lakeMesh.primitiveCount);
  // 5.
  device.SetTexture(1, nullptr);
  device.SetTextureStageState(0, gpu::StageState::ColorOp, gpu::TextureOp::SelectArg1);
  device.SetTextureStageState(1, gpu::StageState::ColorOp, gpu::TextureOp::Disable);
}

void FakeLake2D::DrawTints(gpu::Device& device) {
  device.SetRenderState(gpu::RenderState::AlphaBlendEnable, true);
  // Both colour and alpha come from the vertices, so the tint and band colours blend with their
  // own per-vertex alpha.
  device.SetTextureStageState(0, gpu::StageState::ColorArg1, gpu::TextureArg::Diffuse);
  device.SetTextureStageState(0, gpu::StageState::AlphaArg1, gpu::TextureArg::Diffuse);
  device.SetFVF(DX_V::PC::kFvf);
  for (DS_SimpleMesh<DX_V::PC>* quad : {&tintQuad, &bandQuad}) {
    if (!quad->vertexBuffer) continue;
    device.SetStreamSource(quad->vertexBuffer, 0, sizeof(DX_V::PC));
    device.DrawPrimitive(quad->primitiveType, 0, quad->primitiveCount);
  }
  // Blending stays on.
  device.SetTextureStageState(0, gpu::StageState::ColorArg1, gpu::TextureArg::Texture);
  device.SetTextureStageState(0, gpu::StageState::AlphaArg1, gpu::TextureArg::Texture);
}

void FakeLake2D::Advance(ScreenContext& screen, float time) {
  DS_2D_Light::Advance(screen, time);
  // The lake's own speed clock drives the ripples apart from the camera's; its phase gives the new
  // bump matrix.
  speed.Advance(time);
  bumpMatrix = LakeBumpMatrix(speed.Phase());
}

bool FakeLake2D::NeedsSceneTexture() const { return false; }

void FakeLake2D::OnPictureChanged() {
  // Before CreateDeviceResources there is no screen; the preparing step runs this itself.
  if (preparedFor == nullptr) return;
  DS_2D_Light::OnPictureChanged();
  // The reflection is made from the freshly loaded picture and must come before PlaceLake, which
  // reads its sizes.
  MakeReflection(*preparedFor);
  PlaceLake();
}

void FakeLake2D::MakeReflection(ScreenContext& screen) {
  const std::shared_ptr<gpu::Texture>& picture = pictureQuad.picture.texture;
  // With no picture texture yet (a picture prepared apart and not yet sent), the reflection is
  // null too.
  reflectionTexture = picture;  // what the lake shows when the picture cannot be read back
  if (screen.device == nullptr || !picture) return;
  const std::shared_ptr<gpu::Surface> top = picture->GetSurfaceLevel(0);
  if (!top) return;
  const gpu::SurfaceDesc desc = top->Desc();
  // The whole top level is read back and resampled to a square of preparedReflectionEdge pixels on
  // each side, whatever the picture's shape.
  const std::vector<gpu::Argb> texels = top->ReadArgb();
  const std::uint32_t edge = preparedReflectionEdge;
  const std::vector<std::uint32_t> resampled = ResampleTriangle(texels, static_cast<std::uint32_t>(desc.width),
                                                                static_cast<std::uint32_t>(desc.height), edge, edge);
  if (resampled.empty()) return;
  std::shared_ptr<gpu::Texture> made =
      screen.device->CreateTextureFromPixels(static_cast<int>(edge), static_cast<int>(edge), 1, gpu::Format::A8R8G8B8,
                                             std::as_bytes(std::span(resampled)), std::size_t{edge} * 4);
  // If creation fails, the lake keeps showing the picture itself.
  if (made) reflectionTexture = std::move(made);
}

void FakeLake2D::PlaceLake() {
  // The picture's own pixel size is used, whatever size its texture has; the tints use the look
  // snapshot, not the current settings.
  shape = ShapeLake(static_cast<float>(PictureWidth()), static_cast<float>(PictureHeight()), Split(), look);
  Fill(lakeMesh, shape.mesh);
  Fill(tintQuad, shape.tint);
  Fill(bandQuad, shape.band);
}

}  // namespace tl
