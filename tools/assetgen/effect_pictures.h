#pragma once
// The stock pictures the effects and the discharge layer read: noise, a water
// bump map, a flame pattern and two bolts. The first three tile (the effects
// scroll them without end); the bolts join end to end along a chain of sprites.

#include "platform/image/decoded_image.h"

namespace tl::assetgen {

// Where a bolt picture's end caps stop: a sprite inside a chain shows only
// u from kBoltCapEnd to 1 - kBoltCapEnd, and that middle joins with itself.
inline constexpr float kBoltCapEnd = 0.195f;

DecodedImage DrawNoise();                // 256 × 256 grey, tiles both ways
DecodedImage DrawWaterBump();            // 256 × 256 normals (128 = 0, blue up), tiles both ways
DecodedImage DrawFirePattern();          // 128 × 256 grey flame tongues, tiles both ways
DecodedImage DrawColouredFirePattern();  // 128 × 256 with alpha: flame tongues in their colours, tiles both ways
DecodedImage DrawHeatBump();             // 256 × 256 normals of a gentle shimmer (128 = 0), tiles both ways
DecodedImage DrawJaggedBolt();           // 256 × 128 with alpha: two thin white-blue bolts stacked
DecodedImage DrawPlasmaBolt();           // 256 × 128 with alpha: two thick soft violet bolts stacked

}  // namespace tl::assetgen
