/*
 * Implements the painting helpers: compositing, colour ramps, hashed value and cellular noise, a
 * permuted congruential generator and the float Canvas. Noise and Cells both rest on Hash, so each
 * field is a pure function of its inputs and seed. A picture is made on a Canvas: Shade or Paint
 * apply Shader callbacks over pixel-centre (u, v), Dab and Glow work in pixel coordinates, and
 * ToImage clamps and quantises the result to 8-bit blue-green-red-alpha. Draw is that sequence for
 * a single shader.
 */
#include "tools/assetgen/paint.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tl::assetgen {

Rgba Over(Rgba front, Rgba back) {
  // Returning early also avoids dividing by a zero alpha when both layers are transparent.
  if (front.a <= 0) return back;
  const float alpha = front.a + back.a * (1 - front.a);
  // Each layer's share of the result: a half-transparent front over an opaque back gives alpha 1
  // with weights 0.5 and 0.5.
  const float own = front.a / alpha, below = back.a * (1 - front.a) / alpha;
  return {front.r * own + back.r * below, front.g * own + back.g * below, front.b * own + back.b * below, alpha};
}

Rgba Ramp(std::initializer_list<ColourStop> stops, float t) {
  // stops must not be empty, because the first stop is read without a check.
  const ColourStop* previous = stops.begin();
  if (t <= previous->at) return previous->colour;
  for (const ColourStop& stop : stops) {
    // t already exceeds previous->at here, so stops at equal positions never divide by zero. With
    // stops at 0, 0.5 and 1, t = 0.75 mixes the last two half and half.
    if (t <= stop.at) return Mix(previous->colour, stop.colour, (t - previous->at) / (stop.at - previous->at));
    previous = &stop;
  }
  return previous->colour;
}

float Hash(int x, int y, std::uint32_t seed) {
  // Unsigned arithmetic wraps modulo 2³², so negative coordinates hash too.
  auto h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  // The low 24 bits divided by 2²⁴ are exact in a float, so the result stays below 1.
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFFFF) / 16777216.0f;
}

namespace {

// floor() for the noise lattice, without a call into the maths library; the
// pictures keep their noise coordinates far inside the range of int.
int FloorToInt(float x) {
  const int i = static_cast<int>(x);
  // The cast truncates toward zero: −1.5 casts to −1, which is above −1.5, so the result is −2.
  return static_cast<float>(i) > x ? i - 1 : i;
}

}  // namespace

float Noise(float x, float y, int octaves) {
  float sum = 0, weight = 0, scale = 1;
  for (int octave = 0; octave < octaves; ++octave) {
    const int ix = FloorToInt(x), iy = FloorToInt(y);
    const float dx = x - static_cast<float>(ix), dy = y - static_cast<float>(iy);
    // Smoothstep weights give a zero slope at each lattice point.
    const float tx = dx * dx * (3 - 2 * dx), ty = dy * dy * (3 - 2 * dy);
    const float h00 = Hash(ix, iy), h10 = Hash(ix + 1, iy), h01 = Hash(ix, iy + 1), h11 = Hash(ix + 1, iy + 1);
    const float top = h00 + (h10 - h00) * tx;
    const float bottom = h01 + (h11 - h01) * tx;
    sum += (top + (bottom - top) * ty) * scale;
    // Each octave has half the weight of the one before; dividing by the total, 1.75 for three
    // octaves, keeps the result in [0, 1).
    weight += scale;
    scale *= 0.5f;
    // The offset keeps the octaves' lattices from lining up.
    x = x * 2 + 17.3f;
    y = y * 2 + 5.1f;
  }
  return sum / weight;
}

CellHit Cells(float x, float y, std::uint32_t seed) {
  const int ix = FloorToInt(x), iy = FloorToInt(y);
  float nearest = 1e9f, second = 1e9f;
  int nearestX = 0, nearestY = 0;
  // The nearest and second-nearest points are taken from the 3 × 3 cells round (x, y).
  for (int cy = iy - 1; cy <= iy + 1; ++cy) {
    for (int cx = ix - 1; cx <= ix + 1; ++cx) {
      const float px = static_cast<float>(cx) + Hash(cx, cy, seed),
                  py = static_cast<float>(cy) + Hash(cx, cy, seed + 1);
      const float distance = std::hypot(px - x, py - y);
      if (distance < nearest) {
        second = nearest;
        nearest = distance;
        nearestX = cx;
        nearestY = cy;
      } else if (distance < second) {
        second = distance;
      }
    }
  }
  return {Hash(nearestX, nearestY, seed + 2), second - nearest};
}

Random::Random(std::uint64_t seed) : state_(seed * 6364136223846793005u + 1442695040888963407u) {}

std::uint32_t Random::Next() {
  const std::uint64_t old = state_;
  // The output is taken from the state before this step.
  state_ = old * 6364136223846793005u + 1442695040888963407u;
  const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rotation = static_cast<std::uint32_t>(old >> 59u);
  // Masking with 31 keeps a rotation of 0 from shifting by 32, which C++ leaves undefined.
  return (xorshifted >> rotation) | (xorshifted << ((32u - rotation) & 31u));
}

