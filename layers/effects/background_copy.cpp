/*
 * Reads, writes and clones the background-copy layer, and draws it by turning the pixel offset
 * into fractions of the picture size. It hands that pair to the loaded effect as "offset" before
 * drawing the effect quad.
 */
#include "layers/effects/background_copy.h"

#include <array>

#include "archive/item.h"
#include "drawing/ds_abrender.h"
#include "platform/gpu/effect.h"

namespace tl {

// The version is ignored: every stored form has the same fields, read in the order Write puts
// them, with wrapY before wrapX.
void DS_BackgroundCopy::ReadItem(DS_IOF_Virtual& stream, std::uint32_t /*version*/) {
  copyRect.ReadRaw(stream);
  wrapY.ReadRaw(stream);
  wrapX.ReadRaw(stream);
  DS_FX_Constructor::ReadLevel(stream);
}

void DS_BackgroundCopy::Write(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  copyRect.Write(stream);
  wrapY.Write(stream);
  wrapX.Write(stream);
  DS_FX_Constructor::WriteLevel(stream);
}

std::unique_ptr<DS_FX_Constructor> DS_BackgroundCopy::Clone() const {
  return std::make_unique<DS_BackgroundCopy>(*this);
}

void DS_BackgroundCopy::RenderEffect(ScreenContext& screen, DS_ABRender& scene) {
  if (!effect || scene.PictureWidth() == 0 || scene.PictureHeight() == 0) return;
  // 1. and 2.
  float x = static_cast<float>(copyRect.extraX.Value()) / static_cast<float>(scene.PictureWidth());
  float y = static_cast<float>(copyRect.extraY.Value()) / static_cast<float>(scene.PictureHeight());
  if (wrapY.Value() != 0) y += 1.0f;
  if (wrapX.Value() != 0) x += 1.0f;
  // 3. and 4.
  const std::array<float, 2> offset{x, y};
  effect->SetFloatArray("offset", offset);
  DrawEffectQuad(screen, scene);
}

}  // namespace tl
