/*
 * Makes the pattern brush. LoadEffect loads the frames of the pattern's picture set, and
 * AdvanceEffect steps through them by their durations on the effect clock. RenderEffect derives
 * repeat counts and a 2×2 coordinate transform from tile size, flips and angle before the common
 * draw. DS_PatternBrushC differs only in one extra section header around the same fields.
 * RenderEffect guards the frame index itself, so a frame list shorter than the durations cannot be
 * indexed past its end.
 */
#include "layers/effects/pattern_brush.h"

#include <array>

#include "archive/item.h"
#include "document/doc_res_manager.h"
#include "drawing/ds_abrender.h"
#include "drawing/screen_context.h"
#include "platform/gpu/effect.h"
#include "platform/math/matrix.h"

namespace tl {

namespace {

constexpr std::uint32_t kDefaultTileSize = 100;  // one pattern pixel a picture pixel
constexpr float kTileSizeScale = 0.01f;
// The negative X scale makes a stored 100 an offset of −1.0 in X but +1.0 in Y.
constexpr float kOffsetXScale = -0.01f;
constexpr float kOffsetYScale = 0.01f;

}  // namespace

// The offsets get their scale but keep their default values.
DS_PatternBrush::DS_PatternBrush() : DS_FX_Constructor(kEffectId) {
  tileSize.SetScaleAndOffset(kTileSizeScale, 0.0f);
  tileSize.SetValue(kDefaultTileSize);
  offsetX.SetScaleAndOffset(kOffsetXScale, 0.0f);
  offsetY.SetScaleAndOffset(kOffsetYScale, 0.0f);
}

// The field order must match WriteBrushFields. Both classes share it, and DS_PatternBrushC reads
// its inner header before calling it.
void DS_PatternBrush::ReadBrushFields(DS_IOF_Virtual& stream) {
  pattern.ReadRaw(stream);
  flipY.ReadRaw(stream);
  flipX.ReadRaw(stream);
  angle.ReadRaw(stream);
  tileSize.ReadAndSet(stream);
  offsetX.ReadAndSet(stream);
  offsetY.ReadAndSet(stream);
  DS_FX_Constructor::ReadLevel(stream);
}

void DS_PatternBrush::WriteBrushFields(DS_IOF_Virtual& stream) const {
  pattern.Write(stream);
  flipY.Write(stream);
  flipX.Write(stream);
  angle.Write(stream);
  tileSize.Write(stream);
  offsetX.Write(stream);
  offsetY.Write(stream);
  DS_FX_Constructor::WriteLevel(stream);
}

void DS_PatternBrush::ReadItem(DS_IOF_Virtual& stream, std::uint32_t /*version*/) { ReadBrushFields(stream); }

void DS_PatternBrush::Write(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  WriteBrushFields(stream);
}

std::unique_ptr<DS_FX_Constructor> DS_PatternBrush::Clone() const { return std::make_unique<DS_PatternBrush>(*this); }

void DS_PatternBrush::LoadEffect(ScreenContext& screen, std::shared_ptr<gpu::Texture> maskTexture) {
  DS_FX_Constructor::LoadEffect(screen, std::move(maskTexture));
  DS_DocResManager* store = screen.store;
  // Everything is reset before the store check, so with no store the size stays 0 and RenderEffect
  // draws nothing.
  frames.clear();
  durations.clear();
  patternWidth = patternHeight = 0;
  patternAspect = 1.0f;
  frameIndex = 0;
  if (store == nullptr) return;
  const TextureSet& set = pattern.Extension() == u".dll" ? store->GetModuleTextureSet(pattern.Value())
                                                         : store->GetTextureSet(pattern.Value());
  for (const TextureRef& frame : set.textures) frames.push_back(frame.texture);
  durations = set.durations;
  // A size of zero or below becomes 0, which RenderEffect treats as no pattern.
  patternWidth = set.width > 0 ? static_cast<std::uint32_t>(set.width) : 0;
  patternHeight = set.height > 0 ? static_cast<std::uint32_t>(set.height) : 0;
  patternAspect = set.aspect;
}

void DS_PatternBrush::AdvanceEffect(float time) {
  DS_FX_Constructor::AdvanceEffect(time);
  const float p = Phase();
  // If the phase went backwards, frame timing restarts from the new phase.
  if (p - frameStart < 0.0f) frameStart = p;
  if (durations.empty()) return;
  // An index past the list (the list changed under it) starts the pattern over.
  if (frameIndex >= durations.size()) frameIndex = 0;
  // At most one step per call. Example: with 3 frames, a frame of 0.5 ends once more than 0.5
  // phase has passed, and index 2 wraps to 0.
  if (durations[frameIndex] < p - frameStart) {
    frameStart = p;
    frameIndex = static_cast<std::uint32_t>((frameIndex + 1) % durations.size());
  }
}

void DS_PatternBrush::RenderEffect(ScreenContext& screen, DS_ABRender& scene) {
  // 1. No pattern (or no effect): nothing, not even the mask.
  if (patternHeight == 0 || patternWidth == 0 || !effect) return;
  // 2.
  if (!frames.empty()) effect->SetTexture("Pattern", frames[frameIndex < frames.size() ? frameIndex : 0]);
  // 3.
  const auto width = static_cast<float>(scene.PictureWidth());
  const auto height = static_cast<float>(scene.PictureHeight());
  // A tile size of 0 would divide by zero: it counts as the smallest size a value gives.
  const float z = tileSize.Value() == 0 ? kTileSizeScale : tileSize.Derived();
  const auto tileWidth = static_cast<float>(patternWidth) * z;
  const auto tileHeight = static_cast<float>(patternHeight) * z;
  // Example: an 800 × 600 picture, a 200 × 100 pattern and tileSize 100 (z 1) give tiles of 200 ×
  // 100, repeated 4 × 6 times.
  repeatX = width / tileWidth;
  repeatY = height / tileHeight;
  // 4. and 5.
  const std::array<float, 2> scale{static_cast<float>(patternWidth) / static_cast<float>(patternHeight), 1.0f};
  effect->SetFloatArray("scale", scale);
  const std::array<float, 2> offset{offsetX.Derived(), offsetY.Derived()};
  effect->SetFloatArray("offset", offset);
  // 6. to 8.
  float sx = repeatX, sy = repeatY;
  if (flipX.Value() != 0) sx = -sx;
  if (flipY.Value() != 0) sy = -sy;
  // Example: 90 degrees gives π/2 radians.
  const float theta = static_cast<float>(static_cast<std::int32_t>(angle.Value())) * kPi / 180.0f;
  // A flip negates a repeat count, so the mirror is part of the scaling applied before the
  // rotation. The upper-left 2×2 is passed row by row.
  const Matrix m = MatrixScaling(sx, sy, 1.0f) * MatrixRotationZ(theta);
  const std::array<float, 4> coordTransform{m.m[0][0], m.m[0][1], m.m[1][0], m.m[1][1]};
  effect->SetFloatArray("coord_transf", coordTransform);
  // 9.
  DrawEffectQuad(screen, scene);
}

// The version is ignored.
void DS_PatternBrushC::ReadItem(DS_IOF_Virtual& stream, std::uint32_t /*version*/) {
  // The inner header's name and version are not used.
  ReadItemHeader(stream);
  ReadBrushFields(stream);
}

void DS_PatternBrushC::Write(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  // The outer header is this class's, and the inner one is DS_PatternBrush's version 1.
  WriteItemHeader(stream, DS_PatternBrush::kClassName, DS_PatternBrush::kVersion);
  WriteBrushFields(stream);
}

std::unique_ptr<DS_FX_Constructor> DS_PatternBrushC::Clone() const { return std::make_unique<DS_PatternBrushC>(*this); }

}  // namespace tl
