#pragma once
// The stock pictures of the resource packs: the default scene background, the
// loading image, two pictures of the saver's own resources and its icon.

#include "platform/image/decoded_image.h"

namespace tl::assetgen {

DecodedImage DrawBackground();  // 1280 × 720: dusk over rolling hills
DecodedImage DrawLoading();     // 512 × 512: threads spiralling round a bright centre
DecodedImage DrawWovenTile();   // 256 × 256: warp and weft crossing
DecodedImage DrawSoftGlow();    // 256 × 256 with alpha: a round glow
DecodedImage DrawIcon();        // 64 × 64 with alpha: a round woven badge

}  // namespace tl::assetgen
