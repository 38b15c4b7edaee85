// The demo project's sprites: small pictures with alpha for particle and
// overlay layers. Every sprite is fully transparent along its border, and its
// transparent pixels keep the colour of the sprite's edge, so that filtering a
// scaled sprite blends towards that colour and never towards black.

#include <algorithm>
#include <array>
#include <cmath>

#include "tools/assetgen/demo_pictures.h"
#include "tools/assetgen/paint.h"

namespace tl::assetgen {
namespace {

constexpr float kPi = 3.14159265f;

// (u, v) from the sprite's centre, -1 to 1 across it, y downwards.
struct Centred {
  float x, y;
};
Centred FromCentre(float u, float v) { return {u * 2 - 1, v * 2 - 1}; }

Rgba WithAlpha(Rgba colour, float alpha) {
  colour.a = std::clamp(alpha, 0.0f, 1.0f);
  return colour;
}

// A soft round glow: a white-hot core in a warm halo that fades out before
// the border.
Rgba Sparkle(float u, float v) {
  const auto [x, y] = FromCentre(u, v);
  const float r = std::hypot(x, y);
  const float core = Smooth(0.22f, 0.04f, r);
  const float halo = 0.8f * std::exp(-r * r * 6.0f) + 0.25f * std::exp(-r * 3.5f);
  const Rgba colour = Mix(Rgba{1.0f, 0.88f, 0.66f}, Rgba{1.0f, 1.0f, 1.0f}, Smooth(0.5f, 0.05f, r));
  return WithAlpha(colour, (core + halo) * Smooth(1.0f, 0.7f, r));
}

// A cherry petal, tilted a little: narrow at its base, rounded at its tip
// with a small notch, deeper pink at the base and faint veins along it.
Rgba Petal(float u, float v) {
  const auto [x0, y0] = FromCentre(u, v);
  constexpr float kTilt = 0.35f;  // radians, clockwise
  const float x = x0 * std::cos(kTilt) + y0 * std::sin(kTilt);
  const float y = -x0 * std::sin(kTilt) + y0 * std::cos(kTilt);
  const float t = (0.82f - y) / 1.64f;  // 0 at the base, 1 at the tip
  const float along = std::clamp(t, 0.0f, 1.0f);
  const float halfWidth = 0.58f * std::pow(along, 0.55f) * std::sqrt(std::max(0.0f, 1 - along * along * along * along));
  const float tip = 1.0f - 0.09f * Smooth(0.16f, 0.0f, std::abs(x));  // the notch
  const float across = std::abs(x) / std::max(halfWidth, 1e-3f);
  const float alpha = Smooth(1.0f, 0.82f, across) * Smooth(tip, tip - 0.05f, t) * Smooth(0.0f, 0.06f, t);
  Rgba colour = Mix(Rgba{0.90f, 0.44f, 0.60f}, Rgba{1.0f, 0.86f, 0.91f}, Smooth(0.05f, 0.8f, t));
  const float veins = Smooth(0.75f, 1.0f, std::cos(std::atan2(x, t + 0.05f) * 22.0f)) * Smooth(0.9f, 0.2f, t);
  colour = Mix(colour, Rgba{0.86f, 0.42f, 0.58f}, veins * 0.25f);
  // A light edge, as a thin petal shows against the light.
  colour = Mix(colour, Rgba{1.0f, 0.93f, 0.96f}, Smooth(0.6f, 1.0f, across) * 0.5f);
  return WithAlpha(colour, alpha);
}

// A thin streak of light, brightest towards its lower end, fading at both ends.
Rgba Raindrop(float u, float v) {
  const float x = (u - 0.5f) * 16.0f;  // in pixels
  const float across = std::exp(-(x / 1.2f) * (x / 1.2f));
  const float along = Smooth(0.0f, 0.45f, v) * Smooth(0.985f, 0.86f, v) * (0.5f + 0.5f * v);
  return WithAlpha(Rgba{0.86f, 0.93f, 1.0f}, across * along * 1.3f);
}

// One blade of grass, in pixels of the 128 × 256 sprite.
struct Blade {
  float root;    // x of its root on the bottom edge
  float height;  // how far up it reaches
  float bend;    // how far its tip lies to the side of its root
  float width;   // half its width at the root
  float shade;   // 0 for the darkest (at the back) to 1
};
constexpr std::array kBlades{
    Blade{52, 150, -34, 4.0f, 0.10f}, Blade{76, 170, 30, 4.0f, 0.20f}, Blade{64, 232, -10, 5.0f, 0.35f},
    Blade{44, 120, -26, 4.5f, 0.50f}, Blade{84, 130, 20, 4.5f, 0.55f}, Blade{58, 200, 22, 5.5f, 0.70f},
    Blade{70, 185, -28, 5.5f, 0.80f}, Blade{48, 95, 10, 5.0f, 0.90f},  Blade{80, 100, -8, 5.0f, 1.00f},
};
constexpr float kGrassWidth = 128, kGrassHeight = 256;

Rgba Grass(float u, float v) {
  const float px = u * kGrassWidth, py = v * kGrassHeight;
  Rgba colour{0.22f, 0.45f, 0.16f, 0};
  for (const Blade& blade : kBlades) {
    const float t = (kGrassHeight - py) / blade.height;  // 0 at the root, 1 at the tip
    if (t < 0 || t > 1) continue;
    const float centre = blade.root + blade.bend * t * t;
    const float half = blade.width * std::pow(1 - t, 0.8f);
    const float side = (px - centre) / std::max(half, 0.05f);  // -1 to 1 across the blade
    const float cover = Smooth(half + 0.7f, std::max(half - 0.7f, 0.0f), std::abs(px - centre));
    if (cover <= 0) continue;
    // Lit from the right; a pale midrib; yellower towards the tip.
    Rgba green = Mix(Rgba{0.10f, 0.26f, 0.08f}, Rgba{0.30f, 0.56f, 0.18f}, blade.shade);
    green = Mix(green, Rgba{0.62f, 0.74f, 0.28f}, Smooth(0.4f, 1.0f, t) * 0.6f);
    green = Scaled(green, 0.8f + 0.3f * std::clamp(side, -1.0f, 1.0f));
    green = Mix(green, Rgba{0.70f, 0.86f, 0.45f}, Smooth(0.35f, 0.0f, std::abs(side)) * 0.3f);
    colour = Over(WithAlpha(green, cover), colour);
  }
  return colour;
}

// A five-petal flower: lilac petals round a golden centre dotted with stamens.
Rgba Flower(float u, float v) {
  const auto [x, y] = FromCentre(u, v);
  Rgba colour{0.80f, 0.70f, 0.98f, 0};
  for (int k = 0; k < 5; ++k) {
    const float angle = -kPi / 2 + static_cast<float>(k) * 2 * kPi / 5;
    const float along = x * std::cos(angle) + y * std::sin(angle);
    const float side = -x * std::sin(angle) + y * std::cos(angle);
    const float t = along / 0.9f;
    if (t <= 0 || t >= 1) continue;
    const float half = 0.40f * std::pow(t, 0.5f) * std::sqrt(1 - t * t * t);
    const float across = std::abs(side) / std::max(half, 1e-3f);
    const float cover = Smooth(1.0f, 0.9f, across) * Smooth(1.0f, 0.97f, t);
    if (cover <= 0) continue;
    Rgba petal = Mix(Rgba{0.56f, 0.38f, 0.86f}, Rgba{0.90f, 0.84f, 1.0f}, Smooth(0.1f, 0.9f, t));
    const float veins = Smooth(0.7f, 1.0f, std::cos(std::atan2(side, along) * 30.0f)) * Smooth(0.8f, 0.2f, t);
    petal = Mix(petal, Rgba{0.46f, 0.30f, 0.76f}, veins * 0.3f);
    // Each petal lies a little over the one before; its edge casts a soft shade.
    petal = Scaled(petal, 0.85f + 0.15f * Smooth(1.0f, 0.6f, across));
    colour = Over(WithAlpha(petal, cover), colour);
  }
  const float r = std::hypot(x, y);
  const float disc = Smooth(0.2f, 0.17f, r);
  if (disc > 0) {
    const float stamens = Smooth(0.55f, 0.8f, Noise(u * 24.0f, v * 24.0f, 2));
    Rgba centre =
        Mix(Rgba{1.0f, 0.84f, 0.30f}, Rgba{0.92f, 0.52f, 0.12f}, Smooth(0.0f, 0.2f, r) * 0.6f + stamens * 0.4f);
    centre = Scaled(centre, 1.0f - 0.25f * Smooth(0.1f, 0.2f, r));
    colour = Over(WithAlpha(centre, disc), colour);
  }
  return colour;
}

}  // namespace

DecodedImage DrawDemoSparkle() { return Draw(64, 64, true, Sparkle); }
DecodedImage DrawDemoPetal() { return Draw(64, 64, true, Petal); }
DecodedImage DrawDemoRaindrop() { return Draw(16, 64, true, Raindrop); }
DecodedImage DrawDemoGrass() { return Draw(128, 256, true, Grass); }
DecodedImage DrawDemoFlower() { return Draw(128, 128, true, Flower); }

}  // namespace tl::assetgen
