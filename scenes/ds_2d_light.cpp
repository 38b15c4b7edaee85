#include "scenes/ds_2d_light.h"

#include <cstdio>
#include <span>

#include "archive/ds_string.h"
#include "archive/factory.h"
#include "archive/item.h"
#include "document/doc_res_manager.h"
#include "drawing/decoded_picture_size.h"
#include "drawing/mesh_draws.h"
#include "drawing/sprite_batch.h"
#include "layers/base/ds_abobj.h"
#include "params/bindings.h"
#include "platform/gpu/effect.h"
#include "platform/gpu/picture_texture.h"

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
PictureQuad::Picture BlackPicture(gpu::Device* device) {
  const PictureSize size = BackBufferSize(device).value_or(kNoDevicePictureSize);
  PictureQuad::Picture picture;
  picture.width = size.width;
  picture.height = size.height;
  picture.aspect = static_cast<float>(size.height) / static_cast<float>(size.width);
  if (device != nullptr) {
    const gpu::Argb texel = kOpaqueBlack;
    picture.texture = device->CreateTextureFromPixels(1, 1, 1, gpu::Format::A8R8G8B8,
                                                      std::as_bytes(std::span(&texel, 1)), sizeof texel);
  }
  return picture;
}

ImageSize ToImageSize(PictureSize size) { return {size.width, size.height}; }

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

void DS_2D_Light::PushTarget(ScreenContext& screen, TargetPair& target, std::int32_t position) {
  sizeStack.push_back({targetWidth, targetHeight, screen.view.position});
  targetWidth = target.Width();
  targetHeight = target.Height();
  screen.view.Fit(screen.device, targetWidth, targetHeight, LoadedPictureSize(), position, true);
}

void DS_2D_Light::PopTarget(ScreenContext& screen) {
  // A pop without its push has nothing to return to; it changes nothing.
  if (sizeStack.empty()) return;
  const SavedLayout saved = sizeStack.back();
  sizeStack.pop_back();
  targetWidth = saved.width;
  targetHeight = saved.height;
  screen.view.Fit(screen.device, targetWidth, targetHeight, LoadedPictureSize(), saved.position, false);
}

void DS_2D_Light::DrawIndexedWithEffect(ScreenContext& screen, DS_IndexedMesh<DX_V::PT>& geometry,
                                        gpu::Effect& effect) {
  if (screen.device == nullptr || !geometry.vertexBuffer || !geometry.indexBuffer) return;
  gpu::Device& device = *screen.device;
  device.SetIndices(geometry.indexBuffer);
  device.SetFVF(DX_V::PT::kFvf);
  device.SetStreamSource(geometry.vertexBuffer, 0, sizeof(DX_V::PT));
  ThroughPasses(effect, [&] {
    device.DrawIndexedPrimitive(geometry.primitiveType, 0, 0, geometry.vertexCount, 0, geometry.indexedPrimitiveCount);
  });
}

void DS_2D_Light::DrawQuadWithEffect(ScreenContext& screen, DS_SimpleMesh<DX_V::PT>& geometry, gpu::Effect& effect) {
  if (screen.device == nullptr || !geometry.vertexBuffer) return;
  gpu::Device& device = *screen.device;
  screen.view.SetWorld(&device, geometry.worldMatrix);
  device.SetFVF(DX_V::PT::kFvf);
  device.SetStreamSource(geometry.vertexBuffer, 0, sizeof(DX_V::PT));
  ThroughPasses(effect, [&] { device.DrawPrimitive(geometry.primitiveType, 0, geometry.primitiveCount); });
}

void DS_2D_Light::DrawSpritesWithEffect(ScreenContext& screen, DS_IndexedMesh<DX_V::PCT>& geometry,
                                        gpu::Effect& effect) {
  if (screen.device == nullptr || !geometry.vertexBuffer || !geometry.indexBuffer) return;
  gpu::Device& device = *screen.device;
  screen.view.SetWorld(&device, geometry.worldMatrix);
  device.SetIndices(geometry.indexBuffer);
  device.SetFVF(DX_V::PCT::kFvf);
  device.SetStreamSource(geometry.vertexBuffer, 0, sizeof(DX_V::PCT));
  ThroughPasses(effect, [&] {
    device.DrawIndexedPrimitive(geometry.primitiveType, 0, 0, geometry.vertexCount, 0, geometry.indexedPrimitiveCount);
  });
}

