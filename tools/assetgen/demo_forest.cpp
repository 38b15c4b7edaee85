// demo-forest: a forest in fog at night. Rows of trunks stand one behind the
// other, each row paler with the fog between it and the viewer; the moon
// shines through the gaps in shafts, and motes drift in its light.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "tools/assetgen/demo_pictures.h"
#include "tools/assetgen/paint.h"

namespace tl::assetgen {
namespace {

constexpr std::uint32_t kWidth = 900, kHeight = 1200;
constexpr float kAspect = static_cast<float>(kWidth) / static_cast<float>(kHeight);
constexpr float kPixelU = 1.0f / static_cast<float>(kWidth), kPixelV = 1.0f / static_cast<float>(kHeight);

constexpr float kMoonU = 0.66f, kMoonV = 0.10f, kMoonRadius = 0.032f;
constexpr Rgba kMoonlight{0.72f, 0.82f, 0.96f};

float MoonDistance(float u, float v) { return std::hypot((u - kMoonU) * kAspect, v - kMoonV); }

// The fog itself, lit by the moon: brighter high up and near the moon, and in
// a pale band along the ground.
Rgba Fog(float u, float v) {
  Rgba fog = Ramp({{0.0f, {0.17f, 0.23f, 0.33f}}, {0.55f, {0.10f, 0.14f, 0.21f}}, {1.0f, {0.16f, 0.20f, 0.27f}}}, v);
  const float moon = MoonDistance(u, v);
  fog = Plus(fog, kMoonlight, 0.35f * std::exp(-moon * 5.0f) + 0.25f * std::exp(-moon * 18.0f));
  return Plus(fog, kMoonlight, 0.10f * std::exp(-std::pow((v - 0.8f) / 0.1f, 2.0f)));
}

// Shafts of moonlight: rays from the moon, broken up by the trees between.
float Shafts(float u, float v) {
  const float moon = MoonDistance(u, v);
  const float angle = std::atan2((u - kMoonU) * kAspect, v - kMoonV);
  const float rays = Smooth(0.5f, 0.85f, Noise(angle * 9.0f + 20.0f, 0.5f, 2));
  // Mostly downwards: the canopy above and beside the moon holds the light back.
  const float downwards = Smooth(1.4f, 0.6f, std::abs(angle));
  return rays * downwards * Smooth(kMoonRadius, 0.25f, moon) * std::exp(-moon * 1.1f);
}

Rgba Sky(float u, float v, Rgba fog) {
  Rgba sky = fog;
  const float moon = MoonDistance(u, v);
  if (moon < kMoonRadius + kPixelV) {
    // The moon's face, with faint darker seas.
    const float seas = Smooth(0.45f, 0.7f, Noise(u * 60.0f, v * 45.0f, 3));
    const Rgba face = Mix(Rgba{0.94f, 0.96f, 1.0f}, Rgba{0.74f, 0.80f, 0.88f}, seas * 0.6f);
    sky = Mix(sky, face, Smooth(kMoonRadius, kMoonRadius - 1.5f * kPixelV, moon));
  }
  return sky;
}

// One row of trees, far to near.
struct Row {
  int trees;        // trees across the picture (some places stay empty)
  float halfWidth;  // of a trunk, in u
  float ground;     // where the row's ground begins
  float fog;        // how much fog lies between the row and the viewer
};
constexpr std::array kRows{
    Row{22, 0.0030f, 0.70f, 0.86f}, Row{16, 0.0045f, 0.735f, 0.72f}, Row{11, 0.0070f, 0.775f, 0.56f},
    Row{7, 0.0110f, 0.83f, 0.38f},  Row{5, 0.018f, 0.895f, 0.20f},   Row{3, 0.034f, 0.975f, 0.05f},
};

float Ground(std::size_t k, float u) {
  return kRows[k].ground + 0.012f * std::sin(u * 9.0f + static_cast<float>(k) * 2.0f) +
         0.008f * (Noise(u * 12.0f, static_cast<float>(k) * 5.0f, 2) - 0.5f);
}

// A trunk of row k in slot `slot`: its centre and half width at height v, if
// it can reach as far as u.
struct Trunk {
  bool present = false;
  float base = 0;  // where it stands
  float centre = 0, halfWidth = 0;
};
constexpr float kMaxLean = 0.05f;
Trunk TrunkNear(std::size_t k, int slot, float u, float v) {
  const Row& row = kRows[k];
  const auto seed = static_cast<std::uint32_t>(k) * 7u;
  if (slot < 0 || slot >= row.trees || Hash(slot, 1, seed) < 0.25f) return {};
  const float slots = static_cast<float>(row.trees);
  const float base = (static_cast<float>(slot) + 0.15f + 0.7f * Hash(slot, 2, seed)) / slots;
  // Lean, wobble and root flare together stay within this reach of the base.
  if (std::abs(u - base) > kMaxLean * 0.5f + row.halfWidth * 3.2f) return {};
  const float lean = (Hash(slot, 3, seed) - 0.5f) * kMaxLean;
  const float phase = Hash(slot, 4, seed) * 6.2832f;
  const float wobble = row.halfWidth * (0.25f * std::sin(v * 4.0f + phase) + 0.1f * std::sin(v * 11.0f + phase * 2.0f));
  const float ground = row.ground;
  // Wider near the ground, and flaring at the roots.
  const float flare = Smooth(ground - 0.05f, ground + 0.01f, v);
  const float half = row.halfWidth * ((0.8f + 0.4f * Hash(slot, 5, seed)) * (0.8f + 0.3f * v) + 1.3f * flare * flare);
  return {true, base, base + lean * (v - ground) + wobble, half};
}

// The colour of row k's trunks at (u, v) and how much of the pixel they cover.
Rgba Trunks(std::size_t k, float u, float v, float ground) {
  const Row& row = kRows[k];
  Rgba colour{0, 0, 0, 0};
  const int slot = static_cast<int>(std::floor(u * static_cast<float>(row.trees)));
  for (int s = slot - 1; s <= slot + 1 && colour.a < 1; ++s) {
    const Trunk trunk = TrunkNear(k, s, u, std::min(v, ground + 0.02f));
    if (!trunk.present) continue;
    const float across = (u - trunk.centre) / trunk.halfWidth;  // -1 at the left edge, 1 at the right
    // The trunk ends a little way into the ground.
    const float cover = Smooth(1.0f + kPixelU / trunk.halfWidth, 1.0f - kPixelU / trunk.halfWidth, std::abs(across)) *
                        Smooth(ground + 0.012f, ground + 0.004f, v);
    if (cover <= 0) continue;
    // Round, with ridged bark and a rim of moonlight on the side facing the
    // moon; a trunk right under the moon is lit from behind, on both edges.
    const float side = std::clamp((kMoonU - trunk.base) / 0.15f, -1.0f, 1.0f);
    const float towardsMoon = across * side;
    const float rim = std::max(Smooth(0.55f, 0.95f, towardsMoon),
                               (1 - std::abs(side)) * 0.6f * Smooth(0.6f, 0.95f, std::abs(across)));
    const float bark = Noise(across * 5.0f + static_cast<float>(s) * 7.0f, v * 0.5f / trunk.halfWidth, 3);
    const float light = 0.35f + 0.25f * towardsMoon + 0.35f * (bark - 0.5f) + 1.4f * rim * (1.0f - row.fog);
    const Rgba barkColour = Mix(Rgba{0.02f, 0.025f, 0.04f}, Rgba{0.30f, 0.36f, 0.46f}, light * 0.45f);
    colour = Mix(colour.a > 0 ? colour : barkColour, barkColour, cover);
    colour.a = std::max(colour.a, cover);
  }
  return colour;
}

// The colour of row k at (u, v), fog included, and how much of the pixel it covers.
Rgba RowColour(std::size_t k, float u, float v, Rgba fog) {
  const float ground = Ground(k, u);
  Rgba colour = Trunks(k, u, v, ground);
  // Undergrowth stands up from the floor in clumps, in front of the trunks.
  const float scale = 1.0f + 0.4f * static_cast<float>(k);
  const float tallest = 0.004f + 0.005f * static_cast<float>(k);
  if (v > ground - tallest * 1.4f - kPixelV) {
    const float clumps = Smooth(0.45f, 0.8f, Noise(u * 22.0f / scale, static_cast<float>(k) * 3.0f, 2));
    const float fronds = Noise(u * 260.0f / scale, static_cast<float>(k) * 5.0f, 2);
    const float top = ground - tallest * clumps * (0.6f + 0.8f * fronds);
    const float floor = Smooth(top - kPixelV, top + kPixelV, v);
    // The floor: dark, with a little moonlit litter, the tops of the clumps lit.
    const float litter = Noise(u * 40.0f / scale, v * 90.0f, 3);
    Rgba earth = Mix(Rgba{0.03f, 0.04f, 0.06f}, Rgba{0.10f, 0.12f, 0.16f}, litter * 0.8f);
    earth = Plus(earth, kMoonlight, 0.12f * Smooth(0.006f, 0.0f, v - top) * clumps);
    colour = Mix(colour.a > 0 ? colour : earth, earth, floor);
    colour.a = std::max(colour.a, floor);
  }
  if (colour.a <= 0) return colour;
  const float alpha = colour.a;
  colour = Mix(colour, fog, kRows[k].fog);
  colour.a = alpha;
  return colour;
}

Rgba Forest(float u, float v) {
  // Nearest rows first, until one covers the pixel; then back to front.
  const Rgba fog = Fog(u, v);
  std::array<Rgba, kRows.size()> rows{};
  std::size_t farthest = kRows.size();
  bool covered = false;
  while (farthest > 0 && !covered) {
    --farthest;
    rows[farthest] = RowColour(farthest, u, v, fog);
    covered = rows[farthest].a >= 1;
  }
  Rgba colour = covered ? rows[farthest] : Sky(u, v, fog);
  const float shafts = Shafts(u, v);
  for (std::size_t k = covered ? farthest + 1 : 0; k < kRows.size(); ++k) {
    // Moonlight caught in the fog in front of the farther rows.
    colour = Plus(colour, kMoonlight, shafts * 0.07f);
    colour = Mix(colour, Rgba{rows[k].r, rows[k].g, rows[k].b, 1}, rows[k].a);
  }
  // Low mist drifting over the nearest ground.
  const float mist = Noise(u * 3.0f, v * 9.0f, 3);
  colour = Mix(colour, Plus(fog, kMoonlight, 0.06f), Smooth(0.78f, 0.98f, v) * Smooth(0.35f, 0.75f, mist) * 0.5f);
  colour.a = 1;
  return colour;
}

}  // namespace

DecodedImage DrawDemoForest() {
  Canvas canvas(kWidth, kHeight);
  canvas.Shade(Forest);
  // Motes drifting in the shafts.
  Random random(77);
  for (int i = 0; i < 900; ++i) {
    const float u = random.Uniform(), v = random.Range(0.15f, 0.95f);
    const float strength = random.Range(0.3f, 0.9f) * Shafts(u, v);
    if (strength < 0.05f) continue;
    canvas.Glow(u * kWidth, v * kHeight, random.Range(0.8f, 2.0f), kMoonlight, strength);
  }
  return canvas.ToImage(false);
}

}  // namespace tl::assetgen
