// demo-meadow: a summer meadow at dusk. Layers of rolling hills fade into the
// haze under a sky of lit clouds and a setting sun; trees stand on a far ridge,
// flowers dot the near slopes and fireflies hang over the grass.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/assetgen/demo_pictures.h"
#include "tools/assetgen/paint.h"

namespace tl::assetgen {
namespace {

constexpr std::uint32_t kWidth = 1600, kHeight = 900;
constexpr float kAspect = static_cast<float>(kWidth) / static_cast<float>(kHeight);
constexpr float kPixel = 1.0f / static_cast<float>(kHeight);  // one pixel in v

constexpr float kSunU = 0.70f, kSunV = 0.55f, kSunRadius = 0.028f;
constexpr Rgba kSunLight{1.0f, 0.70f, 0.45f};
constexpr Rgba kHorizonHaze{0.96f, 0.66f, 0.54f};

float SunDistance(float u, float v) { return std::hypot((u - kSunU) * kAspect, v - kSunV); }

// One ridge of hills, far to near.
struct Hill {
  float base, amplitude, frequency, phase;
  Rgba ridge, foot;  // colour at the ridge and further down the slope
  float haze;        // how much of the horizon's haze lies over it
  float grass;       // strength of the grass strokes on it
};

constexpr std::array kHills{
    Hill{0.555f, 0.022f, 5.0f, 0.6f, {0.58f, 0.44f, 0.58f}, {0.46f, 0.38f, 0.54f}, 0.55f, 0.0f},
    Hill{0.605f, 0.032f, 3.7f, 2.1f, {0.40f, 0.36f, 0.48f}, {0.30f, 0.30f, 0.42f}, 0.35f, 0.0f},
    Hill{0.675f, 0.040f, 2.9f, 4.0f, {0.30f, 0.36f, 0.30f}, {0.20f, 0.27f, 0.25f}, 0.18f, 0.2f},
    Hill{0.775f, 0.050f, 2.1f, 0.9f, {0.28f, 0.36f, 0.20f}, {0.15f, 0.23f, 0.13f}, 0.06f, 0.6f},
    Hill{0.905f, 0.040f, 1.5f, 3.3f, {0.24f, 0.33f, 0.15f}, {0.08f, 0.15f, 0.07f}, 0.0f, 1.0f},
};
constexpr std::size_t kTreeRidge = 2;    // the ridge with a row of trees
constexpr std::size_t kFirstMeadow = 3;  // the ridges near enough to show flowers

float HillTop(std::size_t k, float u) {
  const Hill& hill = kHills[k];
  const float wave = 0.6f * std::sin(u * hill.frequency * 1.5708f + hill.phase) +
                     0.4f * std::sin(u * hill.frequency * 2.3f * 1.5708f + hill.phase * 1.7f);
  const float lumps = Noise(u * hill.frequency * 2.5f, static_cast<float>(k) * 7.0f, 3) - 0.5f;
  return hill.base + hill.amplitude * (wave + lumps);
}

float CloudDensity(float u, float v) {
  const float band = Smooth(0.03f, 0.14f, v) * Smooth(0.50f, 0.30f, v);
  if (band <= 0) return 0;
  const float warp = Noise(u * 1.5f + 3.0f, v * 4.0f, 3);
  return Smooth(0.46f, 0.72f, Noise(u * 4.0f + warp * 0.8f, v * 10.0f + warp)) * band;
}

Rgba Sky(float u, float v) {
  Rgba sky = Ramp({{0.00f, {0.10f, 0.12f, 0.32f}},
                   {0.40f, {0.36f, 0.31f, 0.57f}},
                   {0.75f, {0.86f, 0.52f, 0.52f}},
                   {1.00f, {1.00f, 0.77f, 0.52f}}},
                  v / 0.58f);
  const float sun = SunDistance(u, v);
  sky = Plus(sky, kSunLight, 0.30f * std::exp(-sun * 4.5f) + 0.30f * std::exp(-sun * 16.0f));

  // Clouds are lit on the side that faces the sun: compare the density here with
  // the density a little way towards it.
  const float density = CloudDensity(u, v);
  if (density > 0) {
    const float towardsU = (kSunU - u) * kAspect, towardsV = kSunV - v;
    const float length = std::max(std::hypot(towardsU, towardsV), 1e-3f);
    const float ahead = CloudDensity(u + towardsU / length * 0.012f / kAspect, v + towardsV / length * 0.012f);
    const float lit = std::clamp((density - ahead) * 3.0f + 0.25f + 0.6f * std::exp(-sun * 2.5f), 0.0f, 1.0f);
    const Rgba shadow = Mix(Rgba{0.30f, 0.25f, 0.46f}, Rgba{0.62f, 0.42f, 0.54f}, v / 0.5f);
    sky = Mix(sky, Mix(shadow, Rgba{1.0f, 0.74f, 0.58f}, lit), density * 0.9f);
  }
  return Mix(sky, Rgba{1.0f, 0.95f, 0.80f}, Smooth(kSunRadius, kSunRadius - 1.5f * kPixel, sun));
}

// The ridge lines of every hill, worked out once per pixel column.
class Ridges {
 public:
  Ridges() {
    for (std::size_t k = 0; k < kHills.size(); ++k) {
      top_[k].resize(kWidth);
      for (std::uint32_t x = 0; x < kWidth; ++x) top_[k][x] = HillTop(k, (static_cast<float>(x) + 0.5f) / kWidth);
    }
  }
  float Top(std::size_t k, float u) const {
    return top_[k][std::min(static_cast<std::size_t>(u * kWidth), std::size_t{kWidth - 1})];
  }
  // Whether hill k hides everything behind it at (u, v).
  bool Hides(std::size_t k, float u, float v) const { return v > Top(k, u) + kPixel; }

