/*
 * Draws the water-ring scene: a WaterSurface height field becomes a lit, refracting triangle-strip
 * mesh over either the picture or an offscreen copy of the finished frame. Device setup sets the
 * fixed-function state and the eye and view matrices, and ResetWater builds a fresh grid with a
 * static index buffer and a dynamic vertex buffer. Advance adds drops, steps the surface and
 * rewrites the vertices. DrawWater draws them from RenderBackground or FinishFrame, whichever
 * NeedsSceneTexture picks, and Resize keeps the orthographic projection fitted to the output size
 * it stores.
 */
#include "scenes/water_ring_light.h"

#include <algorithm>
#include <span>

#include "archive/item.h"
#include "drawing/mesh_draws.h"
#include "drawing/sprite_batch.h"
#include "platform/gpu/device.h"

namespace tl {

namespace {

// Advance takes the eye position from eye's translation row, so view rays start 120 units above
// the water's centre.
constexpr float kEyeHeight = 120.0f;
constexpr gpu::Argb kOpaqueBlack = 0xFF000000;

// Lighting is off around a layer's own fixed-function draw.
template <class Draw>
void Unlit(ScreenContext& screen, Draw draw) {
  // Both switches are skipped without a device; afterwards lighting is turned back on rather than
  // restored to its earlier value, because the scene keeps it on for the highlight.
  if (screen.device != nullptr) screen.device->SetRenderState(gpu::RenderState::Lighting, false);
  draw();
  if (screen.device != nullptr) screen.device->SetRenderState(gpu::RenderState::Lighting, true);
}

}  // namespace

// Each scaled parameter gets its scale before its value; the plain settings not set here keep
// their own initial values.
DS_WaterRingLight::DS_WaterRingLight() {
  dropStrength.SetValue(50);
  calmness.SetValue(50);
  depth.SetValue(20);
  dropRate.SetScaleAndOffset(0.016666668f, 0.0f);
  dropRate.SetValue(30);
  highlight.SetScaleAndOffset(0.01f, 0.0f);
  highlight.SetValue(90);
  highlightSharpness.SetScaleAndOffset(0.79999995f, 0.0f);
  highlightSharpness.SetValue(50);
}

DS_WaterRingLight::~DS_WaterRingLight() = default;

void DS_WaterRingLight::ReadItem(DS_IOF_Virtual& stream, std::uint32_t version) {
  // 1.
  if (version > 1) {
    // Only version 2 and later carry these nine settings, in Write's order; older items keep the
    // constructor's values for them.
    waveSpeed.ReadRaw(stream);
    rowDensity.ReadRaw(stream);
    gridDensity.ReadRaw(stream);
    dropStrength.ReadRaw(stream);
    calmness.ReadRaw(stream);
    depth.ReadRaw(stream);
    dropRate.ReadAndSet(stream);
    highlight.ReadAndSet(stream);
    highlightSharpness.ReadAndSet(stream);
  }
  // 2. and 3.
  layersUnderWater.ReadRaw(stream);
  // The DS_2D_Light section has its own item header, and that header's version, not this item's,
  // goes to the base reader.
  DS_2D_Light::ReadItem(stream, ReadItemHeader(stream).version);
}

void DS_WaterRingLight::Write(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  waveSpeed.Write(stream);
  rowDensity.Write(stream);
  gridDensity.Write(stream);
  dropStrength.Write(stream);
  calmness.Write(stream);
  depth.Write(stream);
  dropRate.Write(stream);
  highlight.Write(stream);
  highlightSharpness.Write(stream);
  layersUnderWater.Write(stream);
  DS_2D_Light::Write(stream);
}

void DS_WaterRingLight::Draw3DObject(ScreenContext& screen, ObjectDrawItem& item) {
  Unlit(screen, [&] { DS_2D_Light::Draw3DObject(screen, item); });
}

void DS_WaterRingLight::DrawSpriteArray(ScreenContext& screen, const SpriteBatch& sprites) {
  Unlit(screen, [&] { DS_2D_Light::DrawSpriteArray(screen, sprites); });
}

void DS_WaterRingLight::DrawMeshArray(ScreenContext& screen, MeshArray& meshes) {
  Unlit(screen, [&] { DS_2D_Light::DrawMeshArray(screen, meshes); });
}

// With the constructor's values, dropStrength 50 gives dropSize 0.1 + 0.35 = 0.45, calmness 50
// gives damping 0.99, and depth 20 gives 0.2.
void DS_WaterRingLight::ApplySurfaceSettings() {
  surface.heightStep = 1.0f + 0.02f * static_cast<float>(waveSpeed.Value());
  surface.dropSize = 0.1f + 0.007f * static_cast<float>(dropStrength.Value());
  surface.damping = WaterSurface::DampingOf(calmness.Value());
  surface.depth = 0.01f * static_cast<float>(depth.Value());
}

float DS_WaterRingLight::PictureAspect() const {
  const float aspect = pictureQuad.picture.aspect;
  return aspect > 0 ? aspect : 1.0f;
}

// ApplySurfaceSettings must run before ResetWater, since the drop that ResetWater adds is sized by
// dropSize.
void DS_WaterRingLight::CreateDeviceResources(ScreenContext& screen) {
  // 1. and 2. (the refraction table is made on its first use)
  DS_2D_Light::CreateDeviceResources(screen);
  // 3. An eye 120 units above the water looking straight down.
  eye = MatrixRotationX(-1.5707964f) * MatrixTranslation(0, kEyeHeight, 0);
  view = MatrixInverse(eye).value_or(MatrixIdentity());
  // 4. to 6.
  ApplySurfaceSettings();
  ResetWater(screen);
  if (screen.device != nullptr) screen.device->SetMaterial(WaterMaterial());
}

// A black diffuse leaves the specular term to carry the light; highlight sets its grey level and
// highlightSharpness its exponent.
gpu::Material DS_WaterRingLight::WaterMaterial() const {
  gpu::Material material;
  material.diffuse = {0, 0, 0, 1};
  const float h = highlight.Derived();
  material.specular = {h, h, h, 0};
  material.power = highlightSharpness.Derived();
  return material;
}

// Flattens the surface on a grid fitted to the picture's aspect and drops both buffers before
// making new ones, so none of the old size survives. It then adds one drop to start the waves;
// without a device, DrawWater later draws nothing.
void DS_WaterRingLight::ResetWater(ScreenContext& screen) {
  surface.SizeGrid(PictureAspect(), 1.0f + 0.01f * static_cast<float>(rowDensity.Value()),
                   1.0f + 0.01f * static_cast<float>(gridDensity.Value()));
  indexBuffer.reset();
  vertexBuffer.reset();
  if (screen.device != nullptr) {
    // The strip stays fixed until the next reset, so it is copied once into a static buffer. A 128
    // × 96 grid takes 24,576 indices, or 49,152 bytes, and a lock with less room leaves no index
    // buffer.
    indexBuffer = screen.device->CreateIndexBuffer(surface.Strip().size() * sizeof(std::uint16_t), gpu::Usage::Static);
    if (indexBuffer) {
      const std::span<std::uint16_t> indices = indexBuffer->Lock();
      if (indices.size() >= surface.Strip().size()) {
        std::copy(surface.Strip().begin(), surface.Strip().end(), indices.begin());
        indexBuffer->Unlock();
      } else {
        indexBuffer.reset();
      }
    }
    vertexBuffer =
        screen.device->CreateVertexBuffer(std::size_t{surface.VertexCount()} * sizeof(DX_V::PNCT), gpu::Usage::Dynamic);
  }
  surface.AddDrop();
}

// Sets every device state the water relies on, then rebuilds the grid, buffers, projection and
// offscreen targets; because ResetWater flattens the surface, a restore also restarts the waves.
void DS_WaterRingLight::RestoreDeviceResources(ScreenContext& screen) {
  if (screen.device != nullptr) {
    gpu::Device& device = *screen.device;
    // 1. and 2.
    device.SetRenderState(gpu::RenderState::SrcBlend, gpu::Blend::SrcAlpha);
    device.SetRenderState(gpu::RenderState::DestBlend, gpu::Blend::InvSrcAlpha);
    gpu::Light light;
    light.type = gpu::LightType::Directional;
    light.diffuse = lightColor;
    light.specular = {1, 1, 1, 0};
    light.direction = lightDirection;
    device.SetLight(0, light);
    device.LightEnable(0, true);
    device.SetMaterial(WaterMaterial());
    // 3. and 4.
    device.SetTransform(gpu::TransformType::View, view);
    device.SetTransform(gpu::TransformType::World, world);
    device.SetRenderState(gpu::RenderState::ZFunc, gpu::Compare::LessEqual);
    device.SetRenderState(gpu::RenderState::CullMode, gpu::Cull::None);
    device.SetRenderState(gpu::RenderState::ShadeMode, gpu::ShadeMode::Gouraud);
    // 5. Stage 0 passes the texture through (the picture drawn with the
    // layers needs that as much as the water does).
    for (int stage = 0; stage < 2; ++stage) {
      device.SetTextureStageState(stage, gpu::StageState::ColorArg1, gpu::TextureArg::Texture);
      device.SetTextureStageState(stage, gpu::StageState::ColorArg2, gpu::TextureArg::Current);
      device.SetTextureStageState(stage, gpu::StageState::AlphaArg1, gpu::TextureArg::Texture);
      device.SetTextureStageState(stage, gpu::StageState::AlphaArg2, gpu::TextureArg::Current);
      device.SetTextureStageState(stage, gpu::StageState::TexCoordIndex, 0u);
    }
    device.SetTextureStageState(0, gpu::StageState::ColorOp, gpu::TextureOp::SelectArg1);
    device.SetTextureStageState(0, gpu::StageState::AlphaOp, gpu::TextureOp::SelectArg1);
    device.SetTextureStageState(1, gpu::StageState::ColorOp, gpu::TextureOp::Disable);
    device.SetTextureStageState(1, gpu::StageState::AlphaOp, gpu::TextureOp::Disable);
    // 6.
    device.SetRenderState(gpu::RenderState::ZEnable, false);
    device.SetRenderState(gpu::RenderState::Lighting, true);
    device.SetRenderState(gpu::RenderState::SpecularEnable, true);
    device.SetSamplerState(0, gpu::SamplerState::MinFilter, gpu::TextureFilter::Linear);
    device.SetSamplerState(0, gpu::SamplerState::MagFilter, gpu::TextureFilter::Linear);
    // Mirroring folds texture coordinates that refraction pushes past 0 or 1 back into the
    // picture.
    device.SetSamplerState(0, gpu::SamplerState::AddressU, gpu::TextureAddress::Mirror);
    device.SetSamplerState(0, gpu::SamplerState::AddressV, gpu::TextureAddress::Mirror);
  }
  // 7. to 9.
  ResetWater(screen);
  Resize(screen, outputWidth, outputHeight);
  const PictureSize backBuffer = BackBufferSize(screen.device).value_or(PictureSize{});
  targets.CreatePair(screen.device, backBuffer.width, backBuffer.height);
}

void DS_WaterRingLight::ReleaseDeviceResources(ScreenContext& screen) {
  DS_2D_Light::ReleaseDeviceResources(screen);
  indexBuffer.reset();
  vertexBuffer.reset();
}

void DS_WaterRingLight::FinishFrame(ScreenContext& screen) {
  // With layers under water, the frame (layers included) was drawn offscreen. It is ended here,
  // the screen is cleared to opaque black, and the water is drawn with that frame seen through it;
  // bars come last in both modes.
  if (NeedsSceneTexture() && targets.IsBegun()) {
    const TargetPair& pair = EndOffscreen(screen, false);
    if (screen.device != nullptr) {
      screen.device->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, kOpaqueBlack, 1.0f);
    }
    DrawWater(screen, pair.CurrentTexture());
  }
  screen.view.DrawBars(screen.device);
}

