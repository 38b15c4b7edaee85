#pragma once
// The opaque black bars laid beside a fitted picture.

#include "drawing/screen_view.h"

namespace tl {

// A bar over the pixel rectangle from (left, top) to (right, bottom).
BarQuad Bar(float left, float top, float right, float bottom);
// The bar moved by (dx, dy) pixels.
BarQuad Moved(BarQuad bar, float dx, float dy);

}  // namespace tl
