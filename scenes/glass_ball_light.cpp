/*
 * Drives the glass-ball slide. Every override falls back to DS_2D_Light when ballHidden is
 * non-zero; otherwise it keeps a BallLayout that LayOut rebuilds on each Advance, Resize,
 * SetPicturePosition, PushTarget and PopTarget. CreateDeviceResources loads the overlay, stand and
 * backdrop textures, builds the generated bump, mask and gradient textures and fills the ball and
 * stand strips, and RestoreDeviceResources sets the sampler and stage states the ball's passes
 * assume. Each frame Advance moves the spin clock and rebuilds the scroll quads or the bob value,
 * and FinishFrame ends the offscreen pass and draws the backdrop and then the ball. The pushing
 * flag, true between PushTarget and PopTarget, makes layout and camera measure against the target
 * instead of the back buffer.
 */
#include "scenes/glass_ball_light.h"

#include <algorithm>
#include <span>
#include <utility>

#include "archive/item.h"
#include "document/doc_res_manager.h"
#include "platform/gpu/device.h"
#include "platform/math/matrix.h"
#include "scenes/glass_ball_textures.h"

namespace tl {

namespace {

// Module named by the four default picture links the constructor builds, each paired with one of
// the class's picture ids.
constexpr char16_t kStockModule[] = u"shelfpack.dll";
// By the header's formula the derived factor is 1 + 0.02 × value, so a stored 50 gives a factor of
// 2 and the spin phase grows twice as fast.
constexpr float kSpinScale = 0.02f, kSpinOffset = 1.0f;
constexpr std::uint32_t kDefaultBallSize = 100;
// Half the ball square's side: Square(-256, -256, 256, 256) gives the 512-unit square that both
// the ball's passes and the mask pass draw.
constexpr float kBallHalf = 256;
// The stand below the ball, in the ball camera's units.
constexpr float kStandLeft = -230.4f, kStandRight = 232.9f;
constexpr float kStandBottom = -372.19293f, kStandTop = -185.61412f;
// Vertex colour of the scroll quads; their stage 0 selects only the texture.
constexpr gpu::Argb kWhite = 0xFFFFFFFF;

// A strip of four corners, bottom-left, top-left, bottom-right, top-right,
// with the first coordinate pair over the whole picture.
std::array<DX_V::PTT, 4> Square(float left, float bottom, float right, float top) {
  // v is 1 on the bottom edge and 0 on the top, so the picture's top row meets the quad's higher
  // y.
  return {{{left, bottom, 0, 0, 1}, {left, top, 0, 0, 0}, {right, bottom, 0, 1, 1}, {right, top, 0, 1, 0}}};
}

// Writes nothing when the locked span holds fewer than N vertices, as for a mesh whose buffer was
// never created; the bar meshes are refilled through this on every layout.
template <class V, std::size_t N>
void Fill(DS_SimpleMesh<V>& mesh, const std::array<V, N>& vertices) {
  const std::span<V> locked = mesh.LockVertices();
  if (locked.size() < N) return;
  std::copy(vertices.begin(), vertices.end(), locked.begin());
  mesh.UnlockVertices();
}

// Four vertices as a strip make the two triangles of one quad; Static suits the ball and stand
// filled once, Dynamic the bars refilled by every LayOut.
template <class V>
void MakeStrip(DS_SimpleMesh<V>& mesh, gpu::Device* device, gpu::Usage usage) {
  mesh.primitiveType = gpu::PrimitiveType::TriangleStrip;
  mesh.primitiveCount = 2;
  mesh.CreateVertexBuffer(device, 4, usage);
}

// Returns the first texture of the link's texture set, or null with no store or an empty set. It
// writes `size` only for positive dimensions, so the caller's prior value stays as the fallback.
std::shared_ptr<gpu::Texture> FirstFrame(ScreenContext& screen, const DS_ImageFileLink& link,
                                         PictureSize* size = nullptr) {
  if (screen.store == nullptr) return nullptr;
  const TextureSet& set = screen.store->GetTextureSet(link.Value());
  if (set.textures.empty()) return nullptr;
  const TextureRef& first = set.textures.front();
  if (size != nullptr && first.width > 0 && first.height > 0) {
    *size = {static_cast<std::uint32_t>(first.width), static_cast<std::uint32_t>(first.height)};
  }
  return first.texture;
}

// A pre-transformed textured quad from CPU memory.
void DrawScreenQuad(gpu::Device& device, const std::array<DX_V::TLCT, 4>& quad) {
  device.SetFVF(DX_V::TLCT::kFvf);
  device.DrawPrimitiveUP(gpu::PrimitiveType::TriangleStrip, 2, std::as_bytes(std::span(quad)), sizeof(DX_V::TLCT));
}

// Stage 1 on, selecting `texture` at the camera-space position's coordinates;
// with no texture it is switched off instead, so it does not read white.
void UseStageOne(gpu::Device& device, const std::shared_ptr<gpu::Texture>& texture) {
  device.SetTexture(1, texture);
  device.SetTextureStageState(1, gpu::StageState::ColorOp,
                              texture ? gpu::TextureOp::SelectArg1 : gpu::TextureOp::Disable);
}

// Wrap is stage 1's resting mode, set in RestoreDeviceResources and returned to right after the
// mask pass.
void SetStageOneAddress(gpu::Device& device, gpu::TextureAddress address) {
  device.SetSamplerState(1, gpu::SamplerState::AddressU, address);
  device.SetSamplerState(1, gpu::SamplerState::AddressV, address);
}

}  // namespace

// Both overlays start on, the motion starts as bob and the ball size as 100; the four pictures
// point at the stock module's ids.
DS_GlassBallLight::DS_GlassBallLight()
    : overlay1Picture(FileLinkKey{kStockModule, kGlintsId}),
      overlay2Picture(FileLinkKey{kStockModule, kRimId}),
      standPicture(FileLinkKey{kStockModule, kStandId}),
      backdropPicture(FileLinkKey{kStockModule, kBackdropId}) {
  spinSpeed.SetScaleAndOffset(kSpinScale, kSpinOffset);
  ballSize.SetValue(kDefaultBallSize);
  overlay1On.SetValue(1);
  overlay2On.SetValue(1);
  motionMode.SetValue(kBallBob);
}

DS_GlassBallLight::~DS_GlassBallLight() = default;

// Reads fields in exactly the order Write writes them, starting after this class's header, which
// Write puts first. spinSpeed uses ReadAndSet so its derived factor is updated too. The base
// section carries its own header, which is read here to pass its version on.
void DS_GlassBallLight::ReadItem(DS_IOF_Virtual& stream, std::uint32_t /*version*/) {
  // 1.
  overlay1Picture.ReadRaw(stream);
  overlay2Picture.ReadRaw(stream);
  standPicture.ReadRaw(stream);
  backdropPicture.ReadRaw(stream);
  // 2. to 6.
  spinSpeed.ReadAndSet(stream);
  ballPosition.ReadRaw(stream);
  ballSize.ReadRaw(stream);
  lensDepth.ReadRaw(stream);
  overlay1On.ReadRaw(stream);
  overlay2On.ReadRaw(stream);
  standOn.ReadRaw(stream);
  backdropMode.ReadRaw(stream);
  motionMode.ReadRaw(stream);
  gradientTop.ReadRaw(stream);
  gradientBottom.ReadRaw(stream);
  // 7.
  DS_2D_Light::ReadItem(stream, ReadItemHeader(stream).version);
}

// Any field added here must be read at the same place in ReadItem, or every later field, including
// the base section, is read misaligned.
void DS_GlassBallLight::Write(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  overlay1Picture.Write(stream);
  overlay2Picture.Write(stream);
  standPicture.Write(stream);
  backdropPicture.Write(stream);
  spinSpeed.Write(stream);
  ballPosition.Write(stream);
  ballSize.Write(stream);
  lensDepth.Write(stream);
  overlay1On.Write(stream);
  overlay2On.Write(stream);
  standOn.Write(stream);
  backdropMode.Write(stream);
  motionMode.Write(stream);
  gradientTop.Write(stream);
  gradientBottom.Write(stream);
  DS_2D_Light::Write(stream);
}

std::int32_t DS_GlassBallLight::BackdropPositionFor(std::int32_t position) const {
  return backdropMode.Value() == kBackdropPicture ? position : kPositionFill;
}

// The bar meshes are drawn only for a backdrop picture laid out at Fit; with the gradient the
// backdrop position is always Fill and no bars show.
bool DS_GlassBallLight::BarsShown() const {
  return backdropMode.Value() == kBackdropPicture && backdropPosition == kPositionFit;
}

// With the ball shown, the current backdrop position and target size are saved, the backdrop
// position follows the pushed position, and the layout is rebuilt for the new target.
void DS_GlassBallLight::PushTarget(ScreenContext& screen, TargetPair& target, std::int32_t position) {
  if (ballHidden.Value() != 0) {
    DS_2D_Light::PushTarget(screen, target, position);
    return;
  }
  // Must be set before LayOut, which reads it to keep the rect in target units instead of scaling
  // it to the back buffer.
  pushing = true;
  savedBackdropPosition = backdropPosition;
  backdropPosition = BackdropPositionFor(position);
  savedWidth = targetWidth;
  savedHeight = targetHeight;
  DS_2D_Light::PushTarget(screen, target, position);
  // LayOut leaves the view fitted to the backdrop at Fit; the Fit below refits it to the scene
  // picture at the pushed position.
  LayOut(screen, targetWidth, targetHeight);
  // What is drawn into the target is laid out as the 2D scene's push left it.
  screen.view.Fit(screen.device, targetWidth, targetHeight, LoadedPictureSize(), position, true);
}

void DS_GlassBallLight::PopTarget(ScreenContext& screen) {
  if (ballHidden.Value() != 0) {
    DS_2D_Light::PopTarget(screen);
    return;
  }
  // Cleared before the base pop and LayOut so the layout is scaled to the back buffer again.
  pushing = false;
  DS_2D_Light::PopTarget(screen);
  // The position the base pop left in the view, taken before LayOut's own fits.
  const std::int32_t restored = screen.view.position;
  // The gradient always takes Fill, whatever was saved at the push.
  backdropPosition = backdropMode.Value() == kBackdropPicture ? savedBackdropPosition : kPositionFill;
  LayOut(screen, targetWidth, targetHeight);
  // Drawing goes on where it was before the push, laid out as it was.
  screen.view.Fit(screen.device, targetWidth, targetHeight, LoadedPictureSize(), restored, false);
}

// The base goes first so LoadedPictureSize is available to LoadBackdrop below.
void DS_GlassBallLight::CreateDeviceResources(ScreenContext& screen) {
  DS_2D_Light::CreateDeviceResources(screen);
  overlay1Texture = FirstFrame(screen, overlay1Picture);
  overlay2Texture = FirstFrame(screen, overlay2Picture);
  standTexture = FirstFrame(screen, standPicture);
  // The generated textures need a device; without one, bumpMap, mask and gradient keep what they
  // held before.
  if (screen.device != nullptr) MakeGeneratedTextures(*screen.device);
  MakeStrip(ballQuad, screen.device, gpu::Usage::Static);
  Fill(ballQuad, Square(-kBallHalf, -kBallHalf, kBallHalf, kBallHalf));
  MakeStrip(standQuad, screen.device, gpu::Usage::Static);
  Fill(standQuad, Square(kStandLeft, kStandBottom, kStandRight, kStandTop));
  for (DS_SimpleMesh<DX_V::TLC>& bar : barMeshes) MakeStrip(bar, screen.device, gpu::Usage::Dynamic);
  // The gradient goes first, so it stays the backdrop whenever the mode is gradient or the
  // backdrop picture has no texture.
  backdropTexture = gradient;
  // In picture mode the backdrop follows the scene's picture position; in gradient mode it is
  // Fill.
  backdropPosition = BackdropPositionFor(picturePosition);
  LoadBackdrop(screen);
}

// Pitches are the bytes per row: two int16 per bump texel gives 4 × size, one byte per mask texel
// gives size, one uint32 per gradient texel gives 4 × size. The gradient is baked from the colours
// held at this call; it is only rebuilt when this runs again.
void DS_GlassBallLight::MakeGeneratedTextures(gpu::Device& device) {
  const std::vector<std::int16_t> bump = BallBumpMap();
  bumpMap = device.CreateTextureFromPixels(kBallBumpSize, kBallBumpSize, 1, gpu::Format::V16U16,
                                           std::as_bytes(std::span(bump)), std::size_t{4} * kBallBumpSize);
  const std::vector<std::uint8_t> alpha = BallMask();
  mask = device.CreateTextureFromPixels(kBallMaskSize, kBallMaskSize, 1, gpu::Format::A8,
                                        std::as_bytes(std::span(alpha)), kBallMaskSize);
  const std::vector<std::uint32_t> rows = BallGradient(gradientTop.Value(), gradientBottom.Value());
  gradient = device.CreateTextureFromPixels(kBallGradientSize, kBallGradientSize, 1, gpu::Format::A8R8G8B8,
                                            std::as_bytes(std::span(rows)), std::size_t{4} * kBallGradientSize);
}

void DS_GlassBallLight::LoadBackdrop(ScreenContext& screen) {
  // A backdrop picture that cannot be loaded takes the scene picture's size,
  // so that the layout never divides by a size of 0, and the gradient stays.
  backdropSize = LoadedPictureSize();
  backdropPictureTexture = FirstFrame(screen, backdropPicture, &backdropSize);
  // In gradient mode the backdrop picture's texture and size are still taken, but the gradient
  // stays and no relayout happens.
  if (backdropMode.Value() != kBackdropPicture) return;
  if (backdropPictureTexture) backdropTexture = backdropPictureTexture;
  // Relays the layout out with the new backdropSize.
  Resize(screen, targetWidth, targetHeight);
}

// Sets the sampler and stage states that DrawBall and DrawBackdrop rely on but do not set
// themselves.
void DS_GlassBallLight::RestoreDeviceResources(ScreenContext& screen) {
  DS_2D_Light::RestoreDeviceResources(screen);
  if (screen.device == nullptr) return;
  gpu::Device& device = *screen.device;
  SetStageOneAddress(device, gpu::TextureAddress::Wrap);
  device.SetSamplerState(1, gpu::SamplerState::MinFilter, gpu::TextureFilter::Linear);
  device.SetSamplerState(1, gpu::SamplerState::MagFilter, gpu::TextureFilter::Linear);
  device.SetSamplerState(0, gpu::SamplerState::MinFilter, gpu::TextureFilter::Linear);
  device.SetSamplerState(0, gpu::SamplerState::MagFilter, gpu::TextureFilter::Linear);
  device.SetSamplerState(0, gpu::SamplerState::MipFilter, gpu::TextureFilter::Linear);
  // With this diagonal matrix a bump texel (du, dv) moves stage 1's coordinates by (0.2 du, 0.25
  // dv); at the bump map's largest slope, 25,600 of 32,767, that is about 0.16 in u and 0.2 in v.
  // Scale 1 and offset 0 leave luminance unchanged.
  device.SetTextureStageState(0, gpu::StageState::BumpEnvMat00, 0.2f);
  device.SetTextureStageState(0, gpu::StageState::BumpEnvMat01, 0.0f);
  device.SetTextureStageState(0, gpu::StageState::BumpEnvMat10, 0.0f);
  device.SetTextureStageState(0, gpu::StageState::BumpEnvMat11, 0.25f);
  device.SetTextureStageState(0, gpu::StageState::BumpEnvLScale, 1.0f);
  device.SetTextureStageState(0, gpu::StageState::BumpEnvLOffset, 0.0f);
  // Stage 0 reads its texture as the first argument in every pass of the ball.
  device.SetTextureStageState(0, gpu::StageState::ColorArg1, gpu::TextureArg::Texture);
  // Stage 1's arguments; the pass switches it on only while it has a texture.
  device.SetTextureStageState(1, gpu::StageState::ColorArg1, gpu::TextureArg::Texture);
  device.SetTextureStageState(1, gpu::StageState::ColorArg2, gpu::TextureArg::Current);
  device.SetTextureStageState(1, gpu::StageState::AlphaOp, gpu::TextureOp::Disable);
}

// Only the scroll texture is dropped here; the others are reassigned on the next
// CreateDeviceResources.
void DS_GlassBallLight::ReleaseDeviceResources(ScreenContext& screen) {
  DS_2D_Light::ReleaseDeviceResources(screen);
  scrollTexture.reset();
}

// Always passes false to the base, whatever the caller asks for.
void DS_GlassBallLight::RenderBackground(ScreenContext& screen, bool /*clearOnly*/) {
  DS_2D_Light::RenderBackground(screen, false);
}

// The layout is rebuilt every frame while the ball shows, so changes to ball size, lens depth or
// backdrop apply on the next frame.
void DS_GlassBallLight::Advance(ScreenContext& screen, float time) {
  DS_2D_Light::Advance(screen, time);
  if (ballHidden.Value() == 0) LayOut(screen, targetWidth, targetHeight);
  // Motion 1.
  const std::int32_t mode = motionMode.Value();
  // The clock is not advanced in still mode, so on leaving it the phase jumps by the time spent
  // still.
  if (mode == kBallStill) {
    bobValue = 0;
    return;
  }
  // 2.
  spin.Advance(time, spinSpeed.Derived());
  // 3. and 4.
  if (mode == kBallScrollLeft || mode == kBallScrollRight) {
    bobValue = 0;
    const PictureSize back = BackBufferSize(screen.device).value_or(PictureSize{targetWidth, targetHeight});
    const auto width = static_cast<float>(back.width), height = static_cast<float>(back.height);
    // At accumulator 1.0, mode 2 gives a = 0.5 and mode 1 gives a = -0.5, both giving f = 0.5. The
    // first copy then spans [0.5w, 1.5w] and the second spans [-0.5w, 0.5w], so the two tile the
    // output with the seam at mid-width.
    const float f = ScrollFraction(spin.Accumulator(), mode);
    // The second copy always starts one width to the left of the first, so the two together cover
    // the whole output for any f in [0, 1).
    const float lefts[2] = {f * width, -(1 - f) * width};
    for (std::size_t i = 0; i < scrollQuads.size(); ++i) {
      const float left = lefts[i], right = left + width;
      // Output pixels with y down: v = 1 on the bottom row (y = height) and 0 on the top, with z 0
      // and rhw 1.
      scrollQuads[i] = {{{left, height, 0, 1, kWhite, 0, 1},
                         {left, 0, 0, 1, kWhite, 0, 0},
                         {right, height, 0, 1, kWhite, 1, 1},
                         {right, 0, 0, 1, kWhite, 1, 0}}};
    }
  } else if (mode == kBallBob) {
    bobValue = BobValue(spin.Accumulator());
  }
}

// With the ball shown, LayOut runs the base Resize itself, so the base is not called again here.
void DS_GlassBallLight::Resize(ScreenContext& screen, std::uint32_t width, std::uint32_t height) {
  if (ballHidden.Value() != 0) {
    DS_2D_Light::Resize(screen, width, height);
    return;
  }
  LayOut(screen, width, height);
}

// With the ball shown, the user's position reaches only the backdrop position; the scene itself is
// laid out by LayOut.
void DS_GlassBallLight::SetPicturePosition(ScreenContext& screen, std::int32_t position) {
  if (ballHidden.Value() != 0) {
    DS_2D_Light::SetPicturePosition(screen, position);
    return;
  }
  backdropPosition = BackdropPositionFor(position);
  LayOut(screen, targetWidth, targetHeight);
}

// The offscreen scene is needed only when the ball is drawn.
bool DS_GlassBallLight::NeedsSceneTexture() const { return ballHidden.Value() == 0; }

void DS_GlassBallLight::LayOut(ScreenContext& screen, std::uint32_t width, std::uint32_t height) {
  // The view belongs to the screen and outlives this slide: its picture
  // position stays the user's, whatever the ball's own fits use.
  const std::int32_t userPosition = screen.view.position;
  // 1. and 2.
  DS_2D_Light::Resize(screen, width, height);
  // The camera, shift and scale composed below come from this fit of the backdrop at its own
  // position.
  screen.view.Fit(screen.device, width, height, backdropSize, backdropPosition, false);
  // 3.
  const float w = static_cast<float>(width == 0 ? 1u : width), h = static_cast<float>(height == 0 ? 1u : height);
  ContainedRect rect = ContainPicture(w, h, backdropSize);
  // When drawing to the back buffer, the rect is scaled from target units to back-buffer pixels:
  // target 800 × 600 with back buffer 1600 × 1200 gives sx = sy = 2, doubling every member. While
  // pushing, it stays in target units.
  if (!pushing) {
    if (const std::optional<PictureSize> back = BackBufferSize(screen.device)) {
      const float sx = static_cast<float>(back->width) / w, sy = static_cast<float>(back->height) / h;
      rect = {rect.x0 * sx, rect.y0 * sy, rect.fw * sx, rect.fh * sy};
    }
  }
  // 4. to 8.
  const ScreenView& view = screen.view;
  layout = LayOutBall(view.cameraMatrix * view.fillShift * view.fillScale, rect, backdropSize, ballSize.Value(),
                      lensDepth.Value());
  // Bar geometry changes with every layout, hence the dynamic bar meshes.
  for (std::size_t i = 0; i < barMeshes.size(); ++i) Fill(barMeshes[i], layout.bars[i]);
  // 9.
  screen.view.Fit(screen.device, width, height, backdropSize, kPositionFit, false);
  // The final Fit may move the view's position; the user's position is put back.
  screen.view.position = userPosition;
}

BallCamera DS_GlassBallLight::AimCamera(ScreenContext& screen, bool refraction) const {
  BallCameraInputs in;
  in.refraction = refraction;
  in.ballPosition = ballPosition.Value();
  in.lensDepth = lensDepth.Value();
  in.target = {targetWidth, targetHeight};
  // While pushing, the ball draws into the target; otherwise into the back buffer, falling back to
  // the target size when that is unknown.
  in.output = pushing ? in.target : BackBufferSize(screen.device).value_or(in.target);
  in.picture = LoadedPictureSize();
  in.backdrop = backdropSize;
  in.backdropPicture = backdropMode.Value() == kBackdropPicture;
  in.bobValue = bobValue;
  return AimBallCamera(layout, in);
}

void DS_GlassBallLight::FinishFrame(ScreenContext& screen) {
  if (ballHidden.Value() != 0 || screen.device == nullptr) {
    DS_2D_Light::FinishFrame(screen);
    return;
  }
  gpu::Device& device = *screen.device;
  // 1.
  device.SetRenderState(gpu::RenderState::AlphaBlendEnable, false);
  device.SetRenderState(gpu::RenderState::CullMode, gpu::Cull::None);
  // Read before EndOffscreen ends the offscreen pass.
  const bool offscreen = targets.IsBegun();
  // 2.
  const std::int32_t mode = motionMode.Value();
  // Scrolling needs the finished offscreen scene, so it only happens with offscreen targets.
  if (offscreen && (mode == kBallScrollLeft || mode == kBallScrollRight)) Scroll(screen);
  // 3. Without offscreen targets the ball shows the plain picture.
  const TargetPair& pair = EndOffscreen(screen, false);
  const std::shared_ptr<gpu::Texture> sceneTexture =
      offscreen && pair.CurrentTexture() ? pair.CurrentTexture() : pictureQuad.picture.texture;
  // 4.
  DrawBackdrop(device);
  // 5. to 10.
  DrawBall(screen, device, sceneTexture);
}

// SwapPair supplies the finished scene; with none, nothing is drawn. Stage 0 shows only that
// texture and stage 1 is off while the two quads from Advance are drawn.
void DS_GlassBallLight::Scroll(ScreenContext& screen) {
  gpu::Device& device = *screen.device;
  scrollTexture = targets.SwapPair(screen.device);
  if (!scrollTexture) return;
  device.SetTexture(0, scrollTexture);
  device.SetTextureStageState(0, gpu::StageState::ColorOp, gpu::TextureOp::SelectArg1);
  device.SetTextureStageState(0, gpu::StageState::ColorArg1, gpu::TextureArg::Texture);
  UseStageOne(device, nullptr);
  for (const ScrollQuad& quad : scrollQuads) DrawScreenQuad(device, quad);
}

// Blending was turned off in FinishFrame, so the backdrop quad replaces what lies beneath it.
void DS_GlassBallLight::DrawBackdrop(gpu::Device& device) {
  device.SetTexture(0, backdropTexture);
  device.SetTextureStageState(0, gpu::StageState::ColorOp, gpu::TextureOp::SelectArg1);
  device.SetTextureStageState(0, gpu::StageState::ColorArg1, gpu::TextureArg::Texture);
  UseStageOne(device, nullptr);
  DrawScreenQuad(device, layout.backdropQuad);
}

// The Texture1 matrix maps stage 1's camera-space positions to the scene texture's coordinates.
void DS_GlassBallLight::UseCamera(gpu::Device& device, const BallCamera& aimed) const {
  device.SetTransform(gpu::TransformType::World, aimed.world);
  device.SetTransform(gpu::TransformType::View, aimed.view);
  device.SetTransform(gpu::TransformType::Projection, aimed.projection);
  device.SetTransform(gpu::TransformType::Texture1, aimed.texture);
}

// Skips meshes whose vertex buffer was never created, as when there was no device.
void DS_GlassBallLight::DrawBallQuad(gpu::Device& device, const DS_SimpleMesh<DX_V::PTT>& quad) const {
  if (!quad.vertexBuffer) return;
  device.SetFVF(DX_V::PTT::kFvf);
  device.SetStreamSource(quad.vertexBuffer, 0, sizeof(DX_V::PTT));
  device.DrawPrimitive(quad.primitiveType, 0, quad.primitiveCount);
}

void DS_GlassBallLight::DrawBall(ScreenContext& screen, gpu::Device& device,
                                 const std::shared_ptr<gpu::Texture>& sceneTexture) {
  // Stage 1 reads the camera-space position through its texture matrix.
  device.SetTextureStageState(1, gpu::StageState::TexCoordIndex, gpu::TexCoordGen::CameraSpacePosition);
  device.SetTextureStageState(1, gpu::StageState::TextureTransformFlags, gpu::TextureTransform::Count2);
  // 5. The scene bent by the bump map.
  UseCamera(device, AimCamera(screen, true));
  device.SetTexture(0, bumpMap);
  // Stage 0 bends stage 1's coordinates by each bump texel before stage 1 samples the scene, which
  // gives the refraction.
  device.SetTextureStageState(0, gpu::StageState::ColorOp, gpu::TextureOp::BumpEnvMap);
  device.SetTextureStageState(0, gpu::StageState::ColorArg2, gpu::TextureArg::Current);
  device.SetTextureStageState(0, gpu::StageState::AlphaOp, gpu::TextureOp::Disable);
  UseStageOne(device, sceneTexture);
  DrawBallQuad(device, ballQuad);
  // 6.
  const BallCamera plain = AimCamera(screen, false);
  UseCamera(device, plain);
  // Every later pass blends by source alpha, so the overlays, the mask and the stand blend over
  // what is below through their own alpha.
  device.SetRenderState(gpu::RenderState::AlphaBlendEnable, true);
  device.SetRenderState(gpu::RenderState::SrcBlend, gpu::Blend::SrcAlpha);
  device.SetRenderState(gpu::RenderState::DestBlend, gpu::Blend::InvSrcAlpha);
  // ColorArg2 is still Current, which at stage 0 is the diffuse colour, so each texture is tinted
  // by it.
  device.SetTextureStageState(0, gpu::StageState::ColorOp, gpu::TextureOp::Modulate);
  device.SetTextureStageState(0, gpu::StageState::AlphaOp, gpu::TextureOp::SelectArg1);
  device.SetTextureStageState(0, gpu::StageState::AlphaArg1, gpu::TextureArg::Texture);
  UseStageOne(device, nullptr);
  // 7. A missing overlay draws nothing (an empty stage would read white).
  for (const auto& [on, texture] : {std::pair{overlay1On.Value(), overlay1Texture},
                                    std::pair{overlay2On.Value(), overlay2Texture}}) {
    if (on == 0 || !texture) continue;
    device.SetTexture(0, texture);
    DrawBallQuad(device, ballQuad);
  }
  // 8. The backdrop over the corners outside the ball's circle.
  device.SetTexture(0, mask);
  UseStageOne(device, backdropTexture);
  const PictureSize output =
      pushing ? PictureSize{targetWidth, targetHeight}
              : BackBufferSize(screen.device).value_or(PictureSize{targetWidth, targetHeight});
  // Maps the plain camera's coordinates onto the backdrop as laid out in the output, so the
  // corners match the backdrop drawn beneath.
  device.SetTransform(gpu::TransformType::Texture1, BackdropTextureMatrix(plain.texture, layout, output));
  // The ball's square reaches a pixel past the backdrop at the output's
  // edges; clamped, that pixel shows the backdrop's edge, not its far side.
  SetStageOneAddress(device, gpu::TextureAddress::Clamp);
  if (mask) DrawBallQuad(device, ballQuad);
  SetStageOneAddress(device, gpu::TextureAddress::Wrap);
  // 9.
  UseStageOne(device, nullptr);
  // The stand strip lies below the ball square, from y -372.19 to -185.61.
  if (standOn.Value() != 0 && standTexture) {
    device.SetTexture(0, standTexture);
    DrawBallQuad(device, standQuad);
  }
  // 10.
  device.SetTexture(0, nullptr);
  if (BarsShown()) {
    for (DS_SimpleMesh<DX_V::TLC>& bar : barMeshes) DrawFadeQuad(screen, bar);
  }
  // Back to the states the scene's own draws expect in the next frame.
  device.SetTextureStageState(1, gpu::StageState::TexCoordIndex, 1u);
  device.SetTextureStageState(1, gpu::StageState::TextureTransformFlags, gpu::TextureTransform::Disable);
  device.SetTextureStageState(0, gpu::StageState::ColorOp, gpu::TextureOp::SelectArg1);
  device.SetTextureStageState(0, gpu::StageState::ColorArg2, gpu::TextureArg::Diffuse);
  screen.view.ApplyTransforms(&device);
}

}  // namespace tl
