#include "tools/assetgen/glass_ball_pictures.h"

#include <algorithm>
#include <cmath>

#include "tools/assetgen/paint.h"

namespace tl::assetgen {

namespace {

// The stand's quad in the ball camera's units (the ball is a circle of
// radius 254 about the origin, y up).
constexpr float kStandLeft = -230.4f, kStandWidth = 463.3f;
constexpr float kStandTop = -185.61412f, kStandHeight = 186.57881f;
constexpr float kBallRadius = 254;

// A soft ellipse of half axes (a, b) turned by `angle`: 1 inside, falling to
// 0 at its edge.
float Ellipse(float x, float y, float cx, float cy, float a, float b, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  const float dx = x - cx, dy = y - cy;
  const float ex = (dx * c + dy * s) / a, ey = (-dx * s + dy * c) / b;
  return 1 - Smooth(0.35f, 1.0f, std::sqrt(ex * ex + ey * ey));
}

}  // namespace

DecodedImage DrawBallGlints() {
  return Draw(256, 256, true, [](float u, float v) {
    const float x = (u - 0.5f) * 2, y = (v - 0.5f) * 2;  // y down
    const float r = std::sqrt(x * x + y * y);
    if (r >= kBallCircle) return Rgba{1, 1, 1, 0};
    // A window's reflection high on the left, a lamp's low on the right, and
    // a thin arc of light along the upper edge.
    float light = 0.85f * Ellipse(x, y, -0.42f, -0.48f, 0.26f, 0.11f, -0.75f);
    light = std::max(light, 0.55f * Ellipse(x, y, 0.5f, 0.52f, 0.09f, 0.05f, -0.75f));
    const float angle = std::atan2(y, x);
    const float arc = (1 - Smooth(0.02f, 0.05f, std::fabs(r - 0.86f))) * Smooth(-2.6f, -2.2f, angle) *
                      (1 - Smooth(-1.3f, -0.9f, angle));
    light = std::max(light, 0.5f * arc);
    return Rgba{1, 1, 1, light * (1 - Smooth(0.95f, kBallCircle, r))};
  });
}

DecodedImage DrawBallRim() {
  return Draw(256, 256, true, [](float u, float v) {
    const float x = (u - 0.5f) * 2, y = (v - 0.5f) * 2;  // y down
    const float r = std::sqrt(x * x + y * y);
    if (r >= kBallCircle) return Rgba{0.85f, 0.92f, 1, 0};
    // Glass seen edge on reflects more: the rim brightens towards the edge,
    // most at the top, where the light comes from.
    const float edge = Smooth(0.72f, 0.985f, r) * (1 - Smooth(0.985f, kBallCircle, r));
    const float top = 0.55f + 0.35f * (-y / std::max(r, 0.001f));
    const Rgba pale{0.85f, 0.92f, 1, 1}, shade{0.35f, 0.42f, 0.55f, 1};
    Rgba colour = Mix(shade, pale, top);
    colour.a = std::clamp(edge * (0.35f + 0.45f * top), 0.0f, 1.0f);
    return colour;
  });
}

DecodedImage DrawBallStand() {
  return Draw(512, 256, true, [](float u, float v) {
    const float x = kStandLeft + u * kStandWidth, y = kStandTop - v * kStandHeight;
    const float r = std::sqrt(x * x + y * y);
    // The foot: a rounded walnut slab along the bottom.
    const float foot = (1 - Smooth(-2, 2, std::fabs(x) - 215)) * Smooth(-368, -364, y) * (1 - Smooth(-336, -332, y));
    // The pedestal narrows from the foot to the cradle.
    const float half = 150 - (y + 334) * 1.2f;
    const float pedestal = (1 - Smooth(-2, 2, std::fabs(x) - half)) * Smooth(-336, -332, y) *
                           (1 - Smooth(-272, -268, y));
    // The cradle: a brass ring hugging the bottom of the ball.
    const float cradle = Smooth(kBallRadius - 1, kBallRadius + 1, r) * (1 - Smooth(kBallRadius + 18, kBallRadius + 21, r)) *
                         (1 - Smooth(-2, 2, std::fabs(x) - 175));
    const float brass = std::max(pedestal, cradle);
    const float alpha = std::max(foot, brass);
    if (alpha <= 0) return Rgba{0.4f, 0.3f, 0.15f, 0};
    // Lit from the upper left: brighter on the left of each part.
    const float lit = 0.5f + 0.5f * std::cos((x + 70) / 260);
    const Rgba walnut = Mix(Rgba{0.16f, 0.09f, 0.05f, 1}, Rgba{0.42f, 0.26f, 0.14f, 1},
                            lit * (0.8f + 0.2f * Noise(u * 40, v * 4, 2)));
    const Rgba metal = Mix(Rgba{0.36f, 0.25f, 0.08f, 1}, Rgba{0.98f, 0.84f, 0.46f, 1}, lit * lit);
    Rgba colour = brass >= foot ? metal : walnut;
    colour.a = alpha;
    return colour;
  });
}

}  // namespace tl::assetgen