// clearOnly is ignored. With layers under water the base draws the picture and the water waits for
// FinishFrame; otherwise the water carries the picture here, so layers drawn later lie on top of
// it.
void DS_WaterRingLight::RenderBackground(ScreenContext& screen, bool /*clearOnly*/) {
  if (NeedsSceneTexture()) {
    DS_2D_Light::RenderBackground(screen, false);
  } else {
    DrawWater(screen, pictureQuad.drawTexture);
  }
}

void DS_WaterRingLight::Advance(ScreenContext& screen, float time) {
  // 1.
  DS_2D_Light::Advance(screen, time);
  // 2. At most one drop a frame; a rate of 0 never drops.
  if (time < lastDropTime) lastDropTime = time;
  const float rate = dropRate.Derived();
  // A time before the last drop, as after a restart, first resets lastDropTime. The gap must then
  // exceed one interval: at rate 0.5 the interval is 2, so after a drop at 10.0 there is none at
  // 12.0 but one at 12.02, and any gap adds at most one drop.
  if (rate > 0 && 1.0f / rate < time - lastDropTime) {
    surface.AddDrop();
    lastDropTime = time;
  }
  // 3.
  for (int pass = 0; pass < 4; ++pass) surface.Step();
  // The four passes above run once per frame, so ripple speed follows the frame rate; without a
  // vertex buffer they still run, but nothing is written.
  if (!vertexBuffer) return;
  const std::span<std::byte> bytes = vertexBuffer->Lock();
  if (bytes.size() < std::size_t{surface.VertexCount()} * sizeof(DX_V::PNCT)) return;
  surface.WriteMesh(std::span(reinterpret_cast<DX_V::PNCT*>(bytes.data()), surface.VertexCount()),
                    Vector3{eye.m[3][0], eye.m[3][1], eye.m[3][2]});
  vertexBuffer->Unlock();
}

