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

// Six frames (0 to 5) of twinkling stars, 128 × 128 with alpha, tileable.
DecodedImage DrawDemoStars(int frame);

// The lake scene's ripples: 256 × 256 signed slopes (V8U8, written as DDS), tiles both ways.
DecodedImage DrawDemoLakeRipples();

// The effect layers' masks: white, alpha where the effect shows.
DecodedImage DrawDemoMaskSeaFar();     // coast: the open sea
DecodedImage DrawDemoMaskSeaNear();    // coast: the foreground water
DecodedImage DrawDemoMaskClouds();     // coast: the clouds
DecodedImage DrawDemoMaskGulls();      // coast: where the gulls' copy flies
DecodedImage DrawDemoMaskGlints();     // coast: the sun's path on the sea
DecodedImage DrawDemoMaskSun();        // meadow: the setting sun
DecodedImage DrawDemoMaskSky();        // meadow: the upper sky
DecodedImage DrawDemoMaskFirelight();  // meadow: round the campfire
DecodedImage DrawDemoMaskFire();       // meadow: the flames

}  // namespace tl::assetgen