 private:
  std::array<std::vector<float>, kHills.size()> top_;
};

// The colour of hill k at (u, v), and how much of the pixel it covers.
Rgba HillColour(std::size_t k, float top, float u, float v) {
  const Hill& hill = kHills[k];
  const float cover = Smooth(top - kPixel, top + kPixel, v);
  if (cover <= 0) return {0, 0, 0, 0};
  const float depth = v - top;
  Rgba colour = Mix(hill.ridge, hill.foot, Smooth(0.0f, 0.18f, depth));
  // Fields and hedges: broad patches of lighter and darker ground.
  colour = Scaled(colour, 0.85f + 0.3f * Noise(u * 14.0f + static_cast<float>(k) * 3.0f, v * 30.0f, 3));
  if (hill.grass > 0) {
    // Grass strokes: noise stretched upwards, finer with distance.
    const float scale = 1.0f / (0.35f + depth * 3.0f + (top - 0.6f) * 2.0f);
    const float strokes = Noise(u * 420.0f * scale, v * 18.0f * scale + static_cast<float>(k) * 11.0f, 3);
    colour = Scaled(colour, 1.0f + hill.grass * 0.45f * (strokes - 0.5f));
  }
  // The low sun catches the ridges on its side of the picture.
  const float towardsSun = std::exp(-std::abs(u - kSunU) * 2.5f);
  colour =
      Plus(colour, kSunLight, 0.35f * towardsSun * Smooth(0.02f, 0.0f, depth) * (1.0f - 0.15f * static_cast<float>(k)));
  colour = Mix(colour, kHorizonHaze, hill.haze * (1.0f - 0.4f * Smooth(0.0f, 0.12f, depth)));
  colour.a = cover;
  return colour;
}

// The sky and hills first..last at (u, v); only what shows is worked out.
Rgba Landscape(const Ridges& ridges, std::size_t first, std::size_t last, float u, float v) {
  std::size_t front = last + 1;
  while (front > first && !ridges.Hides(front - 1, u, v)) --front;
  Rgba colour;
  std::size_t k = first;
  if (front == first) {
    colour = Sky(u, v);
  } else {
    k = front - 1;
    colour = HillColour(k, ridges.Top(k, u), u, v);
    ++k;
  }
  for (; k <= last; ++k) {
    const Rgba hill = HillColour(k, ridges.Top(k, u), u, v);
    colour = Mix(colour, Rgba{hill.r, hill.g, hill.b, 1}, hill.a);
  }
  colour.a = 1;
  return colour;
}

// A rounded tree on ridge k: a short trunk under a crown of dabs, as hazy as
// the ridge it stands on.
void Tree(Canvas& canvas, Random& random, std::size_t k, float x, float ground, float size) {
  const float haze = kHills[k].haze * 0.8f;
  const Rgba dark = Mix(Rgba{0.17f, 0.21f, 0.22f}, kHorizonHaze, haze);
  const Rgba lit = Mix(Rgba{0.55f, 0.42f, 0.38f}, kHorizonHaze, haze);
  for (float y = ground; y > ground - size * 0.7f; y -= 0.7f) canvas.Dab(x, y, std::max(0.6f, size * 0.1f), dark, 0.6f);
  const int dabs = 8 + static_cast<int>(size * 1.5f);
  for (int i = 0; i < dabs; ++i) {
    const float dx = random.Range(-0.5f, 0.5f) * size, dy = random.Range(-0.45f, 0.35f) * size;
    const float towardsSun =
        std::clamp(0.5f + dx / size * (x < kSunU * kWidth ? 0.8f : -0.8f) - dy / size * 0.5f, 0.0f, 1.0f);
    canvas.Dab(x + dx, ground - size * 1.1f + dy, size * random.Range(0.35f, 0.55f), Mix(dark, lit, towardsSun * 0.35f),
               0.6f);
  }
}

// Flowers dotted over ridge k, in patches, larger and brighter nearer the viewer.
void Flowers(Canvas& canvas, Random& random, std::size_t k, int count) {
  // White and yellow flowers are the most common.
  constexpr std::array kColours{Rgba{0.98f, 0.94f, 0.84f}, Rgba{0.98f, 0.94f, 0.84f}, Rgba{1.0f, 0.84f, 0.30f},
                                Rgba{1.0f, 0.84f, 0.30f},  Rgba{0.96f, 0.56f, 0.70f}, Rgba{0.72f, 0.62f, 0.96f},
                                Rgba{0.96f, 0.36f, 0.26f}};
  for (int i = 0; i < count; ++i) {
    const float u = random.Uniform(), v = random.Range(HillTop(k, u) + 0.006f, 1.0f);
    const Rgba colour = kColours[random.Next() % kColours.size()];
    const float brightness = random.Range(0.6f, 1.0f);
    if (Noise(u * 9.0f, v * 12.0f + static_cast<float>(k) * 5.0f, 2) < 0.48f) continue;
    const float nearness = Smooth(0.6f, 1.0f, v);
    // The dusk light dims and warms the far flowers.
    const Rgba shade = Mix(Mix(colour, kHorizonHaze, 0.3f * (1 - nearness)), Rgba{0.25f, 0.2f, 0.3f}, 0.2f);
    const float radius = 0.7f + 3.0f * nearness * nearness * random.Range(0.7f, 1.2f);
    canvas.Dab(u * kWidth, v * kHeight, radius, Scaled(shade, brightness), 0.35f);
  }
}

// Dark blades against the light, standing up from the bottom edge.
void ForegroundGrass(Canvas& canvas, Random& random, int count) {
  for (int i = 0; i < count; ++i) {
    const float root = random.Uniform() * kWidth, height = random.Range(20.0f, 110.0f);
    const float lean = random.Range(-0.45f, 0.45f) * height;
    const Rgba colour = Mix(Rgba{0.06f, 0.12f, 0.06f}, Rgba{0.20f, 0.26f, 0.10f}, random.Uniform());
    const float width = random.Range(1.2f, 2.4f);
    for (float t = 0; t < 1; t += 0.4f / height) {
      canvas.Dab(root + lean * t * t, kHeight + 4 - height * t, width * (1 - t * 0.8f), colour, 0.6f);
    }
  }
}

}  // namespace

DecodedImage DrawDemoMeadow() {
  Canvas canvas(kWidth, kHeight);
  Random random(2024);
  const Ridges ridges;
  canvas.Shade([&ridges](float u, float v) { return Landscape(ridges, 0, kTreeRidge, u, v); });

  for (int i = 0; i < 26; ++i) {
    const float u = random.Uniform();
    if (Noise(u * 6.0f, 1.5f, 2) < 0.45f) continue;  // trees stand in groups
    Tree(canvas, random, kTreeRidge, u * kWidth, ridges.Top(kTreeRidge, u) * kHeight + 2, random.Range(5.0f, 9.0f));
  }
  // Smaller trees on the ridge behind, only where the tree ridge leaves them in view.
  for (int i = 0; i < 40; ++i) {
    const float u = random.Uniform();
    const float size = random.Range(2.0f, 3.5f);
    if (ridges.Top(kTreeRidge, u) < ridges.Top(kTreeRidge - 1, u) + 2 * kPixel) continue;
    Tree(canvas, random, kTreeRidge - 1, u * kWidth, ridges.Top(kTreeRidge - 1, u) * kHeight + 1, size);
  }

  for (std::size_t k = kFirstMeadow; k < kHills.size(); ++k) {
    // Where the next hill hides this one, there is nothing to paint.
    canvas.Paint([&ridges, k](float u, float v) {
      if (k + 1 < kHills.size() && ridges.Hides(k + 1, u, v)) return Rgba{0, 0, 0, 0};
      return HillColour(k, ridges.Top(k, u), u, v);
    });
    Flowers(canvas, random, k, k + 1 == kHills.size() ? 2600 : 4200);
  }
  ForegroundGrass(canvas, random, 320);

  for (int i = 0; i < 36; ++i) {
    const float x = random.Uniform() * kWidth, y = random.Range(0.66f, 0.95f) * kHeight;
    canvas.Glow(x, y, random.Range(1.5f, 3.5f), Rgba{1.0f, 0.92f, 0.55f}, random.Range(0.4f, 0.9f));
  }
  return canvas.ToImage(false);
}

}  // namespace tl::assetgen
