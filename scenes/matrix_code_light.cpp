/*
 * Runs the glyph rain as a scene. It stores the settings, sizes the rain and its GPU buffers to
 * the picture, and draws the glyphs over the picture, over black, or over whatever the target
 * holds. CreateDeviceResources loads the glyph strip and calls RebuildRain, which
 * SetPicturePosition and OnPictureChanged call again; it makes one sprite slot a cell, split into
 * vertex chunks that share one index buffer. Each RenderBackground rebuilds a stale brightness
 * map, then UpdateSprites steps the rain and writes the chunks, and DrawGlyphs draws the sprites
 * written in that frame.
 */
#include "scenes/matrix_code_light.h"

#include <algorithm>
#include <array>
#include <span>

#include "archive/item.h"
#include "document/doc_res_manager.h"
#include "platform/gpu/device.h"

namespace tl {

namespace {

constexpr char16_t kStockModule[] = u"shelfpack.dll";
constexpr gpu::Argb kTransparentBlack = 0x00000000;
constexpr std::int32_t kCodeOverPicture = 0;
constexpr std::int32_t kCodeOverBlack = 1;

// Luma of an 0xAARRGGBB texel, channels in 0 … 1.
float Brightness(gpu::Argb texel) {
  const auto channel = [&](int shift) { return static_cast<float>(texel >> shift & 0xFF) / 255.0f; };
  // Rec. 601 luma weights, with alpha ignored: pure red 0xFFFF0000 gives 0.299, and white gives
  // about 1.
  return 0.299f * channel(16) + 0.587f * channel(8) + 0.114f * channel(0);
}

}  // namespace

// A version 1 item keeps this default strip link, because ReadItem reads no link for it.
DS_MatrixCodeLight::DS_MatrixCodeLight() : glyphPicture(FileLinkKey{kStockModule, kGlyphStripId}) {
  cellSize.SetValue(16);
  density.SetValue(20);
  spinnerCount.SetValue(50);
  insertMode.SetValue(2);
  // Scale before value: a stored value v derives alpha 1 − 0.01 × v, so 0 is opaque and 50 gives
  // 0.5.
  transparency.SetScaleAndOffset(-0.01f, 1.0f);
  transparency.SetValue(0);
}

DS_MatrixCodeLight::~DS_MatrixCodeLight() = default;

void DS_MatrixCodeLight::ReadItem(DS_IOF_Virtual& stream, std::uint32_t version) {
  // Read in exactly the order Write stores the fields; a change to one needs the same change in
  // the other.
  cellSize.ReadRaw(stream);
  density.ReadRaw(stream);
  spinnerCount.ReadRaw(stream);
  glowOn.ReadRaw(stream);
  displayMode.ReadRaw(stream);
  insertMode.ReadRaw(stream);
  glyphColor.ReadRaw(stream);
  brightColor.ReadRaw(stream);
  transparency.ReadAndSet(stream);
  if (version > 1) glyphPicture.ReadRaw(stream);
  // The base section has its own item header, and its version, not this class's, is passed on.
  DS_2D_Light::ReadItem(stream, ReadItemHeader(stream).version);
}

void DS_MatrixCodeLight::Write(DS_IOF_Virtual& stream) const {
  // Always stored as kVersion, so the link below is always written.
  WriteItemHeader(stream, kClassName, kVersion);
  cellSize.Write(stream);
  density.Write(stream);
  spinnerCount.Write(stream);
  glowOn.Write(stream);
  displayMode.Write(stream);
  insertMode.Write(stream);
  glyphColor.Write(stream);
  brightColor.Write(stream);
  transparency.Write(stream);
  glyphPicture.Write(stream);
  DS_2D_Light::Write(stream);
}

void DS_MatrixCodeLight::CreateDeviceResources(ScreenContext& screen) {
  DS_2D_Light::CreateDeviceResources(screen);
  Resize(screen, 1, 1);
  glyphTexture.reset();
  // Until a strip is found the count stays 2 and glyphTexture stays empty, so DrawGlyphs draws
  // nothing.
  glyphCount = GlyphCountOf(0, 0);
  if (screen.store != nullptr) {
    const TextureSet& strip = screen.store->GetTextureSet(glyphPicture.Value());
    if (!strip.textures.empty() && strip.textures.front().texture) {
      const TextureRef& first = strip.textures.front();
      glyphTexture = first.texture;
      // Negative sizes count as 0, and a strip 0 wide keeps the count at 2.
      glyphCount = GlyphCountOf(static_cast<std::uint32_t>(std::max(first.width, 0)),
                                static_cast<std::uint32_t>(std::max(first.height, 0)));
    }
  }
  // Rebuilt only once the count is known, since Recreate keeps it. Marking the map stale makes
  // display mode 1 read the picture again on the next render.
  RebuildRain(screen);
  brightnessStale = true;
}

void DS_MatrixCodeLight::RestoreDeviceResources(ScreenContext& screen) {
  DS_2D_Light::RestoreDeviceResources(screen);
  if (screen.device == nullptr) return;
  // Texture colour and alpha are multiplied by the vertex colour.
  screen.device->SetTextureStageState(0, gpu::StageState::ColorOp, gpu::TextureOp::Modulate);
  screen.device->SetTextureStageState(0, gpu::StageState::AlphaOp, gpu::TextureOp::Modulate);
}

void DS_MatrixCodeLight::Advance(ScreenContext& /*screen*/, float t) { time = t; }

void DS_MatrixCodeLight::SetPicturePosition(ScreenContext& screen, std::int32_t position) {
  DS_2D_Light::SetPicturePosition(screen, position);
  // RebuildRain starts an empty rain and new buffers for the picture as it now stands.
  RebuildRain(screen);
}

void DS_MatrixCodeLight::OnPictureChanged() {
  DS_2D_Light::OnPictureChanged();
  // With no prepared screen there is nothing to build on; CreateDeviceResources builds the rain
  // when one comes.
  if (preparedFor == nullptr) return;
  brightnessStale = true;
  RebuildRain(*preparedFor);
}

void DS_MatrixCodeLight::RebuildRain(ScreenContext& screen) {
  GlyphRainSettings settings;
  settings.cellSize = cellSize.Value();
  settings.density = density.Value();
  settings.spinnerCount = spinnerCount.Value();
  settings.glowOn = glowOn.Value() != 0;
  settings.insertMode = insertMode.Value();
  settings.glyphCount = glyphCount;
  rain.Recreate(settings, PictureWidth(), PictureHeight());
  // One slot a cell; the grid is at least 1 × 1, so this is never 0. Resetting drawnSprites keeps
  // the next step from treating the grid as full.
  spriteCount = static_cast<std::uint32_t>(rain.Cells().size());
  drawnSprites = 0;

  chunks.clear();
  indices.reset();
  if (screen.device == nullptr) return;
  // 20,000 cells make chunks of 16,383 and 3,617 sprites. 16,383 × 4 = 65,532 vertices keeps every
  // index inside a chunk within 16 bits.
  for (std::uint32_t first = 0; first < spriteCount; first += kMaxSpritesPerGlyphChunk) {
    Chunk chunk;
    chunk.sprites = std::min(spriteCount - first, kMaxSpritesPerGlyphChunk);
    chunk.vertices = screen.device->CreateVertexBuffer(std::size_t{chunk.sprites} * 4 * sizeof(DX_V::TLCT),
                                                       gpu::Usage::Dynamic);
    // One failed buffer drops every chunk and leaves indices empty, so no glyph is written or
    // drawn, while the rain still steps.
    if (!chunk.vertices) {
      chunks.clear();
      return;
    }
    chunks.push_back(std::move(chunk));
  }
  // Each chunk's vertices start at 0, so one index buffer sized for the largest chunk serves all
  // of them; a smaller chunk uses only its front.
  const std::uint32_t largest = std::min(spriteCount, kMaxSpritesPerGlyphChunk);
  indices = screen.device->CreateIndexBuffer(std::size_t{largest} * 6 * sizeof(std::uint16_t), gpu::Usage::Static);
  if (!indices) {
    chunks.clear();
    return;
  }
  const std::span<std::uint16_t> written = indices->Lock();
  // The size check skips the fill when the lock returns less than the whole buffer. Sprite s uses
  // vertices 4s to 4s + 3 as the triangles (0, 1, 2) and (2, 1, 3).
  for (std::uint32_t sprite = 0; sprite < largest && written.size() >= std::size_t{largest} * 6; ++sprite) {
    const auto base = static_cast<std::uint16_t>(4 * sprite);
    std::uint16_t* out = written.data() + std::size_t{sprite} * 6;
    for (int corner : {0, 1, 2, 2, 1, 3}) *out++ = static_cast<std::uint16_t>(base + corner);
  }
  indices->Unlock();
}

void DS_MatrixCodeLight::BuildBrightnessMap(gpu::Device& device) {
  // Marked fresh before anything can fail, so a failed build is not retried each frame. The
  // all-1.0 map leaves ordinary glyphs unscaled.
  brightnessStale = false;
  brightness.assign(std::size_t{kBrightnessMapSide} * kBrightnessMapSide, 1.0f);
  const std::shared_ptr<gpu::Texture>& picture = pictureQuad.picture.texture;
  auto target = device.CreateTexture(kBrightnessMapSide, kBrightnessMapSide, 1, gpu::Usage::RenderTarget,
                                     gpu::Format::A8R8G8B8);
  // Without a target the glyphs keep their full alpha.
  if (!picture || !target) return;

  // Saves the target, depth surface, colour stage settings and blending changed below, to set them
  // back after the readback.
  const std::shared_ptr<gpu::Surface> savedTarget = device.GetRenderTarget(0);
  const std::shared_ptr<gpu::Surface> savedDepth = device.GetDepthStencilSurface();
  const std::uint32_t savedColorOp = device.GetTextureStageState(0, gpu::StageState::ColorOp);
  const std::uint32_t savedColorArg1 = device.GetTextureStageState(0, gpu::StageState::ColorArg1);
  const std::uint32_t savedBlend = device.GetRenderState(gpu::RenderState::AlphaBlendEnable);

  device.SetRenderTarget(0, target->GetSurfaceLevel(0));
  device.SetDepthStencilSurface(nullptr);
  // SelectArg1 on the texture copies the picture's colours unmodulated, and with blending off they
  // are written as they are.
  device.SetTextureStageState(0, gpu::StageState::ColorOp, gpu::TextureOp::SelectArg1);
  device.SetTextureStageState(0, gpu::StageState::ColorArg1, gpu::TextureArg::Texture);
  device.SetRenderState(gpu::RenderState::AlphaBlendEnable, false);
  device.SetTexture(0, picture);
  device.SetFVF(DX_V::TLCT::kFvf);
  constexpr auto side = static_cast<float>(kBrightnessMapSide);
  // One quad over the whole target, with texture coordinates 0 to 1, scales the picture down to
  // 256 × 256. The corners are in sprite order, so a two-triangle strip covers it.
  const std::array<DX_V::TLCT, 4> quad{{{0, side, 0, 1, 0xFFFFFFFF, 0, 1},
                                        {0, 0, 0, 1, 0xFFFFFFFF, 0, 0},
                                        {side, side, 0, 1, 0xFFFFFFFF, 1, 1},
                                        {side, 0, 0, 1, 0xFFFFFFFF, 1, 0}}};
  device.DrawPrimitiveUP(gpu::PrimitiveType::TriangleStrip, 2, std::as_bytes(std::span(quad)), sizeof(DX_V::TLCT));
  const std::vector<gpu::Argb> texels = target->GetSurfaceLevel(0)->ReadArgb();

  // Setting the target back sets its whole-surface viewport back too.
  device.SetRenderTarget(0, savedTarget);
  device.SetDepthStencilSurface(savedDepth);
  device.SetTextureStageState(0, gpu::StageState::ColorOp, savedColorOp);
  device.SetTextureStageState(0, gpu::StageState::ColorArg1, savedColorArg1);
  device.SetRenderState(gpu::RenderState::AlphaBlendEnable, savedBlend);

  // A readback of any other size leaves the map at 1.0. Otherwise each texel becomes one luma
  // value, in the same row order.
  if (texels.size() != brightness.size()) return;
  std::transform(texels.begin(), texels.end(), brightness.begin(), Brightness);
}

std::uint32_t DS_MatrixCodeLight::UpdateSprites(ScreenContext& screen) {
  const ScreenView& view = screen.view;
  const std::array<DX_V::PT, 4>& fitted = screen.metrics.fittedQuad;
  // At least 1, so an empty picture divides by 1 rather than 0.
  const auto width = static_cast<float>(std::max(PictureWidth(), 1u));
  const auto height = static_cast<float>(std::max(PictureHeight(), 1u));
  // 2. Picture pixels to back-buffer pixels.
  const float perPixelX = (fitted[2].x - fitted[0].x) / 2 / width;
  const float perPixelY = (fitted[0].y - fitted[1].y) / 2 / height;
  GlyphLook look;
  look.left = fitted[1].x;
  look.top = fitted[1].y;
  look.halfX = static_cast<float>(rain.CellSize()) * perPixelX;
  look.halfY = static_cast<float>(rain.CellSize()) * perPixelY;
  // 3.
  rain.FeedColumns(drawnSprites >= spriteCount);
  rain.ChangeFeeders();
  // 4.
  float offsetX = 0, offsetY = 0;
  // Offscreen, the scale inverts the view's inverse fill. Otherwise the scale comes from the
  // diagonal of the camera, fill shift and fill scale product, and the offsets from the placement.
  if (view.position == kPositionOffscreen) {
    look.scaleX = 1 / view.inverseFillX;
    look.scaleY = 1 / view.inverseFillY;
    offsetX = view.shiftX;
    offsetY = view.shiftY;
  } else {
    const Matrix m = view.cameraMatrix * view.fillShift * view.fillScale;
    look.scaleX = m.m[0][0];
    look.scaleY = m.m[1][1];
    offsetX = view.PlacementOffsetX();
    offsetY = view.PlacementOffsetY();
  }
  // The offsets are in picture pixels; 2 × perPixelX turns them into back-buffer pixels before the
  // view's scale applies.
  look.offsetX = look.scaleX * offsetX * 2 * perPixelX;
  look.offsetY = look.scaleY * offsetY * 2 * perPixelY;
  look.alpha = transparency.Derived();
  look.glyphColor = glyphColor.Value();
  look.brightColor = brightColor.Value();
  // Other modes leave the span empty, which turns the shading off.
  if (displayMode.Value() == kCodeOverBlack) look.brightness = brightness;
  // 5.
  std::vector<std::span<DX_V::TLCT>> locked;
  locked.reserve(chunks.size());
  for (Chunk& chunk : chunks) {
    // A failed lock gives an empty span, so WriteGlyphSprites skips that chunk and it is not
    // unlocked below.
    const std::span<std::byte> bytes = chunk.vertices->Lock();
    locked.emplace_back(reinterpret_cast<DX_V::TLCT*>(bytes.data()), bytes.size() / sizeof(DX_V::TLCT));
  }
  const std::uint32_t written = WriteGlyphSprites(rain, look, locked);
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    if (!locked[i].empty()) chunks[i].vertices->Unlock();
  }
  // 6.
  drawnSprites = written;
  return written;
}

