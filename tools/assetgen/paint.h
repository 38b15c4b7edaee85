#pragma once
// Painting helpers of tessaloom-assetgen: colours, noise, a repeatable random
// sequence and a float canvas that pictures are shaded and dabbed onto.
//
// Everything here is deterministic: the same calls give the same bytes on
// every run, so the generated pictures never change unless the code does.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/image/decoded_image.h"

namespace tl::assetgen {

// A colour with straight (not premultiplied) alpha, channels in [0, 1].
struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;
};

// Small enough to be inlined: the pictures call them for every pixel.
inline Rgba Mix(Rgba x, Rgba y, float t) {  // t is clamped to [0, 1]
  t = std::clamp(t, 0.0f, 1.0f);
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
inline Rgba Scaled(Rgba c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }  // alpha kept
inline Rgba Plus(Rgba c, Rgba light, float k) {                                   // alpha kept
  return {c.r + light.r * k, c.g + light.g * k, c.b + light.b * k, c.a};
}
inline float Smooth(float edge0, float edge1, float x) {
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// `front` laid over `back`, straight alpha: the colours weighted by their
// alphas. Where `front` is fully transparent, `back` is kept as it is.
Rgba Over(Rgba front, Rgba back);

// One stop of a colour ramp: the colour at position `at`.
struct ColourStop {
  float at = 0;
  Rgba colour;
};
// The colour of a ramp at `t`; stops are in increasing order of `at`.
Rgba Ramp(std::initializer_list<ColourStop> stops, float t);

// A repeatable hash of a lattice point into [0, 1); `seed` picks another field.
float Hash(int x, int y, std::uint32_t seed = 0);

// Smooth value noise summed over `octaves` octaves, in [0, 1).
float Noise(float x, float y, int octaves = 4);

// Cellular noise: one random point in each lattice cell; (x, y) belongs to the
// nearest. `tone` is a random value of that point's own in [0, 1); `edge` is
// how much nearer it is than the next nearest, 0 on the border between two.
struct CellHit {
  float tone = 0;
  float edge = 0;
};
CellHit Cells(float x, float y, std::uint32_t seed = 0);

// A small permuted congruential generator: the same sequence on every platform,
// unlike the distributions of <random>.
class Random {
 public:
  explicit Random(std::uint64_t seed);
  std::uint32_t Next();
  float Uniform();                     // in [0, 1)
  float Range(float low, float high);  // in [low, high)

 private:
  std::uint64_t state_;
};

using Shader = std::function<Rgba(float u, float v)>;

// A picture in float colour, row 0 at the top. Shaders see (u, v) at pixel
// centres in [0, 1]; dabs and glows take pixel coordinates.
class Canvas {
 public:
  Canvas(std::uint32_t width, std::uint32_t height, Rgba fill = {});

  std::uint32_t Width() const { return width_; }
  std::uint32_t Height() const { return height_; }
  Rgba At(std::uint32_t x, std::uint32_t y) const;

  // Replaces every pixel with the shader's colour.
  void Shade(const Shader& shader);

  // Lays the shader's colour over every pixel, weighted by its alpha: a layer
  // in front of what is already painted.
  void Paint(const Shader& shader);

  // A soft round dab laid over the canvas: full `colour.a` inside
  // radius × hardness, falling to nothing at the radius.
  void Dab(float cx, float cy, float radius, Rgba colour, float hardness = 0.5f);

  // Light added to the colour (and to alpha, for sprites), falling off from the
  // centre like a gaussian with the given radius.
  void Glow(float cx, float cy, float radius, Rgba light, float strength);

  DecodedImage ToImage(bool alpha) const;

 private:
  std::uint32_t width_;
  std::uint32_t height_;
  std::vector<Rgba> pixels_;
};

// Shades a whole picture with one shader.
DecodedImage Draw(std::uint32_t width, std::uint32_t height, bool alpha, const Shader& shader);

}  // namespace tl::assetgen