void DS_2D_Light::DrawSpriteArray(ScreenContext& screen, const SpriteBatch& sprites) {
  // A layer whose picture is missing draws nothing rather than plain squares.
  if (screen.device == nullptr || !sprites.vertices || !sprites.indices || !sprites.texture) return;
  gpu::Device& device = *screen.device;
  screen.view.ApplyTransforms(&device);
  screen.view.SetWorld(&device, sprites.world);
  device.SetRenderState(gpu::RenderState::CullMode, gpu::Cull::None);
  device.SetRenderState(gpu::RenderState::AlphaBlendEnable, true);
  device.SetTextureStageState(0, gpu::StageState::ColorOp, gpu::TextureOp::Modulate);
  device.SetTextureStageState(0, gpu::StageState::AlphaOp, gpu::TextureOp::Modulate);
  device.SetTextureStageState(0, gpu::StageState::ColorArg1, gpu::TextureArg::Texture);
  device.SetTextureStageState(0, gpu::StageState::ColorArg2, gpu::TextureArg::Diffuse);
  const bool overlay = sprites.overlay != nullptr;
  device.SetRenderState(gpu::RenderState::DestBlend,
                        !overlay && sprites.blendMode != 0 ? gpu::Blend::One : gpu::Blend::InvSrcAlpha);
  device.SetTexture(0, sprites.texture);
  device.SetFVF(DX_V::PCT::kFvf);
  device.SetStreamSource(sprites.vertices, 0, sizeof(DX_V::PCT));
  device.SetIndices(sprites.indices);
  DrawSpriteRuns(device, sprites.spriteCount);
  if (overlay) {
    // The overlay's own colour, still faded by the sprites' alpha.
    device.SetTextureStageState(0, gpu::StageState::ColorOp, gpu::TextureOp::SelectArg1);
    device.SetTexture(0, sprites.overlay);
    if (sprites.blendMode == 1) device.SetRenderState(gpu::RenderState::DestBlend, gpu::Blend::One);
    DrawSpriteRuns(device, sprites.spriteCount);
  }
  device.SetRenderState(gpu::RenderState::AlphaBlendEnable, false);
  device.SetRenderState(gpu::RenderState::DestBlend, gpu::Blend::InvSrcAlpha);
  device.SetTextureStageState(0, gpu::StageState::ColorOp, gpu::TextureOp::Modulate);
}

void DS_2D_Light::Draw3DObject(ScreenContext& screen, ObjectDrawItem& item) {
  if (screen.device == nullptr || !item.mesh.geometry) return;
  gpu::Device& device = *screen.device;
  screen.view.ApplyTransforms(&device);
  if (item.transparent) device.SetRenderState(gpu::RenderState::AlphaBlendEnable, true);
  device.SetTexture(0, item.texture);
  // One draw per frame with the frame's culling, and for a transparent item
  // a second pass over all frames with the opposite culling (both sides
  // show), drawn as one batch in that order.
  item.batch.Begin(*item.mesh.geometry);
  for (const DS_Frame* frame : item.placedFrames) {
    item.batch.AddOneSide(frame->worldMatrix, static_cast<bool>(frame->cullCounterClockwise), item.transparent);
  }
  device.SetRenderState(gpu::RenderState::CullMode, gpu::Cull::None);
  item.batch.Draw(device, screen.view);
  device.SetRenderState(gpu::RenderState::AlphaBlendEnable, false);
}

void DS_2D_Light::DrawMeshArray(ScreenContext& screen, MeshArray& meshes) {
  if (screen.device == nullptr || !meshes.mesh.geometry) return;
  gpu::Device& device = *screen.device;
  screen.view.ApplyTransforms(&device);
  device.SetRenderState(gpu::RenderState::AlphaBlendEnable, true);
  device.SetTextureStageState(0, gpu::StageState::ColorOp, gpu::TextureOp::SelectArg1);
  device.SetTextureStageState(0, gpu::StageState::AlphaOp, gpu::TextureOp::SelectArg1);
  device.SetTexture(0, meshes.texture);
  // Each copy twice, culling counter-clockwise faces, then clockwise ones
  // (its back faces first): drawn as one batch in that order.
  meshes.batch.Begin(*meshes.mesh.geometry);
  for (const std::unique_ptr<DS_Frame>& copy : meshes.frame.children) meshes.batch.AddBothSides(copy->worldMatrix);
  device.SetRenderState(gpu::RenderState::CullMode, gpu::Cull::None);
  meshes.batch.Draw(device, screen.view);
  device.SetRenderState(gpu::RenderState::AlphaBlendEnable, false);
}

