#pragma once
// How large a picture is worth decoding: its size on the largest screen at the
// camera's largest zoom, never larger than the picture itself. Beyond that a
// texel would cover less than a screen pixel, and the memory would buy nothing
// the eye can see. Placement keeps using the picture's own size: only the
// texture is smaller.

#include <cstdint>

#include "drawing/screen_view.h"

namespace tl {

// `original` shown on a `screen` (back-buffer pixels) in picture position
// `position`, magnified by the camera up to `largestZoom`. Fit contains the
// picture in the screen; every other position covers it. Both sides are
// rounded up and keep at least one pixel; the aspect is kept.
PictureSize DecodedPictureSize(PictureSize original, PictureSize screen, float largestZoom, std::int32_t position);

}  // namespace tl
