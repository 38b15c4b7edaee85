#pragma once
// The pictures of the demo project: three landscapes for the slide show and
// five sprites (with alpha) for the layers drawn over it.

#include "platform/image/decoded_image.h"

namespace tl::assetgen {

DecodedImage DrawDemoMeadow();  // 1600 × 900: a summer meadow at dusk
DecodedImage DrawDemoCoast();   // 1200 × 900: cliffs, sea and islands under a calm sky
DecodedImage DrawDemoForest();  // 900 × 1200: a foggy forest under the moon

DecodedImage DrawDemoSparkle();   // 64 × 64: a soft round glow with a bright centre
DecodedImage DrawDemoPetal();     // 64 × 64: a pink petal
DecodedImage DrawDemoRaindrop();  // 16 × 64: a thin streak of light
DecodedImage DrawDemoGrass();     // 128 × 256: grass blades rooted at the bottom edge
DecodedImage DrawDemoFlower();    // 128 × 128: a five-petal flower

}  // namespace tl::assetgen
