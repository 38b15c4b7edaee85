#pragma once
// The picture of the saver tests' still project: a dark blue card with a
// square of four flat colours in the middle, 600 × 400.

#include "platform/image/decoded_image.h"

namespace tl::assetgen {

DecodedImage DrawTestCard();

}  // namespace tl::assetgen
