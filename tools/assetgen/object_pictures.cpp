#include "tools/assetgen/object_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "tools/assetgen/paint.h"

namespace tl::assetgen {
namespace {

constexpr float kPi = 3.14159265f;

// The distance from (x, y) to the segment from a to b.
float SegmentDistance(float x, float y, float ax, float ay, float bx, float by) {
  const float dx = bx - ax, dy = by - ay;
  const float length2 = dx * dx + dy * dy;
  const float t = length2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / length2, 0.0f, 1.0f) : 0.0f;
  const float px = ax + t * dx - x, py = ay + t * dy - y;
  return std::sqrt(px * px + py * py);
}

// A smooth bump of height 1 at `centre`, reaching 0 at `centre` ± `width`.
float Bump(float x, float centre, float width) {
  const float t = (x - centre) / width;
  return std::fabs(t) >= 1 ? 0.0f : 0.5f + 0.5f * std::cos(t * kPi);
}

// Seven-segment digits: the segments a to g of each of 0 to 9, as bits.
constexpr std::array<unsigned, 10> kDigitSegments{0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// The distance from (x, y) to the strokes of `digit` drawn in the box of
// width w and height h whose top-left corner is (left, top).
float DigitDistance(float x, float y, int digit, float left, float top, float w, float h) {
  const float l = left, r = left + w, t = top, m = top + h / 2, b = top + h;
  const std::array<std::array<float, 4>, 7> segments{{
      {l, t, r, t},  // a
      {r, t, r, m},  // b
      {r, m, r, b},  // c
      {l, b, r, b},  // d
      {l, m, l, b},  // e
      {l, t, l, m},  // f
      {l, m, r, m},  // g
  }};
  float nearest = 1e9f;
  for (std::size_t s = 0; s < segments.size(); ++s) {
    if ((kDigitSegments[static_cast<std::size_t>(digit)] >> s & 1u) == 0) continue;
    const auto& g = segments[s];
    nearest = std::min(nearest, SegmentDistance(x, y, g[0], g[1], g[2], g[3]));
  }
  return nearest;
}

}  // namespace

DecodedImage DrawButterflyBody() {
  return Draw(64, 128, false, [](float u, float v) {
    const Rgba dark{0.10f, 0.07f, 0.05f, 1}, fur{0.42f, 0.30f, 0.16f, 1};
    // Rings along the abdomen, fuzz all over, and a paler belly.
    const float rings = 0.5f + 0.5f * std::sin(v * 38.0f);
    const float fuzz = Noise(u * 24.0f, v * 48.0f, 3);
    const float belly = 0.5f + 0.5f * std::sin(u * 2 * kPi);
    Rgba colour = Mix(dark, fur, 0.35f + 0.35f * rings * Smooth(0.45f, 0.55f, v) + 0.3f * fuzz);
    return Mix(colour, Rgba{0.75f, 0.62f, 0.40f, 1}, 0.25f * belly);
  });
}

DecodedImage DrawButterflyWing() {
  return Draw(256, 256, true, [](float u, float v) {
    // Polar about the hinge's middle: the angle from straight out (0) towards
    // the front (negative) or the back (positive).
    const float x = u, y = v - 0.5f;
    const float radius = std::sqrt(x * x + y * y);
    const float angle = std::atan2(y, x) * 180.0f / kPi;
    const float forewing = 0.98f * Bump(angle, -32.0f, 62.0f);
    const float hindwing = 0.74f * Bump(angle, 42.0f, 50.0f);
    const float edge = std::max(forewing, hindwing);
    const float inside = 1 - Smooth(edge - 0.015f, edge + 0.005f, radius);
    if (inside <= 0) return Rgba{0.9f, 0.55f, 0.1f, 0};
    // Yellow-orange, a dark border, dark veins fanning from the hinge, and an
    // eye spot on the forewing.
    const Rgba base = Mix(Rgba{1.0f, 0.78f, 0.18f, 1}, Rgba{0.98f, 0.48f, 0.08f, 1}, radius * 1.1f);
    const float border = Smooth(edge - 0.13f, edge - 0.08f, radius);
    const float veins =
        Smooth(0.93f, 0.99f, std::fabs(std::cos(angle * kPi / 180.0f * 9.0f))) * Smooth(0.1f, 0.3f, radius);
    const float spotX = 0.55f, spotY = -0.26f;
    const float spot = 1 - Smooth(0.035f, 0.05f, std::hypot(x - spotX, y - spotY));
    Rgba colour = Mix(base, Rgba{0.16f, 0.10f, 0.06f, 1}, std::max({border, 0.55f * veins, spot}));
    colour.a = inside;
    return colour;
  });
}

DecodedImage DrawClockDial() {
  return Draw(512, 512, true, [](float u, float v) {
    // Measured from the centre, in units of the dial's radius; up is 12.
    const float x = (u - 0.5f) * 2, y = (v - 0.5f) * 2;
    const float radius = std::sqrt(x * x + y * y);
    const float alpha = 1 - Smooth(0.975f, 0.99f, radius);
    if (alpha <= 0) return Rgba{0.2f, 0.15f, 0.1f, 0};
    const Rgba rim{0.28f, 0.18f, 0.10f, 1}, face{0.96f, 0.93f, 0.84f, 1}, ink{0.12f, 0.10f, 0.09f, 1};
    Rgba colour = Mix(face, Rgba{0.86f, 0.80f, 0.66f, 1}, radius * radius);
    colour = Mix(colour, rim, Smooth(0.88f, 0.9f, radius));
    // Hour ticks, the quarters longer and bolder.
    float mark = 0;
    for (int hour = 0; hour < 12; ++hour) {
      const float a = static_cast<float>(hour) * kPi / 6;
      const float dx = std::sin(a), dy = -std::cos(a);
      const bool quarter = hour % 3 == 0;
      const float inner = quarter ? 0.70f : 0.76f;
      const float d = SegmentDistance(x, y, dx * inner, dy * inner, dx * 0.84f, dy * 0.84f);
      mark = std::max(mark, 1 - Smooth(quarter ? 0.022f : 0.011f, (quarter ? 0.022f : 0.011f) + 0.008f, d));
    }
    // The numerals 12, 3, 6 and 9, so that a turned or mirrored dial shows.
    struct Numeral {
      int first, second;  // second < 0: one digit
      float cx, cy;
    };
    constexpr std::array<Numeral, 4> kNumerals{
        {{1, 2, 0, -0.52f}, {3, -1, 0.54f, 0}, {6, -1, 0, 0.52f}, {9, -1, -0.54f, 0}}};
    constexpr float kW = 0.09f, kH = 0.17f, kGap = 0.05f;
    for (const Numeral& n : kNumerals) {
      float d = 0;
      if (n.second < 0) {
        d = DigitDistance(x, y, n.first, n.cx - kW / 2, n.cy - kH / 2, kW, kH);
      } else {
        d = std::min(DigitDistance(x, y, n.first, n.cx - kW - kGap / 2, n.cy - kH / 2, kW, kH),
                     DigitDistance(x, y, n.second, n.cx + kGap / 2, n.cy - kH / 2, kW, kH));
      }
      mark = std::max(mark, 1 - Smooth(0.014f, 0.022f, d));
    }
    colour = Mix(colour, ink, mark);
    // The pin the hands turn on.
    colour = Mix(colour, rim, 1 - Smooth(0.035f, 0.045f, radius));
    colour.a = alpha;
    return colour;
  });
}

DecodedImage DrawClockHand() {
  return Draw(8, 64, false, [](float /*u*/, float v) {
    // Dark blue-black, a little lighter towards the tail.
    return Mix(Rgba{0.05f, 0.06f, 0.12f, 1}, Rgba{0.18f, 0.18f, 0.26f, 1}, v);
  });
}

DecodedImage DrawDemoLeaf() {
  return Draw(256, 256, true, [](float u, float v) {
    // Polar about the leaf's centre, the stem pointing down the picture.
    const float x = (u - 0.5f) * 2, y = (v - 0.52f) * 2;
    const float radius = std::sqrt(x * x + y * y);
    const float angle = std::atan2(x, -y);  // 0 up, growing clockwise
    // Five pointed lobes and a toothed edge.
    const float lobes = std::pow(std::fabs(std::cos(angle * 2.5f)), 0.6f);
    const float teeth = 0.04f * std::fabs(std::sin(angle * 22.0f));
    float edge = 0.52f + 0.42f * lobes + teeth;
    edge *= 1 - 0.55f * Bump(std::fabs(angle), kPi, 0.55f);  // the notch round the stem
    float alpha = 1 - Smooth(edge - 0.02f, edge, radius);
    const float stem = SegmentDistance(x, y, 0, 0, 0, 0.92f);
    alpha = std::max(alpha, 1 - Smooth(0.018f, 0.03f, stem));
    if (alpha <= 0) return Rgba{0.8f, 0.3f, 0.1f, 0};
    // Red at the tips, orange and yellow towards the middle, darker veins.
    Rgba colour =
        Ramp({{0.0f, {0.98f, 0.80f, 0.20f, 1}}, {0.5f, {0.95f, 0.45f, 0.08f, 1}}, {1.0f, {0.72f, 0.12f, 0.06f, 1}}},
             radius / std::max(edge, 0.1f));
    colour = Scaled(colour, 0.85f + 0.3f * Noise(u * 14, v * 14, 3));
    float vein = 1.0f;
    for (int k = -2; k <= 2; ++k) {
      const float a = static_cast<float>(k) * 2 * kPi / 5;
      vein = std::min(vein, SegmentDistance(x, y, 0, 0, std::sin(a) * 0.9f, -std::cos(a) * 0.9f));
    }
    colour = Mix(colour, Rgba{0.45f, 0.12f, 0.05f, 1}, 0.7f * (1 - Smooth(0.008f, 0.02f, vein)));
    colour.a = alpha;
    return colour;
  });
}

}  // namespace tl::assetgen
