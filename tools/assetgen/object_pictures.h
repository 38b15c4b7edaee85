#pragma once
// The pictures of the stock 3D objects and of the demo's falling leaves.

#include "platform/image/decoded_image.h"

namespace tl::assetgen {

DecodedImage DrawButterflyBody();  // 64 × 128 fur, opaque; v runs from head (0) to tail
DecodedImage DrawButterflyWing();  // 256 × 256 with alpha: hinge at u = 0, front at v = 0
DecodedImage DrawClockDial();      // 512 × 512 with alpha: a round dial, 12 o'clock at the top
DecodedImage DrawClockHand();      // 8 × 64, uniform across u, tip at v = 0
DecodedImage DrawDemoLeaf();       // 256 × 256 with alpha: an autumn maple leaf, stem at the bottom

}  // namespace tl::assetgen
