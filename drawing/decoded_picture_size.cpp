#include "drawing/decoded_picture_size.h"

#include <algorithm>
#include <cmath>

namespace tl {

PictureSize DecodedPictureSize(PictureSize original, PictureSize screen, float largestZoom, std::int32_t position) {
  if (original.width == 0 || original.height == 0 || screen.width == 0 || screen.height == 0) return original;
  const double across = static_cast<double>(screen.width) / original.width;
  const double down = static_cast<double>(screen.height) / original.height;
  const double fitted = position == kPositionFit ? std::min(across, down) : std::max(across, down);
  // A zoom below 1 (or none at all) never shows the picture smaller than fitted.
  const double zoom = std::isfinite(largestZoom) ? std::max(1.0, static_cast<double>(largestZoom)) : 1.0;
  const double scale = fitted * zoom;
  if (scale >= 1.0) return original;
  const auto side = [scale](std::uint32_t length) {
    // Rounding noise (a zoom of 1.2 is not exact in a float) must not add a
    // pixel to a size that comes out whole.
    const double scaled = std::ceil(static_cast<double>(length) * scale - 1e-3);
    return std::clamp(static_cast<std::uint32_t>(scaled), std::uint32_t{1}, length);
  };
  return {side(original.width), side(original.height)};
}

}  // namespace tl