// The top 24 bits divided by 2²⁴, so the result never reaches 1.
float Random::Uniform() { return static_cast<float>(Next() >> 8) / 16777216.0f; }

float Random::Range(float low, float high) { return low + (high - low) * Uniform(); }

Canvas::Canvas(std::uint32_t width, std::uint32_t height, Rgba fill)
    : width_(width), height_(height), pixels_(std::size_t{width} * height, fill) {}

// at() checks the index and throws std::out_of_range for a pixel outside the picture.
Rgba Canvas::At(std::uint32_t x, std::uint32_t y) const { return pixels_.at(std::size_t{y} * width_ + x); }

void Canvas::Shade(const Shader& shader) {
  for (std::uint32_t y = 0; y < height_; ++y) {
    // Pixel centres: with height 4, v is 0.125, 0.375, 0.625 and 0.875.
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height_);
    for (std::uint32_t x = 0; x < width_; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width_);
      pixels_[std::size_t{y} * width_ + x] = shader(u, v);
    }
  }
}

namespace {

// The pixel rows or columns a shape of `radius` round `centre` touches, clipped to [0, size).
struct Span {
  std::uint32_t first = 0, end = 0;
};
// The end is exclusive and one past the ceiling: centre 10 and radius 2.5 give rows 7 to 13. A
// shape lying wholly off the canvas gives an empty span.
Span Touched(float centre, float radius, std::uint32_t size) {
  const float low = std::max(std::floor(centre - radius), 0.0f);
  const float high = std::min(std::ceil(centre + radius) + 1, static_cast<float>(size));
  if (high <= low) return {};
  return {static_cast<std::uint32_t>(low), static_cast<std::uint32_t>(high)};
}

}  // namespace

void Canvas::Paint(const Shader& shader) {
  for (std::uint32_t y = 0; y < height_; ++y) {
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height_);
    for (std::uint32_t x = 0; x < width_; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width_);
      Rgba& under = pixels_[std::size_t{y} * width_ + x];
      under = Over(shader(u, v), under);
    }
  }
}

void Canvas::Dab(float cx, float cy, float radius, Rgba colour, float hardness) {
  if (radius <= 0) return;
  const Span rows = Touched(cy, radius, height_), columns = Touched(cx, radius, width_);
  for (std::uint32_t y = rows.first; y < rows.end; ++y) {
    for (std::uint32_t x = columns.first; x < columns.end; ++x) {
      const float distance = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
      Rgba& under = pixels_[std::size_t{y} * width_ + x];
      // With Smooth's edges reversed, the weight is 1 inside radius × hardness and 0 at the
      // radius; with radius 4 and hardness 0.5, a pixel 3 away gets half of colour.a.
      under = Over({colour.r, colour.g, colour.b, colour.a * Smooth(radius, radius * hardness, distance)}, under);
    }
  }
}

void Canvas::Glow(float cx, float cy, float radius, Rgba light, float strength) {
  if (radius <= 0) return;
  const float reach = radius * 3;
  const Span rows = Touched(cy, reach, height_), columns = Touched(cx, reach, width_);
  for (std::uint32_t y = rows.first; y < rows.end; ++y) {
    for (std::uint32_t x = columns.first; x < columns.end; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f - cx) / radius, dy = (static_cast<float>(y) + 0.5f - cy) / radius;
      // The gaussian is multiplied by a fade between 2.5 and 3 radii, so it reaches zero at the
      // edge of the touched square. One radius out, k is strength × e⁻¹, about 0.37 × strength.
      const float k = strength * std::exp(-(dx * dx + dy * dy)) * Smooth(3.0f, 2.5f, std::hypot(dx, dy));
      Rgba& under = pixels_[std::size_t{y} * width_ + x];
      under = Plus(under, light, k);
      // Colour may exceed 1 here and is clamped in ToImage; alpha is capped now.
      under.a = std::min(1.0f, under.a + light.a * k);
    }
  }
}

DecodedImage Canvas::ToImage(bool alpha) const {
  DecodedImage image;
  image.width = width_;
  image.height = height_;
  image.pitch = width_ * 4;
  image.hasAlpha = alpha;
  image.frames.resize(1);
  auto& bytes = image.frames[0].pixels;
  bytes.resize(std::size_t{image.pitch} * height_);
  const auto byte = [](float value) {
    // Each channel is clamped and rounded, so 0.5 becomes 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
  };
  for (std::size_t i = 0; i < pixels_.size(); ++i) {
    const Rgba& c = pixels_[i];
    std::uint8_t* p = &bytes[i * 4];
    p[0] = byte(c.b);
    p[1] = byte(c.g);
    p[2] = byte(c.r);
    // Without alpha, every pixel is written opaque whatever the canvas holds.
    p[3] = alpha ? byte(c.a) : 255;
  }
  return image;
}

DecodedImage Draw(std::uint32_t width, std::uint32_t height, bool alpha, const Shader& shader) {
  Canvas canvas(width, height);
  // Shade overwrites every pixel, so the default fill never shows.
  canvas.Shade(shader);
  return canvas.ToImage(alpha);
}

}  // namespace tl::assetgen