void DS_WaterRingLight::DrawWater(ScreenContext& screen, const std::shared_ptr<gpu::Texture>& texture) {
  if (screen.device == nullptr || !vertexBuffer || !indexBuffer) return;
  gpu::Device& device = *screen.device;
  // 1. and 2.
  device.SetTextureStageState(0, gpu::StageState::ColorOp, gpu::TextureOp::SelectArg1);
  device.SetTextureStageState(0, gpu::StageState::ColorArg1, gpu::TextureArg::Texture);
  device.SetTextureStageState(0, gpu::StageState::ColorArg2, gpu::TextureArg::Current);
  device.SetTextureStageState(0, gpu::StageState::AlphaOp, gpu::TextureOp::SelectArg1);
  device.SetTextureStageState(0, gpu::StageState::AlphaArg1, gpu::TextureArg::Texture);
  device.SetTextureStageState(0, gpu::StageState::AlphaArg2, gpu::TextureArg::Current);
  device.SetTransform(gpu::TransformType::World, world);
  // 3. The water moves and scales as the camera and the picture position
  // move and scale the flat picture.
  const ScreenView& placed = screen.view;
  // The x and y translation are zeroed, leaving only rotation and scale; the picture's shift comes
  // back below as placement offsets over the picture size.
  Matrix scale = placed.cameraMatrix * placed.fillShift * placed.fillScale;
  scale.m[3][0] = 0;
  scale.m[3][1] = 0;
  const auto w = static_cast<float>(std::max(PictureWidth(), 1u));
  const auto h = static_cast<float>(std::max(PictureHeight(), 1u));
  const float sw = surface.Width(), sh = surface.Height();
  // An offset of 64 on a picture 640 wide gives px = 0.1, which moves the water by 0.1 × SW, or 4
  // units when SW is 40.
  const float px = placed.PlacementOffsetX() / w, py = placed.PlacementOffsetY() / h;
  const Matrix waterView =
      MatrixTranslation(sw / 2 + sw * px, 0, sh / 2 + sh * py) * view * scale * MatrixTranslation(-sw / 2, sh / 2, 0);
  device.SetTransform(gpu::TransformType::View, waterView);
  // 4. and 5.
  device.SetTransform(gpu::TransformType::Projection, projection);
  device.SetTexture(0, texture);
  device.SetFVF(DX_V::PNCT::kFvf);
  device.SetStreamSource(vertexBuffer, 0, sizeof(DX_V::PNCT));
  device.SetIndices(indexBuffer);
  // A strip of n indices makes n − 2 triangles: 30 for the 32 indices of a 4 × 4 grid.
  device.DrawIndexedPrimitive(gpu::PrimitiveType::TriangleStrip, 0, 0, surface.VertexCount(), 0,
                              surface.IndexCount() - 2);
  // 6.
  screen.view.ApplyTransforms(&device);
}

