// The masks of the demo project's effect layers: white pictures whose alpha
// says where an effect shows, at half the size of the landscape they lie on
// (an effect reads its mask at the picture's coordinates, whatever its size).
// Edges are soft, so that no effect ends on a hard line.

#include <algorithm>
#include <cmath>
#include <tuple>

#include "tools/assetgen/demo_pictures.h"
#include "tools/assetgen/paint.h"

namespace tl::assetgen {
namespace {

// A soft-edged ellipse: 1 inside, 0 outside, the edge `soft` wide (in units
// of the radii).
float Ellipse(float u, float v, float cu, float cv, float ru, float rv, float soft) {
  const float du = (u - cu) / ru, dv = (v - cv) / rv;
  return 1.0f - Smooth(1.0f - soft, 1.0f, std::sqrt(du * du + dv * dv));
}

DecodedImage Mask(std::uint32_t width, std::uint32_t height, float (*alpha)(float u, float v)) {
  return Draw(width, height, true, [alpha](float u, float v) { return Rgba{1, 1, 1, alpha(u, v)}; });
}

// Coast (1200 × 900): the open sea between the horizon and the foreground,
// right of the cliff.
float SeaFar(float u, float v) {
  const float band = Smooth(0.485f, 0.52f, v) * (1.0f - Smooth(0.74f, 0.8f, v));
  const float clearOfCliff = Smooth(0.31f, 0.34f, u) + Smooth(0.8f, 0.82f, v);
  return band * std::min(1.0f, clearOfCliff);
}

// Coast: the foreground water.
float SeaNear(float u, float v) { return Smooth(0.76f, 0.84f, v) * (1.0f - Smooth(0.62f, 0.78f, u) * 0.25f); }

// Coast: the two banks of cloud, drifting together.
float Clouds(float u, float v) {
  return std::max(Ellipse(u, v, 0.28f, 0.17f, 0.2f, 0.1f, 0.5f), Ellipse(u, v, 0.94f, 0.19f, 0.1f, 0.07f, 0.5f));
}

// Coast: where a copy of the gulls flies, (170, 40) pixels from the flock:
// a tight oval round each bird, so that little of the sky it lifts along
// shows (the sky is a touch lighter there).
float GullCopies(float u, float v) {
  const float x = u * 1200.0f, y = v * 900.0f;
  float alpha = 0.0f;
  // Each source gull (Gull() in demo_coast.cpp) moved by the offset, with its span.
  for (const auto& [gx, gy, span] :
       {std::tuple{780.0f, 245.0f, 9.0f}, {825.0f, 270.0f, 7.0f}, {870.0f, 230.0f, 5.0f}}) {
    // The wings rise above the body by up to half the span.
    const float dx = (x - gx) / (span + 4.0f), dy = (y - gy + span * 0.25f) / (3.0f + span * 0.4f);
    alpha = std::max(alpha, 1.0f - Smooth(0.6f, 1.0f, std::sqrt(dx * dx + dy * dy)));
  }
  return alpha;
}

// Coast: the sun's path on the sea, where glints twinkle.
float Glints(float u, float v) { return Ellipse(u, v, 0.78f, 0.74f, 0.07f, 0.22f, 0.6f) * Smooth(0.49f, 0.55f, v); }

// Meadow (1600 × 900): the setting sun and the glow round it.
float Sun(float u, float v) { return Ellipse(u, v, 0.7f, 0.49f, 0.16f, 0.2f, 0.7f); }

// Meadow: the darkening sky above the clouds, where the stars come out.
float Sky(float u, float v) { return (1.0f - Smooth(0.08f, 0.4f, v)) * (0.6f + 0.4f * Smooth(0.0f, 0.6f, u)); }

// Meadow: round the campfire on the near hill, where its light flickers.
float Firelight(float u, float v) { return Ellipse(u, v, 0.2125f, 0.77f, 0.1f, 0.14f, 0.8f); }

// Meadow: the flames' area, a campfire's outline narrowing from the logs at
// the bottom (v 0.82) to a point above (v 0.7).
float Fire(float u, float v) {
  const float height = std::clamp((0.825f - v) / 0.125f, 0.0f, 1.0f);  // 0 at the logs, 1 at the top
  const float halfWidth = 0.018f * (1.0f - height * height) + 0.002f;
  const float across = 1.0f - Smooth(0.6f, 1.0f, std::fabs(u - 0.2125f) / halfWidth);
  return across * (1.0f - Smooth(0.8f, 0.83f, v)) * Smooth(0.69f, 0.73f, v);
}

}  // namespace

DecodedImage DrawDemoMaskSeaFar() { return Mask(600, 450, SeaFar); }
DecodedImage DrawDemoMaskSeaNear() { return Mask(600, 450, SeaNear); }
DecodedImage DrawDemoMaskClouds() { return Mask(600, 450, Clouds); }
DecodedImage DrawDemoMaskGulls() { return Mask(600, 450, GullCopies); }
DecodedImage DrawDemoMaskGlints() { return Mask(600, 450, Glints); }
DecodedImage DrawDemoMaskSun() { return Mask(800, 450, Sun); }
DecodedImage DrawDemoMaskSky() { return Mask(800, 450, Sky); }
DecodedImage DrawDemoMaskFirelight() { return Mask(800, 450, Firelight); }
DecodedImage DrawDemoMaskFire() { return Mask(800, 450, Fire); }

}  // namespace tl::assetgen
