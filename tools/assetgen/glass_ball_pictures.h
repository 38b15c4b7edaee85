#pragma once
// The glass ball's stock pictures: the glints and the rim laid over the ball,
// and the stand under it. The overlays cover the ball's square; the ball's
// circle has a radius of 0.992 of half the square (the backdrop covers the
// rest), so they are clear beyond it.

#include "platform/image/decoded_image.h"

namespace tl::assetgen {

// The ball's circle in units of half the overlay's side.
inline constexpr float kBallCircle = 0.992f;

DecodedImage DrawBallGlints();  // 256 × 256 with alpha: white highlights of a window and a lamp
DecodedImage DrawBallRim();     // 256 × 256 with alpha: the bright rim of the glass, clear in the middle
DecodedImage DrawBallStand();   // 512 × 256 with alpha: a brass cradle on a walnut foot, clear where the ball is

}  // namespace tl::assetgen