// The size is stored even when zero, for later re-runs; a zero side returns before anything else
// changes.
void DS_WaterRingLight::Resize(ScreenContext& screen, std::uint32_t width, std::uint32_t height) {
  outputWidth = width;
  outputHeight = height;
  if (width == 0 || height == 0) return;
  DS_2D_Light::Resize(screen, width, height);
  const float aspect = PictureAspect();
  const float r = static_cast<float>(width) / static_cast<float>(height);
  float f = 0, g = 0;
  // When the output is relatively wide, the view keeps 15 units each way vertically; otherwise the
  // water's width, 30 ÷ aspect, fills it across. At 800 × 600, aspect 1 gives f = 20 and g = 15,
  // while aspect 0.5 gives f = 30 ÷ 0.5 × 0.5 = 30 and g = 30 ÷ 1.33 = 22.5.
  if (aspect * r > 1) {
    f = 15 * r;
    g = 15;
  } else {
    f = 30 / aspect * 0.5f;
    g = f / r;
  }
  projection = MatrixOrthoOffCenterRH(-f, f, -g, g, -1, 2000);
  if (screen.device != nullptr) screen.device->SetTransform(gpu::TransformType::Projection, projection);
}

// The projection is rebuilt at the stored output size once the base class has moved the picture.
void DS_WaterRingLight::SetPicturePosition(ScreenContext& screen, std::int32_t position) {
  DS_2D_Light::SetPicturePosition(screen, position);
  Resize(screen, outputWidth, outputHeight);
}

void DS_WaterRingLight::DrawFadeQuad(ScreenContext& screen, DS_SimpleMesh<DX_V::TLC>& geometry) {
  DS_2D_Light::DrawFadeQuad(screen, geometry);
  if (screen.device != nullptr) screen.device->SetRenderState(gpu::RenderState::AlphaBlendEnable, false);
}

// Only exactly 1 puts the layers under water; any other value draws the water with the picture.
bool DS_WaterRingLight::NeedsSceneTexture() const { return layersUnderWater.Value() == 1; }

}  // namespace tl
