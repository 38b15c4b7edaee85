/*
 * Builds the drawing quad and the hit test for a layer placed by a pixel rectangle, turning each
 * integer edge into a float first.
 */
#include "layers/base/place_rect.h"

namespace tl {

void PlaceRectQuad(const MediaRectangle& rect, std::array<DX_V::PT, 4>& quad) {
  const auto x0 = static_cast<float>(rect.left.Value());
  const auto x1 = static_cast<float>(rect.right.Value());
  const auto y0 = static_cast<float>(rect.top.Value());
  const auto y1 = static_cast<float>(rect.bottom.Value());
  quad[0] = DX_V::PT{x0, y1, 1.0f, 0.0f, 1.0f};
  quad[1] = DX_V::PT{x0, y0, 1.0f, 0.0f, 0.0f};
  quad[2] = DX_V::PT{x1, y1, 1.0f, 1.0f, 1.0f};
  quad[3] = DX_V::PT{x1, y0, 1.0f, 1.0f, 0.0f};
}

bool PlaceRectHit(const MediaRectangle& rect, float x, float y) {
  // Every edge counts as inside, so a point on the border hits; a rectangle with left > right or
  // top > bottom is hit by no point.
  return static_cast<float>(rect.left.Value()) <= x && x <= static_cast<float>(rect.right.Value()) &&
         static_cast<float>(rect.top.Value()) <= y && y <= static_cast<float>(rect.bottom.Value());
}

}  // namespace tl
