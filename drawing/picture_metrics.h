#pragma once
// PictureMetrics: the fitted picture as a scene of the screen last laid it
// out, read by layers. W × H (the picture's size in pixels) is the scene size
// that every layer converts its fractions of the view area with.
//
// One record per screen, in its ScreenContext: two screens of different sizes
// must not share one fit.

#include <array>
#include <cstdint>

#include "drawing/vertex_formats.h"

namespace tl {

struct PictureMetrics {
  // Back-buffer width ÷ target width and back-buffer height ÷ target height.
  float scaleX = 0;
  float scaleY = 0;
  // The picture contained in the output at its aspect, in back-buffer pixels:
  // bottom-left, top-left, bottom-right, top-right.
  std::array<DX_V::PT, 4> fittedQuad{{{0, 0, 1, 0, 1}, {0, 0, 1, 0, 0}, {0, 0, 1, 1, 1}, {0, 0, 1, 1, 0}}};
  std::uint32_t pictureWidth = 0;
  std::uint32_t pictureHeight = 0;
};

}  // namespace tl
