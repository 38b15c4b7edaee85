#include "scenes/ds_2d_light.h"

#include <cstdio>
#include <span>

#include "archive/ds_string.h"
#include "archive/factory.h"
#include "archive/item.h"
#include "document/doc_res_manager.h"
#include "drawing/picture_metrics.h"
#include "layers/base/ds_abobj.h"
#include "layers/particles/particle_system_ctrl.h"
#include "layers/particles/sprite_array_obj.h"
#include "params/bindings.h"
#include "platform/gpu/current_device.h"
#include "platform/gpu/effect.h"

namespace tl {

std::unique_ptr<DS_2D_Light> ReadScene(DS_IOF_Virtual& stream) { return ReadRegistered(stream, SceneRegistry()); }

namespace {

// The default picture: resource 5 of the stock module.
constexpr char16_t kDefaultPictureModule[] = u"shelfpack.dll";
constexpr std::int64_t kDefaultPictureId = 5;

constexpr gpu::Argb kOpaqueBlack = 0xFF000000;
constexpr gpu::Argb kClearOnlyColor = 0x00FFFFFF;
// The size of the stand-in picture when there is no device to take it from.
constexpr PictureSize kNoDevicePictureSize{1280, 720};

// The stand-in for a picture that cannot be loaded: opaque black, the size of
// the back buffer, so that the fit has a size and the scene shows black.
PictureQuad::Picture BlackPicture() {
  const PictureSize size = BackBufferSize().value_or(kNoDevicePictureSize);
  PictureQuad::Picture picture;
  picture.width = size.width;
  picture.height = size.height;
  picture.aspect = static_cast<float>(size.height) / static_cast<float>(size.width);
  if (currentDevice != nullptr) {
    const gpu::Argb texel = kOpaqueBlack;
    picture.texture = currentDevice->CreateTextureFromPixels(1, 1, 1, gpu::Format::A8R8G8B8,
                                                             std::as_bytes(std::span(&texel, 1)), sizeof texel);
  }
  return picture;
}

// Draws through every pass of `effect`; nothing when it cannot begin.
template <class Draw>
void ThroughPasses(gpu::Effect& effect, Draw draw) {
  const int passes = effect.Begin();
  if (passes <= 0) return;
  for (int pass = 0; pass < passes; ++pass) {
    effect.BeginPass(pass);
    draw();
    effect.EndPass();
  }
  effect.End();
}

}  // namespace

DS_2D_Light::DS_2D_Light() : pictureLink(FileLinkKey{kDefaultPictureModule, kDefaultPictureId}) {
  pictureSubscription.SetOwner(*this);
  BindNotify(pictureLink, &DS_2D_Light::OnPictureChanged, pictureSubscription);
}

DS_2D_Light::~DS_2D_Light() = default;

void DS_2D_Light::ReadItem(DS_IOF_Virtual& stream, std::uint32_t version) {
  // 1.
  if (version >= 2) pictureLink.ReadRaw(stream);
  // 2. The camera is read into a camera of its own, whose settings (and
  // clock) the scene's camera then takes.
  if (version >= 3) {
    DSM_Camera read;
    read.ReadItem(stream, ReadItemHeader(stream).version);
    camera.TakeSettings(read);
  }
}

void DS_2D_Light::Write(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  pictureLink.Write(stream);
  camera.Write(stream);
}

void DS_2D_Light::PushTarget(TargetPair& target, std::int32_t position) {
  sizeStack.push_back({targetWidth, targetHeight, currentScreenView->position});
  targetWidth = target.Width();
  targetHeight = target.Height();
  currentScreenView->Fit(targetWidth, targetHeight, LoadedPictureSize(), position, true);
}

void DS_2D_Light::PopTarget() {
  // A pop without its push has nothing to return to; it changes nothing.
  if (sizeStack.empty()) return;
  const SavedLayout saved = sizeStack.back();
  sizeStack.pop_back();
  targetWidth = saved.width;
  targetHeight = saved.height;
  currentScreenView->Fit(targetWidth, targetHeight, LoadedPictureSize(), saved.position, false);
}

void DS_2D_Light::DrawIndexedWithEffect(DS_IndexedMesh<DX_V::PT>& geometry, gpu::Effect& effect) {
  if (currentDevice == nullptr || !geometry.vertexBuffer || !geometry.indexBuffer) return;
  gpu::Device& device = *currentDevice;
  device.SetIndices(geometry.indexBuffer);
  device.SetFVF(DX_V::PT::kFvf);
  device.SetStreamSource(geometry.vertexBuffer, 0, sizeof(DX_V::PT));
  ThroughPasses(effect, [&] {
    device.DrawIndexedPrimitive(geometry.primitiveType, 0, 0, geometry.vertexCount, 0, geometry.indexedPrimitiveCount);
  });
}

void DS_2D_Light::DrawQuadWithEffect(DS_SimpleMesh<DX_V::PT>& geometry, gpu::Effect& effect) {
  if (currentDevice == nullptr || !geometry.vertexBuffer) return;
  gpu::Device& device = *currentDevice;
  currentScreenView->SetWorld(geometry.worldMatrix);
  device.SetFVF(DX_V::PT::kFvf);
  device.SetStreamSource(geometry.vertexBuffer, 0, sizeof(DX_V::PT));
  ThroughPasses(effect, [&] { device.DrawPrimitive(geometry.primitiveType, 0, geometry.primitiveCount); });
}

void DS_2D_Light::DrawSpritesWithEffect(DS_IndexedMesh<DX_V::PCT>& geometry, gpu::Effect& effect) {
  if (currentDevice == nullptr || !geometry.vertexBuffer || !geometry.indexBuffer) return;
  gpu::Device& device = *currentDevice;
  currentScreenView->SetWorld(geometry.worldMatrix);
  device.SetIndices(geometry.indexBuffer);
  device.SetFVF(DX_V::PCT::kFvf);
  device.SetStreamSource(geometry.vertexBuffer, 0, sizeof(DX_V::PCT));
  ThroughPasses(effect, [&] {
    device.DrawIndexedPrimitive(geometry.primitiveType, 0, 0, geometry.vertexCount, 0, geometry.indexedPrimitiveCount);
  });
}

void DS_2D_Light::DrawSpriteArray(DS_SpriteArrayObj& sprites) {
  // A layer whose picture is missing draws nothing rather than plain squares.
  const std::shared_ptr<gpu::Texture> frame = sprites.CurrentFrameTexture();
  if (currentDevice == nullptr || !sprites.vertexBuffer || !sprites.indexBuffer || !frame) return;
  gpu::Device& device = *currentDevice;
  currentScreenView->ApplyTransforms();
  currentScreenView->SetWorld(sprites.worldMatrix);
  device.SetRenderState(gpu::RenderState::CullMode, gpu::Cull::None);
  device.SetRenderState(gpu::RenderState::AlphaBlendEnable, true);
  device.SetTextureStageState(0, gpu::StageState::ColorOp, gpu::TextureOp::Modulate);
  device.SetTextureStageState(0, gpu::StageState::AlphaOp, gpu::TextureOp::Modulate);
  device.SetTextureStageState(0, gpu::StageState::ColorArg1, gpu::TextureArg::Texture);
  device.SetTextureStageState(0, gpu::StageState::ColorArg2, gpu::TextureArg::Diffuse);
  const std::int32_t blendMode = sprites.Props().blendMode.Value();
  const bool overlay = sprites.overlayTexture != nullptr;
  device.SetRenderState(gpu::RenderState::DestBlend,
                        !overlay && blendMode != 0 ? gpu::Blend::One : gpu::Blend::InvSrcAlpha);
  device.SetTexture(0, frame);
  device.SetFVF(DX_V::PCT::kFvf);
  device.SetStreamSource(sprites.vertexBuffer, 0, sizeof(DX_V::PCT));
  device.SetIndices(sprites.indexBuffer);
  sprites.DrawSprites(device);
  if (overlay) {
    // The overlay's own colour, still faded by the sprites' alpha.
    device.SetTextureStageState(0, gpu::StageState::ColorOp, gpu::TextureOp::SelectArg1);
    device.SetTexture(0, sprites.overlayTexture);
    if (blendMode == 1) device.SetRenderState(gpu::RenderState::DestBlend, gpu::Blend::One);
    sprites.DrawSprites(device);
  }
  device.SetRenderState(gpu::RenderState::AlphaBlendEnable, false);
  device.SetRenderState(gpu::RenderState::DestBlend, gpu::Blend::InvSrcAlpha);
  device.SetTextureStageState(0, gpu::StageState::ColorOp, gpu::TextureOp::Modulate);
}

const std::shared_ptr<gpu::Texture>& DS_2D_Light::SceneSoFar() const { return sceneSoFar; }

PictureQuad& DS_2D_Light::BackgroundQuad() { return pictureQuad; }

std::uint32_t DS_2D_Light::PictureWidth() const { return pictureQuad.picture.width; }

std::uint32_t DS_2D_Light::PictureHeight() const { return pictureQuad.picture.height; }

void DS_2D_Light::CreateDeviceResources() {
  pictureQuad.CreateBuffer();
  LoadPicture();
  currentScreenView->CreateBars(BackBufferSize().value_or(kNoDevicePictureSize));
}

void DS_2D_Light::RestoreDeviceResources() {
  if (currentDevice != nullptr) {
    gpu::Device& device = *currentDevice;
    device.SetRenderState(gpu::RenderState::ZEnable, false);
    device.SetRenderState(gpu::RenderState::ZWriteEnable, false);
    device.SetRenderState(gpu::RenderState::Lighting, false);
    device.SetSamplerState(0, gpu::SamplerState::MinFilter, gpu::TextureFilter::Linear);
    device.SetSamplerState(0, gpu::SamplerState::MagFilter, gpu::TextureFilter::Linear);
    device.SetSamplerState(0, gpu::SamplerState::AddressU, gpu::TextureAddress::Mirror);
    device.SetSamplerState(0, gpu::SamplerState::AddressV, gpu::TextureAddress::Mirror);
    device.SetTextureStageState(0, gpu::StageState::TexCoordIndex, 0u);
    device.SetTextureStageState(1, gpu::StageState::TexCoordIndex, 1u);
    device.SetTextureStageState(0, gpu::StageState::ColorArg1, gpu::TextureArg::Texture);
    device.SetTextureStageState(0, gpu::StageState::ColorArg2, gpu::TextureArg::Diffuse);
    device.SetTextureStageState(0, gpu::StageState::ColorOp, gpu::TextureOp::SelectArg1);
    device.SetTextureStageState(1, gpu::StageState::ColorArg1, gpu::TextureArg::Texture);
    device.SetTextureStageState(1, gpu::StageState::ColorOp, gpu::TextureOp::Disable);
    device.SetRenderState(gpu::RenderState::SrcBlend, gpu::Blend::SrcAlpha);
    device.SetRenderState(gpu::RenderState::DestBlend, gpu::Blend::InvSrcAlpha);
  }
  if (currentResourceManager != nullptr) currentResourceManager->DeviceReset();
  const PictureSize backBuffer = BackBufferSize().value_or(PictureSize{});
  targets.CreatePair(backBuffer.width, backBuffer.height);
}

void DS_2D_Light::ReleaseDeviceResources() {
  targets.ReleasePair();
  sceneSoFar.reset();
  if (currentResourceManager != nullptr) currentResourceManager->DeviceLost();
}

void DS_2D_Light::FinishFrame() { currentScreenView->DrawBars(); }

void DS_2D_Light::RenderBackground(bool clearOnly) {
  if (currentDevice == nullptr) return;
  gpu::Device& device = *currentDevice;
  if (clearOnly) {
    device.Clear(gpu::ClearFlags::Target, kClearOnlyColor, 1.0f);
    return;
  }
  // Without a texture the stage would read white: show the black stand-in.
  if (!pictureQuad.drawTexture || !pictureQuad.vertexBuffer) {
    device.Clear(gpu::ClearFlags::Target, kOpaqueBlack, 1.0f);
    return;
  }
  currentScreenView->ApplyTransforms();
  currentScreenView->SetWorld(pictureQuad.worldMatrix);
  device.SetTexture(0, pictureQuad.drawTexture);
  device.SetFVF(DX_V::PT::kFvf);
  device.SetStreamSource(pictureQuad.vertexBuffer, 0, sizeof(DX_V::PT));
  device.DrawPrimitive(pictureQuad.primitiveType, 0, pictureQuad.primitiveCount);
}

void DS_2D_Light::Advance(float time) {
  const CameraPose pose = camera.Advance(time);
  currentScreenView->SetCamera(pose.zoom, pose.panX, pose.panY);
}

void DS_2D_Light::Resize(std::uint32_t width, std::uint32_t height) {
  // 1.
  targetWidth = width;
  targetHeight = height;
  // 2.
  const PictureSize picture = LoadedPictureSize();
  currentScreenView->Fit(width, height, picture, currentScreenView->position, false);
  // 3. and 4.
  const PictureSize backBuffer = BackBufferSize().value_or(PictureSize{width, height});
  PictureMetrics& metrics = *currentPictureMetrics;
  metrics.scaleX = static_cast<float>(backBuffer.width) / static_cast<float>(width == 0 ? 1 : width);
  metrics.scaleY = static_cast<float>(backBuffer.height) / static_cast<float>(height == 0 ? 1 : height);
  metrics.fittedQuad = FittedQuad(width, height, picture);
  metrics.pictureWidth = picture.width;
  metrics.pictureHeight = picture.height;
}

void DS_2D_Light::SetPicturePosition(std::int32_t position) {
  picturePosition = position;
  currentScreenView->Fit(targetWidth, targetHeight, LoadedPictureSize(), position, false);
  // This scene's own layout, not a special scene's.
  DS_2D_Light::Resize(targetWidth, targetHeight);
}

std::int32_t DS_2D_Light::Query24() const { return 0; }
std::int32_t DS_2D_Light::Query25() const { return 0; }
bool DS_2D_Light::Query26() const { return false; }
bool DS_2D_Light::Query27() const { return true; }

bool DS_2D_Light::IsCameraArmed() const { return camera.IsArmed(); }

void DS_2D_Light::DrawFadeQuad(DS_SimpleMesh<DX_V::TLC>& geometry) {
  if (currentDevice == nullptr || !geometry.vertexBuffer) return;
  gpu::Device& device = *currentDevice;
  device.SetRenderState(gpu::RenderState::AlphaBlendEnable, true);
  device.SetTextureStageState(0, gpu::StageState::ColorArg1, gpu::TextureArg::Diffuse);
  device.SetTextureStageState(0, gpu::StageState::AlphaArg1, gpu::TextureArg::Diffuse);
  device.SetFVF(DX_V::TLC::kFvf);
  device.SetStreamSource(geometry.vertexBuffer, 0, sizeof(DX_V::TLC));
  device.DrawPrimitive(geometry.primitiveType, 0, geometry.primitiveCount);
  // Blending stays on.
  device.SetTextureStageState(0, gpu::StageState::ColorArg1, gpu::TextureArg::Texture);
  device.SetTextureStageState(0, gpu::StageState::AlphaArg1, gpu::TextureArg::Texture);
}

void DS_2D_Light::DrawOverlay(DS_SimpleMesh<DX_V::TLCT>& geometry, const std::shared_ptr<gpu::Texture>& texture) {
  if (currentDevice == nullptr || !geometry.vertexBuffer) return;
  gpu::Device& device = *currentDevice;
  device.SetRenderState(gpu::RenderState::AlphaBlendEnable, true);
  device.SetRenderState(gpu::RenderState::SrcBlend, gpu::Blend::SrcAlpha);
  device.SetRenderState(gpu::RenderState::DestBlend, gpu::Blend::InvSrcAlpha);
  device.SetRenderState(gpu::RenderState::ZEnable, false);
  device.SetTextureStageState(0, gpu::StageState::AlphaOp, gpu::TextureOp::Modulate);
  device.SetTexture(0, texture);
  device.SetFVF(DX_V::TLCT::kFvf);
  device.SetStreamSource(geometry.vertexBuffer, 0, sizeof(DX_V::TLCT));
  device.DrawPrimitive(geometry.primitiveType, 0, geometry.primitiveCount);
  device.SetTextureStageState(0, gpu::StageState::AlphaOp, gpu::TextureOp::SelectArg1);
}

void DS_2D_Light::BeginOffscreen() {
  picturePosition = currentScreenView->position;
  // Without targets drawing stays on the back buffer, laid out as it is.
  targets.BeginPair();
  if (!targets.IsBegun()) return;
  currentScreenView->Fit(targetWidth, targetHeight, LoadedPictureSize(), kPositionOffscreen, false);
}

TargetPair& DS_2D_Light::EndOffscreen(bool clear) {
  if (!targets.IsBegun()) return targets;
  currentScreenView->Fit(targetWidth, targetHeight, LoadedPictureSize(), picturePosition, false);
  targets.EndPair();
  if (clear && currentDevice != nullptr) {
    currentDevice->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, kOpaqueBlack, 1.0f);
  }
  return targets;
}

