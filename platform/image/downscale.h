#pragma once
// Shrinking a decoded colour picture by averaging: every pixel of the result is
// the mean of the source pixels its area covers, so fine detail turns into its
// average colour instead of shimmering.

#include "platform/image/decoded_image.h"

namespace tl {

// The first frame of an A8R8G8B8 `image` at `size`, which must be no larger
// than the picture in either direction and not zero.
DecodedImage AveragedDown(const DecodedImage& image, ImageSize size);

}  // namespace tl