const std::shared_ptr<gpu::Texture>& DS_2D_Light::SceneSoFar() const { return sceneSoFar; }

PictureQuad& DS_2D_Light::BackgroundQuad() { return pictureQuad; }

std::uint32_t DS_2D_Light::PictureWidth() const { return pictureQuad.picture.width; }

std::uint32_t DS_2D_Light::PictureHeight() const { return pictureQuad.picture.height; }

void DS_2D_Light::CreateDeviceResources(ScreenContext& screen) {
  preparedFor = &screen;
  pictureQuad.CreateBuffer(screen.device);
  if (!PlanPictureApart(screen)) LoadPicture(screen);
  screen.view.CreateBars(BackBufferSize(screen.device).value_or(kNoDevicePictureSize));
}

void DS_2D_Light::RestoreDeviceResources(ScreenContext& screen) {
  if (screen.device != nullptr) {
    gpu::Device& device = *screen.device;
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
  if (screen.store != nullptr) screen.store->DeviceReset();
  const PictureSize backBuffer = BackBufferSize(screen.device).value_or(PictureSize{});
  // Made when a frame first draws offscreen: a slide without a layer that
  // reads the picture below it (a plain photo) never needs them.
  targets.PlanPair(backBuffer.width, backBuffer.height);
}

void DS_2D_Light::ReleaseDeviceResources(ScreenContext& screen) {
  targets.ReleasePair();
  sceneSoFar.reset();
  if (screen.store != nullptr) screen.store->DeviceLost();
}

void DS_2D_Light::FinishFrame(ScreenContext& screen) { screen.view.DrawBars(screen.device); }

void DS_2D_Light::RenderBackground(ScreenContext& screen, bool clearOnly) {
  if (screen.device == nullptr) return;
  gpu::Device& device = *screen.device;
  if (clearOnly) {
    device.Clear(gpu::ClearFlags::Target, kClearOnlyColor, 1.0f);
    return;
  }
  // Without a texture the stage would read white: show the black stand-in.
  if (!pictureQuad.drawTexture || !pictureQuad.vertexBuffer) {
    device.Clear(gpu::ClearFlags::Target, kOpaqueBlack, 1.0f);
    return;
  }
  screen.view.ApplyTransforms(&device);
  screen.view.SetWorld(&device, pictureQuad.worldMatrix);
  device.SetTexture(0, pictureQuad.drawTexture);
  device.SetFVF(DX_V::PT::kFvf);
  device.SetStreamSource(pictureQuad.vertexBuffer, 0, sizeof(DX_V::PT));
  device.DrawPrimitive(pictureQuad.primitiveType, 0, pictureQuad.primitiveCount);
}

void DS_2D_Light::Advance(ScreenContext& screen, float time) {
  const CameraPose pose = camera.Advance(time);
  screen.view.SetCamera(pose.zoom, pose.panX, pose.panY);
}

void DS_2D_Light::Resize(ScreenContext& screen, std::uint32_t width, std::uint32_t height) {
  // 1.
  targetWidth = width;
  targetHeight = height;
  // 2.
  const PictureSize picture = LoadedPictureSize();
  screen.view.Fit(screen.device, width, height, picture, screen.view.position, false);
  // 3. and 4.
  const PictureSize backBuffer = BackBufferSize(screen.device).value_or(PictureSize{width, height});
  PictureMetrics& metrics = screen.metrics;
  metrics.scaleX = static_cast<float>(backBuffer.width) / static_cast<float>(width == 0 ? 1 : width);
  metrics.scaleY = static_cast<float>(backBuffer.height) / static_cast<float>(height == 0 ? 1 : height);
  metrics.fittedQuad = FittedQuad(screen.device, width, height, picture);
  metrics.pictureWidth = picture.width;
  metrics.pictureHeight = picture.height;
}

void DS_2D_Light::SetPicturePosition(ScreenContext& screen, std::int32_t position) {
  picturePosition = position;
  screen.view.Fit(screen.device, targetWidth, targetHeight, LoadedPictureSize(), position, false);
  // This scene's own layout, not a special scene's.
  DS_2D_Light::Resize(screen, targetWidth, targetHeight);
}

void DS_2D_Light::DrawFadeQuad(ScreenContext& screen, DS_SimpleMesh<DX_V::TLC>& geometry) {
  if (screen.device == nullptr || !geometry.vertexBuffer) return;
  gpu::Device& device = *screen.device;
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

void DS_2D_Light::BeginOffscreen(ScreenContext& screen) {
  picturePosition = screen.view.position;
  // Without targets drawing stays on the back buffer, laid out as it is.
  targets.BeginPair(screen.device);
  if (!targets.IsBegun()) return;
  screen.view.Fit(screen.device, targetWidth, targetHeight, LoadedPictureSize(), kPositionOffscreen, false);
}

TargetPair& DS_2D_Light::EndOffscreen(ScreenContext& screen, bool clear) {
  if (!targets.IsBegun()) return targets;
  screen.view.Fit(screen.device, targetWidth, targetHeight, LoadedPictureSize(), picturePosition, false);
  targets.EndPair(screen.device);
  if (clear && screen.device != nullptr) {
    screen.device->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, kOpaqueBlack, 1.0f);
  }
  return targets;
}

bool DS_2D_Light::NeedsSceneTexture() const { return false; }

void DS_2D_Light::OnPictureChanged() {
  if (preparedFor == nullptr) return;
  DropPicture();
  if (PlanPictureApart(*preparedFor)) {
    RequestPicture(*preparedFor);
    TakePicture(*preparedFor, true);
  } else {
    LoadPicture(*preparedFor);
  }
  Resize(*preparedFor, targetWidth, targetHeight);
}

bool DS_2D_Light::ArmCamera() { return camera.ArmCamera(); }

void DS_2D_Light::RenderSlide(ScreenContext& screen, std::span<const std::shared_ptr<DS_ABObj>> visualObjects) {
  // 1.
  int count = 0;
  for (auto object = visualObjects.rbegin(); object != visualObjects.rend(); ++object) {
    if (*object && (*object)->UsesBackground()) ++count;
  }
  if (NeedsSceneTexture()) ++count;
  // 2.
  if (count > 0) BeginOffscreen(screen);
  // 3.
  RenderBackground(screen, false);
  // 4.
  LayerPass(screen, visualObjects, count);
}

void DS_2D_Light::LayerPass(ScreenContext& screen, std::span<const std::shared_ptr<DS_ABObj>> visualObjects,
                            int count) {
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
        const TargetPair& pair = EndOffscreen(screen, false);
        if (offscreen && pair.CurrentTexture()) sceneSoFar = pair.CurrentTexture();
      } else if (offscreen) {
        std::shared_ptr<gpu::Texture> drawn = targets.SwapPair(screen.device);
        if (drawn) sceneSoFar = std::move(drawn);
      }
      --count;
    }
    object->Render(screen, *this);
    sceneSoFar = picture;
  }
}

