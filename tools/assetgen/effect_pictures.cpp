#include "tools/assetgen/effect_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/assetgen/paint.h"

namespace tl::assetgen {
namespace {

constexpr float kTau = 6.2831853f;

int Wrap(int i, int period) { return ((i % period) + period) % period; }

// Gradient noise on a lattice that repeats every `period` cells, in about
// [-0.7, 0.7]: sampled over [0, period) in x and y, a picture tiles.
float PeriodicNoise(float x, float y, int period, std::uint32_t seed) {
  const auto ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
  const auto corner = [&](int cx, int cy) {
    const float angle = Hash(Wrap(ix + cx, period), Wrap(iy + cy, period), seed) * kTau;
    return std::cos(angle) * (fx - static_cast<float>(cx)) + std::sin(angle) * (fy - static_cast<float>(cy));
  };
  const float tx = fx * fx * fx * (fx * (fx * 6 - 15) + 10), ty = fy * fy * fy * (fy * (fy * 6 - 15) + 10);
  const float top = corner(0, 0) + (corner(1, 0) - corner(0, 0)) * tx;
  const float bottom = corner(0, 1) + (corner(1, 1) - corner(0, 1)) * tx;
  return top + (bottom - top) * ty;
}

// Octaves of PeriodicNoise over the unit square, coarsest `period` cells
// across, each octave half as strong and twice as fine; about [-1, 1].
float TilingNoise(float u, float v, int period, int octaves, std::uint32_t seed) {
  float sum = 0, weight = 0, amplitude = 1;
  for (int octave = 0; octave < octaves; ++octave) {
    sum += amplitude * PeriodicNoise(u * static_cast<float>(period), v * static_cast<float>(period), period,
                                     seed + static_cast<std::uint32_t>(octave) * 101u);
    weight += amplitude;
    amplitude *= 0.5f;
    period *= 2;
  }
  return sum / weight * 1.6f;
}

// The water's surface height over the unit square: a few swells whose crests
// all fit a whole number of times across the square, roughened by noise.
float WaterHeight(float u, float v) {
  struct Swell {
    int kx, ky;
    float amplitude, phase;
  };
  static constexpr std::array<Swell, 7> kSwells{{
      {3, 1, 0.30f, 0.0f},
      {-2, 3, 0.22f, 1.7f},
      {5, -2, 0.14f, 4.1f},
      {1, 5, 0.12f, 2.3f},
      {-6, -3, 0.08f, 5.5f},
      {7, 4, 0.06f, 0.9f},
      {-4, 7, 0.05f, 3.3f},
  }};
  float h = 0;
  for (const Swell& s : kSwells) {
    // exp(sin) narrows the crests and widens the troughs, as on water.
    const float phase = kTau * (static_cast<float>(s.kx) * u + static_cast<float>(s.ky) * v) + s.phase;
    h += s.amplitude * std::exp(1.4f * (std::sin(phase) - 1.0f));
  }
  return h + 0.12f * TilingNoise(u, v, 6, 3, 89);
}

// Flame tongues over the unit square, repeating across and down: each rises
// from a root, widest and brightest there, thinning to its tip above.
float FlameTongues(float u, float v) {
  Random random(93);
  float heat = 0;
  for (int tongue = 0; tongue < 14; ++tongue) {
    const float centre = random.Uniform(), root = random.Range(0.72f, 0.98f);
    const float length = random.Range(0.40f, 0.75f), width = random.Range(0.035f, 0.065f);
    const float sway = random.Range(-0.05f, 0.05f), swayPhase = random.Range(0, kTau);
    // Height above the root, with the square's wrap: 0 at the root, growing upwards.
    float up = root - v;
    up -= std::floor(up);
    const float t = up / length;
    float along = 0;
    if (t <= 1) {
      along = std::pow(1 - t, 1.3f);
    } else if (up > 0.8f) {
      along = Smooth(0.8f, 1.0f, up);  // the glow below the root, fading downwards
    }
    if (along <= 0) continue;
    const float tt = t <= 1 ? t : 0.0f;  // below the root, the root's own shape
    float across = u - (centre + sway * std::sin(tt * 5.0f + swayPhase) * tt);
    across -= std::round(across);
    const float half = width * (1.0f - 0.8f * tt) + 0.004f;
    heat += 0.75f * along * std::exp(-(across * across) / (half * half));
  }
  const float grain = 0.85f + 0.3f * TilingNoise(u, v, 4, 3, 930);
  return std::clamp(heat * grain, 0.0f, 1.0f);
}

// A bolt along a horizontal picture of bolts stacked two high. The middle part
// (u from kBoltCapEnd to 1 - kBoltCapEnd) is drawn as one period of a path
// that repeats along u, so its two ends match; both ends of that period cross
// the half's centre line. Beyond the middle, the repeated path fades and
// narrows to a point inside the end caps.
struct BoltStyle {
  int bends;               // corners of the path per period
  float swing;             // how far the corners stray from the centre line, in pixels
  bool smooth;             // a wavy path instead of straight strokes between corners
  float core, glow, halo;  // widths (standard deviations) in pixels
  Rgba coreColour, glowColour, haloColour;
  float haloStrength;
  int branches;
  std::uint32_t seed;
};

constexpr std::uint32_t kBoltWidth = 256, kBoltHeight = 128, kHalfHeight = kBoltHeight / 2;

float DistanceToSegment(float px, float py, float ax, float ay, float bx, float by) {
  const float dx = bx - ax, dy = by - ay;
  const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

struct Stroke {
  std::vector<std::array<float, 2>> points;  // pixels; y relative to the centre line
  float weight;                              // 1 for the main path, less for branches
};

std::vector<Stroke> BoltStrokes(const BoltStyle& style, int variant) {
  Random random(style.seed + static_cast<std::uint32_t>(variant) * 7919u);
  const float left = kBoltCapEnd * kBoltWidth, period = (1 - 2 * kBoltCapEnd) * kBoltWidth;
  std::vector<Stroke> strokes;
  Stroke path{{}, 1.0f};
  const int steps = style.smooth ? style.bends * 8 : style.bends;
  std::vector<float> corner(static_cast<std::size_t>(style.bends) + 1, 0.0f);
  for (int i = 1; i < style.bends; ++i) corner[static_cast<std::size_t>(i)] = random.Range(-1, 1) * style.swing;
  for (int i = 0; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    float y;
    if (style.smooth) {
      // A cosine blend between the corners: the path bends without kinks.
      const float at = t * static_cast<float>(style.bends);
      const auto k = std::min(static_cast<int>(at), style.bends - 1);
      const float f = at - static_cast<float>(k), s = 0.5f - 0.5f * std::cos(f * 3.1415927f);
      y = corner[static_cast<std::size_t>(k)] +
          (corner[static_cast<std::size_t>(k) + 1] - corner[static_cast<std::size_t>(k)]) * s;
    } else {
      y = corner[static_cast<std::size_t>(i)];
    }
    path.points.push_back({left + t * period, y});
  }
  // Short forks leave the path well inside the period, away from both ends.
  for (int b = 0; b < style.branches; ++b) {
    const auto from = static_cast<std::size_t>(random.Range(0.3f, 0.65f) * static_cast<float>(steps));
    Stroke fork{{path.points[from]}, 0.55f};
    const float direction = random.Uniform() < 0.5f ? -1.0f : 1.0f;
    for (int i = 0; i < 3; ++i) {
      const auto& last = fork.points.back();
      fork.points.push_back({last[0] + random.Range(5, 10), last[1] + direction * random.Range(2, 5)});
    }
    strokes.push_back(fork);
  }
  strokes.insert(strokes.begin(), path);
  return strokes;
}

DecodedImage DrawBolts(const BoltStyle& style) {
  const float period = (1 - 2 * kBoltCapEnd) * kBoltWidth;
  const std::array<std::vector<Stroke>, 2> variants{BoltStrokes(style, 0), BoltStrokes(style, 1)};
  return Draw(kBoltWidth, kBoltHeight, true, [&](float u, float v) {
    const auto variant = v < 0.5f ? 0u : 1u;
    // Pixels measured from the half's centre line.
    const float x = u * kBoltWidth, y = (v - 0.5f * static_cast<float>(variant)) * kBoltHeight - kHalfHeight / 2.0f;
    // Nothing reaches a half's own top and bottom rows: the two never bleed into each other.
    const float window = Smooth(kHalfHeight / 2.0f, kHalfHeight / 2.0f - 7.0f, std::abs(y));
    // The caps: the bolt fades and thins to its ends.
    const float taper = Smooth(0.015f, kBoltCapEnd, u) * Smooth(0.015f, kBoltCapEnd, 1 - u);
    if (taper <= 0 || window <= 0) return Rgba{style.haloColour.r, style.haloColour.g, style.haloColour.b, 0};
    float core = 0, glow = 0, halo = 0;
    for (const Stroke& stroke : variants[variant]) {
      float nearest = 1e9f;
      for (int copy = -1; copy <= 1; ++copy) {
        const float shift = static_cast<float>(copy) * period;
        for (std::size_t i = 1; i < stroke.points.size(); ++i) {
          const auto& a = stroke.points[i - 1];
          const auto& b = stroke.points[i];
          nearest = std::min(nearest, DistanceToSegment(x, y, a[0] + shift, a[1], b[0] + shift, b[1]));
        }
      }
      const float thin = (0.35f + 0.65f * taper) * (0.6f + 0.4f * stroke.weight);
      const auto bell = [&](float width) {
        const float w = width * thin;
        return stroke.weight * std::exp(-nearest * nearest / (2 * w * w));
      };
      core = std::max(core, bell(style.core));
      glow = std::max(glow, bell(style.glow));
      halo = std::max(halo, bell(style.halo));
    }
    const float k = taper * window;
    Rgba c = style.haloColour;
    c.a = halo * k * style.haloStrength;
    c = Over(Rgba{style.glowColour.r, style.glowColour.g, style.glowColour.b, glow * k * 0.85f}, c);
    return Over(Rgba{style.coreColour.r, style.coreColour.g, style.coreColour.b, core * k}, c);
  });
}

}  // namespace

DecodedImage DrawNoise() {
  return Draw(256, 256, false, [](float u, float v) {
    const float n = std::clamp(0.5f + 0.7f * TilingNoise(u, v, 4, 5, 8), 0.0f, 1.0f);
    return Rgba{n, n, n};
  });
}

DecodedImage DrawWaterBump() {
  // Slopes by central differences one pixel apart, wrapping with the square.
  constexpr float kStep = 1.0f / 256, kSteepness = 0.09f;
  return Draw(256, 256, false, [](float u, float v) {
    const float du = (WaterHeight(u + kStep, v) - WaterHeight(u - kStep, v)) / (2 * kStep);
    const float dv = (WaterHeight(u, v + kStep) - WaterHeight(u, v - kStep)) / (2 * kStep);
    float nx = -du * kSteepness, ny = -dv * kSteepness, nz = 1;
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    nx /= length;
    ny /= length;
    nz /= length;
    return Rgba{0.5f + 0.5f * nx, 0.5f + 0.5f * ny, 0.5f + 0.5f * nz};
  });
}

DecodedImage DrawFirePattern() {
  return Draw(128, 256, false, [](float u, float v) {
    const float heat = FlameTongues(u, v);
    return Rgba{heat, heat, heat};
  });
}

DecodedImage DrawColouredFirePattern() {
  return Draw(128, 256, true, [](float u, float v) {
    const float heat = FlameTongues(u, v);
    Rgba colour = Ramp({{0.0f, {0.45f, 0.04f, 0.0f, 1}},
                        {0.35f, {0.85f, 0.22f, 0.02f, 1}},
                        {0.65f, {1.0f, 0.62f, 0.12f, 1}},
                        {1.0f, {1.0f, 0.95f, 0.75f, 1}}},
                       heat);
    colour.a = Smooth(0.08f, 0.55f, heat);
    return colour;
  });
}

DecodedImage DrawHeatBump() {
  // Slopes of tiling noise by central differences one pixel apart.
  constexpr float kStep = 1.0f / 256, kSteepness = 0.02f;
  const auto height = [](float u, float v) { return TilingNoise(u, v, 6, 4, 62); };
  return Draw(256, 256, false, [&](float u, float v) {
    const float du = (height(u + kStep, v) - height(u - kStep, v)) / (2 * kStep);
    const float dv = (height(u, v + kStep) - height(u, v - kStep)) / (2 * kStep);
    float nx = -du * kSteepness, ny = -dv * kSteepness, nz = 1;
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    return Rgba{0.5f + 0.5f * nx / length, 0.5f + 0.5f * ny / length, 0.5f + 0.5f * nz / length};
  });
}

DecodedImage DrawJaggedBolt() {
  return DrawBolts({.bends = 14,
                    .swing = 9.0f,
                    .smooth = false,
                    .core = 0.9f,
                    .glow = 2.6f,
                    .halo = 7.0f,
                    .coreColour = {1.0f, 1.0f, 1.0f},
                    .glowColour = {0.65f, 0.82f, 1.0f},
                    .haloColour = {0.25f, 0.45f, 1.0f},
                    .haloStrength = 0.55f,
                    .branches = 2,
                    .seed = 95});
}

DecodedImage DrawPlasmaBolt() {
  return DrawBolts({.bends = 5,
                    .swing = 7.0f,
                    .smooth = true,
                    .core = 2.4f,
                    .glow = 5.0f,
                    .halo = 9.0f,
                    .coreColour = {1.0f, 0.92f, 1.0f},
                    .glowColour = {0.85f, 0.45f, 1.0f},
                    .haloColour = {0.45f, 0.2f, 0.95f},
                    .haloStrength = 0.7f,
                    .branches = 0,
                    .seed = 98});
}

}  // namespace tl::assetgen
