#pragma once
// A layer placed by a pixel rectangle (left, right, top, bottom) rather than
// by its view area: the outline quad over it and whether a scene point hits it.

#include <array>

#include "drawing/vertex_formats.h"
#include "params/media_rectangle.h"

namespace tl {

// The quad over the rectangle, z = 1: bottom-left, top-left, bottom-right,
// top-right, with texture corners to match.
void PlaceRectQuad(const MediaRectangle& rect, std::array<DX_V::PT, 4>& quad);
// left ≤ x ≤ right and top ≤ y ≤ bottom.
bool PlaceRectHit(const MediaRectangle& rect, float x, float y);

}  // namespace tl