bool DS_2D_Light::NeedsSceneTexture() const { return false; }

void DS_2D_Light::OnPictureChanged() {
  LoadPicture();
  Resize(targetWidth, targetHeight);
}

bool DS_2D_Light::ArmCamera() { return camera.ArmCamera(); }

void DS_2D_Light::RenderSlide(std::span<const std::shared_ptr<DS_ABObj>> visualObjects) {
  // 1.
  int count = 0;
  for (auto object = visualObjects.rbegin(); object != visualObjects.rend(); ++object) {
    if (*object && (*object)->UsesBackground()) ++count;
  }
  if (NeedsSceneTexture()) ++count;
  // 2.
  if (count > 0) BeginOffscreen();
  // 3.
  RenderBackground(false);
  // 4.
  LayerPass(visualObjects, count);
}

void DS_2D_Light::LayerPass(std::span<const std::shared_ptr<DS_ABObj>> visualObjects, int count) {
  const std::shared_ptr<gpu::Texture>& picture = pictureQuad.picture.texture;
  // 1.
  sceneSoFar = picture;
  // 2.
  for (auto entry = visualObjects.rbegin(); entry != visualObjects.rend(); ++entry) {
    DS_ABObj* object = entry->get();
    if (object == nullptr) continue;
    if (object->UsesBackground()) {
      // Only a frame that is really drawing offscreen has a picture so far to
      // hand over; otherwise the object reads the plain picture.
      const bool offscreen = targets.IsBegun();
      if (count <= 1) {
        const TargetPair& pair = EndOffscreen(false);
        if (offscreen && pair.CurrentTexture()) sceneSoFar = pair.CurrentTexture();
      } else if (offscreen) {
        std::shared_ptr<gpu::Texture> drawn = targets.SwapPair();
        if (drawn) sceneSoFar = std::move(drawn);
      }
      --count;
    }
    object->Render(*this);
    sceneSoFar = picture;
  }
}

void DS_2D_Light::LoadPicture() {
  PictureQuad::Picture loaded;
  if (currentResourceManager != nullptr) {
    const TextureSet& set = currentResourceManager->GetTextureSet(pictureLink.Value());
    if (!set.textures.empty()) {
      const TextureRef& first = set.textures.front();
      if (first.texture && first.width > 0 && first.height > 0) {
        loaded = {first.texture, static_cast<std::uint32_t>(first.width), static_cast<std::uint32_t>(first.height),
                  first.aspect};
      }
    }
  }
  if (!loaded.texture) {
    loaded = BlackPicture();
    std::fprintf(
        stderr, "DS_2D_Light: the picture \"%s\" (%lld) could not be loaded; the scene shows black at %u x %u\n",
        ToUtf8(pictureLink.Path()).c_str(), static_cast<long long>(pictureLink.Stamp()), loaded.width, loaded.height);
  }
  pictureQuad.picture = std::move(loaded);
  pictureQuad.drawTexture = pictureQuad.picture.texture;
  pictureQuad.PlaceCorners();
}

}  // namespace tl