bool DS_2D_Light::PlanPictureApart(ScreenContext& screen) {
  preparedApart = false;
  if (screen.pictures == nullptr || screen.store == nullptr) return false;
  // A picture whose header does not read goes the store's way, which reports it.
  const StillPicture* still = screen.store->FindStillPicture(pictureLink.Value());
  if (still == nullptr) return false;
  const ImageSize size = still->size;
  pictureQuad.picture = {nullptr, size.width, size.height,
                         static_cast<float>(size.height) / static_cast<float>(size.width)};
  pictureQuad.drawTexture = nullptr;
  pictureQuad.PlaceCorners();
  screen.pictures->NoteScreen(ToImageSize(BackBufferSize(screen.device).value_or(PictureSize{})));
  preparedApart = true;
  return true;
}

void DS_2D_Light::RequestPicture(ScreenContext& screen) {
  if (!preparedApart || pictureQuad.picture.texture || preparing || screen.pictures == nullptr ||
      screen.store == nullptr) {
    return;
  }
  const StillPicture* still = screen.store->FindStillPicture(pictureLink.Value());
  if (still == nullptr) return;
  const ImageSize largest = screen.pictures->LargestScreen();
  const PictureSize decoded = DecodedPictureSize(LoadedPictureSize(), {largest.width, largest.height},
                                                 camera.LargestZoom(), picturePosition);
  // The worker owns what it reads (the store stays with this thread).
  preparing = screen.pictures->Prepare(pictureLink.Value(), ToImageSize(decoded), still->bytes, still->orientation);
}