void DS_MatrixCodeLight::RenderBackground(ScreenContext& screen, bool /*clearOnly*/) {
  // 1.
  DS_2D_Light::Advance(screen, time);
  // Built before UpdateSprites so this frame already reads the new map.
  if (screen.device != nullptr && displayMode.Value() == kCodeOverBlack && brightnessStale) {
    BuildBrightnessMap(*screen.device);
  }
  // 2. to 6.
  const std::uint32_t sprites = UpdateSprites(screen);
  if (screen.device == nullptr) return;
  gpu::Device& device = *screen.device;
  // Mode 1 clears to transparent black; any other value draws over whatever the target holds.
  if (displayMode.Value() == kCodeOverPicture) {
    DS_2D_Light::RenderBackground(screen, false);
  } else if (displayMode.Value() == kCodeOverBlack) {
    device.Clear(gpu::ClearFlags::Target, kTransparentBlack, 1.0f);
  }
  DrawGlyphs(device, sprites);
}

void DS_MatrixCodeLight::DrawGlyphs(gpu::Device& device, std::uint32_t sprites) {
  // Without its strip the code would be plain squares: it is not drawn.
  if (!glyphTexture || !indices || sprites == 0) return;
  device.SetRenderState(gpu::RenderState::CullMode, gpu::Cull::None);
  device.SetTextureStageState(0, gpu::StageState::ColorOp, gpu::TextureOp::Modulate);
  device.SetTextureStageState(0, gpu::StageState::ColorArg1, gpu::TextureArg::Texture);
  device.SetTextureStageState(0, gpu::StageState::ColorArg2, gpu::TextureArg::Diffuse);
  device.SetTextureStageState(0, gpu::StageState::AlphaOp, gpu::TextureOp::Modulate);
  device.SetTextureStageState(0, gpu::StageState::AlphaArg1, gpu::TextureArg::Texture);
  device.SetTextureStageState(0, gpu::StageState::AlphaArg2, gpu::TextureArg::Diffuse);
  device.SetRenderState(gpu::RenderState::AlphaBlendEnable, true);
  device.SetRenderState(gpu::RenderState::SrcBlend, gpu::Blend::SrcAlpha);
  device.SetRenderState(gpu::RenderState::DestBlend, gpu::Blend::InvSrcAlpha);
  device.SetTexture(0, glyphTexture);
  device.SetFVF(DX_V::TLCT::kFvf);
  device.SetIndices(indices);
  // The glyphs fill the chunks from the first; the sprites past them would
  // be drawn with alpha 0 and change no pixel, so they are left out.
  std::uint32_t left = sprites;
  for (const Chunk& chunk : chunks) {
    if (left == 0) break;
    const std::uint32_t count = std::min(left, chunk.sprites);
    device.SetStreamSource(chunk.vertices, 0, sizeof(DX_V::TLCT));
    // Each chunk draws its first count sprites from vertex 0 with the shared indices: count × 4
    // vertices and count × 2 triangles.
    device.DrawIndexedPrimitive(gpu::PrimitiveType::TriangleList, 0, 0, count * 4, 0, count * 2);
    left -= count;
  }
  // Blending is turned back off for whatever draws next.
  device.SetRenderState(gpu::RenderState::AlphaBlendEnable, false);
}

}  // namespace tl
