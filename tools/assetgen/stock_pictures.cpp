/*
 * Shades the stock pictures, each as a pure function of the pixel-centre (u, v) that Draw passes,
 * with v growing down the picture. Background layers sky, sun glow and clouds, then covers the
 * lower part with two bands of hills. Loading mixes twelve spiral threads over a dark disc.
 * WovenTile draws an over-and-under weave, which Icon reuses cut to a disc, and Glow is a warm
 * spot carried only in alpha. The Draw functions at the end fix each picture's size and whether it
 * keeps alpha.
 */
#include "tools/assetgen/stock_pictures.h"

#include <cmath>

#include "tools/assetgen/paint.h"

namespace tl::assetgen {
namespace {

// Dusk over rolling hills with a lake of light at the horizon.
Rgba Background(float u, float v) {
  // Colours given with three values keep the default alpha of 1.
  const Rgba zenith{0.07f, 0.10f, 0.26f}, horizon{0.93f, 0.58f, 0.42f};
  // The gradient reaches the horizon colour at v = 0.62; below that the power exceeds 1 and Mix
  // clamps it.
  Rgba sky = Mix(zenith, horizon, std::pow(v / 0.62f, 1.6f));
  // A sun glow centred at (0.68, 0.58), narrowed 1.8 times along u.
  sky = Mix(sky, Rgba{1.0f, 0.86f, 0.62f}, 0.55f * std::exp(-std::hypot((u - 0.68f) * 1.8f, v - 0.58f) * 9.0f));
  // Clouds appear only in the upper sky: at full weight above v = 0.2 and none below v = 0.6.
  const float cloud = Smooth(0.55f, 0.8f, Noise(u * 6.0f, v * 14.0f)) * Smooth(0.6f, 0.2f, v);
  sky = Mix(sky, Rgba{0.98f, 0.78f, 0.72f}, cloud * 0.35f);
  const float far = 0.60f + 0.05f * std::sin(u * 7.0f + 1.0f) + 0.03f * (Noise(u * 9.0f, 3.0f) - 0.5f);
  const float near = 0.74f + 0.07f * std::sin(u * 4.0f + 2.5f) + 0.04f * (Noise(u * 5.0f, 8.0f) - 0.5f);
  Rgba color = sky;
  // Each later band overrides the earlier ones: the far hills begin near v = 0.60 and the near
  // hills, drawn after them, near v = 0.74.
  if (v > far) color = Mix(Rgba{0.30f, 0.26f, 0.40f}, Rgba{0.18f, 0.20f, 0.30f}, (v - far) * 4.0f);
  if (v > near) {
    const float grain = Noise(u * 40.0f, v * 40.0f);
    color = Mix(Rgba{0.10f, 0.16f, 0.14f}, Rgba{0.04f, 0.07f, 0.07f}, (v - near) * 3.0f + grain * 0.2f);
  }
  return color;
}

// Threads of a loom spiralling round a bright centre, on a dark field.
Rgba Loading(float u, float v) {
  const float x = u - 0.5f, y = v - 0.5f;
  const float r = std::hypot(x, y), angle = std::atan2(y, x);
  Rgba color = Mix(Rgba{0.10f, 0.09f, 0.16f}, Rgba{0.02f, 0.02f, 0.05f}, r * 1.8f);
  for (int thread = 0; thread < 12; ++thread) {
    const float phase = static_cast<float>(thread) * 0.5235988f;
    const float wave = std::sin(angle * 1.0f - r * 22.0f + phase * 3.0f);
    // Threads show only in the ring between r = 0.05 and 0.42.
    const float ring = Smooth(0.95f, 1.0f, wave) * Smooth(0.42f, 0.30f, r) * Smooth(0.05f, 0.12f, r);
    color = Mix(color, Mix(Rgba{0.95f, 0.62f, 0.32f}, Rgba{0.45f, 0.70f, 0.98f}, static_cast<float>(thread) / 11.0f),
                ring * 0.8f);
  }
  return Mix(color, Rgba{1.0f, 0.93f, 0.80f}, std::exp(-r * 30.0f));
}

// Warp and weft crossing over and under.
Rgba WovenTile(float u, float v) {
  // An 8 × 8 grid of cells; the parity of column + row alternates which strand lies on top, like a
  // checkerboard.
  const int column = static_cast<int>(u * 8), row = static_cast<int>(v * 8);
  const float fu = u * 8 - static_cast<float>(column), fv = v * 8 - static_cast<float>(row);
  const bool warpOver = ((column + row) & 1) == 0;
  // Each strand is 0 at the cell's edges, so the dark gaps show where both strands fade.
  const float warp = Smooth(0.0f, 0.2f, fu) * Smooth(1.0f, 0.8f, fu);
  const float weft = Smooth(0.0f, 0.2f, fv) * Smooth(1.0f, 0.8f, fv);
  const Rgba warpColor{0.78f, 0.34f, 0.22f}, weftColor{0.86f, 0.76f, 0.52f};
  const Rgba top = warpOver ? Mix(weftColor, warpColor, warp) : Mix(warpColor, weftColor, weft);
  return Mix(Rgba{0.12f, 0.08f, 0.06f}, top, std::max(warp, weft));
}

Rgba Glow(float u, float v) {
  // r is 1 at the middle of each edge, where a = e⁻⁴, about 0.018.
  const float r = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
  const float a = std::exp(-r * r * 4.0f);
  return Rgba{1.0f, 0.9f, 0.7f, a};
}

Rgba Icon(float u, float v) {
  const float r = std::hypot(u - 0.5f, v - 0.5f);
  Rgba color = WovenTile(u, v);
  // Opaque inside r = 0.46 and clear from 0.5, the distance to each edge's middle.
  color.a = Smooth(0.5f, 0.46f, r);
  return color;
}

}  // namespace

DecodedImage DrawBackground() { return Draw(1280, 720, false, Background); }
DecodedImage DrawLoading() { return Draw(512, 512, false, Loading); }
DecodedImage DrawWovenTile() { return Draw(256, 256, false, WovenTile); }
DecodedImage DrawSoftGlow() { return Draw(256, 256, true, Glow); }
DecodedImage DrawIcon() { return Draw(64, 64, true, Icon); }

}  // namespace tl::assetgen