void DS_2D_Light::UploadPicturePart(ScreenContext& screen, std::size_t byteBudget,
                                    std::shared_ptr<gpu::Texture>& spare) {
  if (!preparing || pictureQuad.picture.texture) return;
  if (!upload) {
    if (!preparing->Ready()) return;
    StartUpload(screen, spare);
    if (!upload) return ShowUploadedPicture(screen);
  }
  if (upload->Continue(byteBudget)) ShowUploadedPicture(screen);
}

void DS_2D_Light::TakePicture(ScreenContext& screen, bool wait) {
  if (!preparing || pictureQuad.picture.texture || (!wait && !upload && !preparing->Ready())) return;
  if (!upload) {
    std::shared_ptr<gpu::Texture> none;
    StartUpload(screen, none);
  }
  if (upload) upload->Finish();
  ShowUploadedPicture(screen);
}

void DS_2D_Light::StartUpload(ScreenContext& screen, std::shared_ptr<gpu::Texture>& spare) {
  const Expected<DecodedImage>& image = preparing->Result();
  if (!image || screen.device == nullptr) return;
  constexpr int kLevels = 1;
  std::shared_ptr<gpu::Texture> reused;
  if (spare && gpu::TextureFitsImage(*spare, *image, kLevels)) reused = std::move(spare);
  // The upload keeps the decode alive while it reads its pixels; the pixels
  // stay held with the texture after that, so that the other screens find them.
  upload = gpu::PictureUpload::Start(*screen.device, std::shared_ptr<const DecodedImage>(preparing, &*image), kLevels,
                                     std::move(reused));
}

void DS_2D_Light::ShowUploadedPicture(ScreenContext& screen) {
  std::shared_ptr<gpu::Texture> texture = upload && upload->Complete() ? upload->Target() : nullptr;
  upload.reset();
  if (!texture) {
    const Expected<DecodedImage>& image = preparing->Result();
    std::fprintf(stderr, "DS_2D_Light: the picture \"%s\" (%lld) could not be loaded (%s); the scene shows black\n",
                 DiagnosticText(pictureLink.Path()).c_str(), static_cast<long long>(pictureLink.Stamp()),
                 image ? "no texture" : DiagnosticText(image.error()).c_str());
    texture = BlackPicture(screen.device).texture;
  }
  pictureQuad.picture.texture = texture;
  pictureQuad.drawTexture = std::move(texture);
}

std::shared_ptr<gpu::Texture> DS_2D_Light::DropPicture() {
  std::shared_ptr<gpu::Texture> texture = upload ? upload->Target() : pictureQuad.picture.texture;
  upload.reset();
  preparing.reset();
  if (!preparedApart) return nullptr;
  pictureQuad.picture.texture.reset();
  pictureQuad.drawTexture.reset();
  sceneSoFar.reset();
  return texture;
}

void DS_2D_Light::LoadPicture(ScreenContext& screen) {
  PictureQuad::Picture loaded;
  if (screen.store != nullptr) {
    const TextureSet& set = screen.store->GetTextureSet(pictureLink.Value());
    if (!set.textures.empty()) {
      const TextureRef& first = set.textures.front();
      if (first.texture && first.width > 0 && first.height > 0) {
        loaded = {first.texture, static_cast<std::uint32_t>(first.width), static_cast<std::uint32_t>(first.height),
                  first.aspect};
      }
    }
  }
  if (!loaded.texture) {
    loaded = BlackPicture(screen.device);
    std::fprintf(stderr,
                 "DS_2D_Light: the picture \"%s\" (%lld) could not be loaded; the scene shows black at %u x %u\n",
                 DiagnosticText(pictureLink.Path()).c_str(), static_cast<long long>(pictureLink.Stamp()), loaded.width,
                 loaded.height);
  }
  pictureQuad.picture = std::move(loaded);
  pictureQuad.drawTexture = pictureQuad.picture.texture;
  pictureQuad.PlaceCorners();
}

}  // namespace tl
