// demo-coast: a calm coast in blue and teal. A grassy cliff and a sea stack
// stand on the left, distant islands sit in the haze of the horizon, the sea
// glitters under a high sun and a few gulls drift across the clouds.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "tools/assetgen/demo_pictures.h"
#include "tools/assetgen/paint.h"

namespace tl::assetgen {
namespace {

constexpr std::uint32_t kWidth = 1200, kHeight = 900;
constexpr float kAspect = static_cast<float>(kWidth) / static_cast<float>(kHeight);
constexpr float kPixelU = 1.0f / static_cast<float>(kWidth), kPixelV = 1.0f / static_cast<float>(kHeight);

constexpr float kHorizon = 0.48f;
constexpr float kSunU = 0.78f, kSunV = 0.17f;
constexpr Rgba kHaze{0.80f, 0.89f, 0.90f};
constexpr Rgba kSunlight{1.0f, 0.97f, 0.88f};

float SunDistance(float u, float v) { return std::hypot((u - kSunU) * kAspect, v - kSunV); }

float CloudDensity(float u, float v) {
  const float band = Smooth(0.04f, 0.16f, v) * Smooth(kHorizon - 0.02f, 0.30f, v);
  if (band <= 0) return 0;
  const float warp = Noise(u * 2.0f + 7.0f, v * 5.0f, 3);
  // Heaped clouds: denser low down, with rounded tops.
  return Smooth(0.50f, 0.68f, Noise(u * 5.0f + warp, v * 8.0f + warp * 1.5f) + (v - 0.3f) * 0.3f) * band;
}

Rgba Sky(float u, float v) {
  Rgba sky = Ramp({{0.0f, {0.20f, 0.40f, 0.62f}}, {0.6f, {0.48f, 0.70f, 0.82f}}, {1.0f, kHaze}}, v / kHorizon);
  const float sun = SunDistance(u, v);
  sky = Plus(sky, kSunlight, 0.35f * std::exp(-sun * 6.0f) + 0.4f * std::exp(-sun * 30.0f));
  const float density = CloudDensity(u, v);
  if (density > 0) {
    // Lit where the cloud thins towards the sun, shaded underneath.
    const float ahead = CloudDensity(u + (kSunU - u) * 0.03f, v + (kSunV - v) * 0.03f);
    const float lit = std::clamp((density - ahead) * 2.5f + 0.55f - (v - 0.25f) * 1.2f, 0.0f, 1.0f);
    const Rgba cloud = Mix(Rgba{0.56f, 0.66f, 0.76f}, Rgba{0.98f, 0.98f, 0.96f}, lit);
    sky = Mix(sky, cloud, density * 0.92f);
  }
  return sky;
}

// Islands far out on the horizon, blue with distance.
struct Island {
  float centre, halfWidth, height, seed;
};
constexpr std::array kIslands{
    Island{0.52f, 0.075f, 0.026f, 1.0f},
    Island{0.64f, 0.022f, 0.010f, 2.0f},
    Island{0.87f, 0.110f, 0.046f, 3.0f},
    Island{1.02f, 0.060f, 0.030f, 4.0f},
};

// The islands over the sky at (u, v) above the horizon.
Rgba Islands(float u, float v, Rgba sky) {
  for (const Island& island : kIslands) {
    const float across = (u - island.centre) / island.halfWidth;
    const float profile = 1 - across * across;
    if (profile <= 0) continue;
    const float rough = 0.75f + 0.5f * Noise(u * 60.0f, island.seed * 9.0f, 3);
    const float top = kHorizon - island.height * std::pow(profile, 0.6f) * rough;
    const float cover = Smooth(top - kPixelV, top + kPixelV, v);
    if (cover <= 0) continue;
    // Slopes that face the sun are lighter; mist lies along the water.
    const float sunward = std::clamp(0.5f + across * 0.6f, 0.0f, 1.0f);
    Rgba land = Mix(Rgba{0.42f, 0.56f, 0.66f}, Rgba{0.60f, 0.72f, 0.78f}, sunward * 0.6f);
    land = Mix(land, kHaze, 0.15f + 0.55f * Smooth(top, kHorizon, v));
    sky = Mix(sky, land, cover);
  }
  return sky;
}

// Noise laid on the water plane, `along` and `away` from the viewer, faded out
// before its finest octave shrinks below a pixel towards the horizon.
float WaterNoise(float along, float away, float depth, float frequency, int octaves) {
  const float finest = frequency * static_cast<float>(1 << (octaves - 1));
  // Rows of the sea per unit of `away` at this depth: depth² per unit of t.
  const float perPixel = finest * depth * depth / ((1 - kHorizon) * kHeight);
  const float fade = Smooth(0.6f, 0.25f, perPixel);
  if (fade <= 0) return 0;
  return fade * (Noise(along * frequency * 0.5f, away * frequency, octaves) - 0.5f);
}

Rgba Sea(float u, float v) {
  const float t = (v - kHorizon) / (1 - kHorizon);  // 0 at the horizon, 1 at the bottom
  Rgba sea = Ramp({{0.0f, {0.60f, 0.76f, 0.80f}}, {0.12f, {0.30f, 0.56f, 0.64f}}, {1.0f, {0.03f, 0.25f, 0.33f}}}, t);
  const float depth = 1.0f / (t + 0.03f);
  const float along = (u - 0.5f) * depth, away = depth;
  // A long swell, and choppy ripples crossing it nearer the viewer that mirror
  // the bright sky on their far sides.
  const float swell = WaterNoise(along, away, depth, 2.4f, 3);
  const float chop = WaterNoise(along + away * 0.3f, away, depth, 9.0f, 2) +
                     WaterNoise(along - away * 0.3f + 40.0f, away, depth, 11.0f, 2);
  sea = Scaled(sea, 1.0f + 0.5f * swell);
  sea = Mix(sea, Rgba{0.50f, 0.76f, 0.82f}, Smooth(0.08f, 0.35f, chop + swell * 0.5f) * 0.45f);
  sea = Mix(sea, Rgba{0.02f, 0.16f, 0.22f}, Smooth(-0.08f, -0.35f, chop) * 0.35f);
  // The sun's path on the water: a column of glitter, its sparks wider and
  // taller nearer the viewer.
  const float width = 0.025f + 0.08f * t;
  const float path = std::exp(-std::pow((u - kSunU) / width, 2.0f));
  const float sparkW = 2.0f + 9.0f * t, sparkH = 0.8f + 2.5f * t;
  const float glitter = Smooth(0.72f, 0.86f, Noise(u * kWidth / sparkW, v * kHeight / sparkH, 1));
  sea = Plus(sea, kSunlight, path * (0.25f * Smooth(0.4f, 0.0f, t) + 0.9f * glitter * Smooth(1.0f, 0.2f, t)));
  // Haze over the far water.
  return Mix(sea, kHaze, Smooth(0.08f, 0.0f, t) * 0.6f);
}

// The cliff on the left: a sloping grassy top, a face that leans out towards
// its foot, and its foot in the water.
float CliffTop(float u) {
  return 0.17f + 0.12f * u / 0.3f + 0.035f * (Noise(u * 14.0f, 2.0f, 3) - 0.5f) + 0.05f * Smooth(0.22f, 0.32f, u);
}
float CliffEdge(float v) {
  return 0.27f + 0.09f * (v - 0.2f) + 0.035f * (Noise(3.0f, v * 9.0f, 3) - 0.5f) +
         0.012f * (Noise(5.0f, v * 45.0f, 2) - 0.5f);
}
float CliffFoot(float u) { return 0.79f + 0.012f * std::sin(u * 23.0f) + 0.01f * (Noise(u * 30.0f, 6.0f, 2) - 0.5f); }

// A sea stack off the point of the cliff.
constexpr float kStackU = 0.44f, kStackTop = 0.655f, kStackFoot = 0.775f;
float StackHalfWidth(float v) {
  const float below = std::max(v - kStackTop, 0.0f);
  return 0.012f + 0.5f * below * below + 0.08f * below + 0.005f * (Noise(8.0f, v * 30.0f, 2) - 0.5f);
}

Rgba Rock(float u, float v, float fromEdge, float fromTop) {
  // The face breaks into weathered blocks, taller than wide, each turned a
  // little differently to the light, with shadowed cracks between them.
  const float warpU = Noise(v * 6.0f, u * 6.0f, 2) * 1.4f, warpV = Noise(u * 8.0f, v * 3.0f, 2) * 0.9f;
  const CellHit block = Cells(u * 16.0f + warpU, v * 4.5f + warpV, 11);
  const CellHit facet = Cells(u * 40.0f + warpU * 3.0f, v * 14.0f + warpV * 3.0f, 23);
  float light = 0.4f + 0.35f * block.tone + 0.15f * facet.tone;
  light *= 0.72f + 0.28f * Smooth(0.0f, 0.07f, block.edge);
  light *= 0.8f + 0.4f * Noise(u * 10.0f, v * 6.0f, 3);
  // Strata run across the blocks, tilted a little.
  light *= 0.85f + 0.3f * Noise(u * 3.0f, (v + u * 0.1f) * 70.0f, 2);
  // The face turns away from the sun further from the point; the point itself
  // stands in full sun, the rock under the grass in its shade.
  light *= 0.55f + 0.45f * Smooth(0.3f, 0.0f, fromEdge);
  light += 0.35f * Smooth(0.02f, 0.0f, fromEdge);
  light *= 0.6f + 0.4f * Smooth(0.0f, 0.05f, fromTop);
  Rgba rock =
      Ramp({{0.0f, {0.10f, 0.18f, 0.24f}}, {0.5f, {0.40f, 0.44f, 0.46f}}, {1.0f, {0.84f, 0.78f, 0.66f}}}, light);
  // Grass on top, its edge ragged; wet dark rock at the foot.
  const float grass = Smooth(0.02f, 0.008f, fromTop + 0.012f * (Noise(u * 80.0f, 1.0f, 2) - 0.5f));
  rock = Mix(rock, Mix(Rgba{0.22f, 0.36f, 0.26f}, Rgba{0.50f, 0.62f, 0.38f}, Noise(u * 30.0f, v * 30.0f, 2)), grass);
  return Mix(rock, Rgba{0.06f, 0.12f, 0.16f}, Smooth(0.755f, 0.79f, v) * 0.6f);
}

// Surf at the foot of rock standing in the water: `below` is how far under
// the foot (u, v) lies.
float Surf(float u, float v, float below) {
  const float band = Smooth(0.022f, 0.0f, below) * Smooth(-0.004f, 0.0f, below);
  return band * Smooth(0.42f, 0.7f, Noise(u * 140.0f, v * 300.0f, 3));
}

Rgba CliffAndStack(float u, float v) {
  if (v > 0.84f || u > kStackU + 0.1f) return {0, 0, 0, 0};
  // The cliff.
  const float edge = CliffEdge(v), top = CliffTop(u), foot = CliffFoot(u);
  const float inCliff = Smooth(edge + kPixelU, edge - kPixelU, u) * Smooth(top - kPixelV, top + kPixelV, v) *
                        Smooth(foot + kPixelV, foot - kPixelV, v);
  // The stack.
  const float half = StackHalfWidth(v);
  const float stackTop = kStackTop + 0.016f * (Noise(u * 70.0f, 3.0f, 2) - 0.5f);
  const float inStack = Smooth(half + kPixelU, half - kPixelU, std::abs(u - kStackU)) *
                        Smooth(stackTop - kPixelV, stackTop + kPixelV, v) *
                        Smooth(kStackFoot + kPixelV, kStackFoot - kPixelV, v);
  Rgba colour{0, 0, 0, 0};
  if (inCliff > 0) {
    colour = Rock(u, v, edge - u, v - top);
    colour.a = inCliff;
  } else if (inStack > 0) {
    colour = Rock(u + 3.0f, v, half - (u - kStackU), v - stackTop);
    colour.a = inStack;
  }
  // Surf round both feet, over the water.
  const float footHalf = StackHalfWidth(kStackFoot);
  const float surf = std::max(Surf(u, v, v - foot) * Smooth(CliffEdge(foot) + 0.02f, CliffEdge(foot), u),
                              Surf(u, v, v - kStackFoot) * Smooth(footHalf + 0.02f, footHalf, std::abs(u - kStackU)));
  if (surf > 0) colour = Over(colour, Rgba{0.88f, 0.95f, 0.96f, surf * 0.9f});
  return colour;
}

// A gull far off: two thin arcs, wings raised.
void Gull(Canvas& canvas, float x, float y, float span, float lift) {
  const Rgba wing{0.30f, 0.36f, 0.42f, 0.9f};
  for (int side = -1; side <= 1; side += 2) {
    for (float t = 0; t <= 1; t += 0.05f) {
      const float dx = static_cast<float>(side) * t * span;
      const float dy = -lift * span * std::sin(t * 2.6f);
      canvas.Dab(x + dx, y + dy, 0.9f * (1.1f - t * 0.6f), wing, 0.4f);
    }
  }
}

}  // namespace

DecodedImage DrawDemoCoast() {
  Canvas canvas(kWidth, kHeight);
  canvas.Shade([](float u, float v) { return v < kHorizon ? Islands(u, v, Sky(u, v)) : Sea(u, v); });
  canvas.Paint(CliffAndStack);
  Gull(canvas, 610, 205, 9, 0.45f);
  Gull(canvas, 655, 230, 7, 0.30f);
  Gull(canvas, 700, 190, 5, 0.50f);
  return canvas.ToImage(false);
}

}  // namespace tl::assetgen
