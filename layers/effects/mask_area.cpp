/*
 * Finds the box round a mask's non-clear texels and grows such boxes. All values are in texture
 * units, clamped to [0, 1]. OpaqueArea scans the first level once. Grown widens a box by a reach.
 */
#include "layers/effects/mask_area.h"

#include <algorithm>
#include <vector>

#include "platform/gpu/resources.h"

namespace tl {

MaskArea MaskArea::Grown(float reach) const {
  // An empty box stays empty. A reach of zero, below zero or NaN, which fails reach > 0, leaves
  // the box unchanged.
  if (IsEmpty() || !(reach > 0.0f)) return *this;
  return MaskArea{std::max(u0 - reach, 0.0f), std::max(v0 - reach, 0.0f), std::min(u1 + reach, 1.0f),
                  std::min(v1 + reach, 1.0f)};
}

std::optional<MaskArea> OpaqueArea(gpu::Texture& mask) {
  const std::shared_ptr<gpu::Surface> level = mask.GetSurfaceLevel(0);
  if (!level) return std::nullopt;
  const gpu::SurfaceDesc desc = level->Desc();
  const std::vector<gpu::Argb> texels = level->ReadArgb();
  const int width = desc.width, height = desc.height;
  // A texel count that does not match width × height is treated as unreadable.
  if (width <= 0 || height <= 0 || texels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return std::nullopt;
  // The extremes start past the picture, so the first opaque texel sets all four. A right still
  // below 0 means no texel was opaque.
  int left = width, top = height, right = -1, bottom = -1;
  for (int y = 0; y < height; ++y) {
    const gpu::Argb* row = texels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    for (int x = 0; x < width; ++x) {
      // Alpha is the top byte of each ARGB texel.
      if ((row[x] >> 24) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return MaskArea{0, 0, 0, 0};
  // One texel more on each side: linear filtering reaches that far.
  const auto w = static_cast<float>(width), h = static_cast<float>(height);
  // Example: width 100 with opaque x from 10 to 19 gives u0 = 9/100 = 0.09 and u1 = 21/100 = 0.21.
  // The texel 19 ends at 20, and one more texel follows.
  return MaskArea{std::max(static_cast<float>(left - 1) / w, 0.0f), std::max(static_cast<float>(top - 1) / h, 0.0f),
                  std::min(static_cast<float>(right + 2) / w, 1.0f),
                  std::min(static_cast<float>(bottom + 2) / h, 1.0f)};
}

}  // namespace tl
