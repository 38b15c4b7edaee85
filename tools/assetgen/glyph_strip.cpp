#include "tools/assetgen/glyph_strip.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "tools/assetgen/paint.h"

namespace tl::assetgen {
namespace {

static_assert(kGlyphStripCount * kGlyphBandHeight / kGlyphStripWidth + 2 == kGlyphStripCount,
              "the scene must count exactly the glyphs drawn");

// Our own glyph shapes on a 5 × 7 grid ('#' lit): angular marks, half
// digits and mirrored strokes, read top row first.
constexpr int kGridColumns = 5, kGridRows = 7;
constexpr std::array<std::string_view, kGlyphStripCount> kShapes{{
    "#####"
    "....#"
    "...#."
    "..##."
    "..#.."
    ".#..."
    "#....",
    "..#.."
    "#####"
    "..#.."
    ".###."
    "..#.."
    "..#.."
    ".##..",
    "#...#"
    "#...#"
    ".#..#"
    "....#"
    "...#."
    "..#.."
    "##...",
    "#####"
    "#...#"
    "#...#"
    "#####"
    "....#"
    "....#"
    "#####",
    ".###."
    "#...#"
    "##..#"
    "#.#.#"
    "#..##"
    "#...#"
    ".###.",
    "..#.."
    "..#.."
    "#####"
    "..#.."
    "..#.."
    ".#.#."
    "#...#",
    "####."
    "....#"
    "....#"
    ".###."
    "....#"
    "....#"
    "####.",
    "#...."
    "#...."
    "###.."
    "#..#."
    "#...."
    "#...."
    "#####",
    ".#.#."
    ".#.#."
    "#####"
    ".#.#."
    "#####"
    ".#.#."
    ".#.#.",
    "..#.."
    ".#.#."
    "#...#"
    "....."
    "#####"
    "..#.."
    "..#..",
    "#####"
    "..#.."
    "..#.."
    "#####"
    "..#.."
    ".#..."
    "#....",
    ".##.."
    "#..#."
    "...#."
    "..#.."
    ".#..."
    "#...."
    "####.",
    "#.#.#"
    "#.#.#"
    "....#"
    "...#."
    "...#."
    "..#.."
    ".#...",
    "....#"
    "...#."
    "..##."
    ".#.#."
    "#..#."
    "...#."
    "...#.",
    ".###."
    "#...#"
    "#...."
    "####."
    "#...#"
    "#...#"
    ".###.",
    "#####"
    "#...."
    "#...."
    "####."
    "#...."
    "#...."
    "#....",
}};

// Where the glyph sits in its band, in pixels: a 3-pixel clear margin at the
// band's top and bottom and 6 at the sides.
constexpr float kMarginX = 6, kMarginY = 3;

// Coverage of the lit cells of `shape` at (x, y) within a band: each lit
// cell a rounded box, its edge softened over one pixel.
float Coverage(std::string_view shape, float x, float y) {
  const float cellWidth = (static_cast<float>(kGlyphStripWidth) - 2 * kMarginX) / kGridColumns;
  const float cellHeight = (static_cast<float>(kGlyphBandHeight) - 2 * kMarginY) / kGridRows;
  float best = 0;
  for (int row = 0; row < kGridRows; ++row) {
    for (int column = 0; column < kGridColumns; ++column) {
      if (shape[static_cast<std::size_t>(row * kGridColumns + column)] != '#') continue;
      const float cx = kMarginX + (static_cast<float>(column) + 0.5f) * cellWidth;
      const float cy = kMarginY + (static_cast<float>(row) + 0.5f) * cellHeight;
      // Boxes a little larger than their cells, so that neighbours join into strokes.
      const float dx = std::max(std::fabs(x - cx) - 0.5f * cellWidth, 0.0f);
      const float dy = std::max(std::fabs(y - cy) - 0.5f * cellHeight, 0.0f);
      best = std::max(best, std::clamp(1.0f - std::hypot(dx, dy), 0.0f, 1.0f));
    }
  }
  return best;
}

}  // namespace

DecodedImage DrawGlyphStrip() {
  Canvas canvas(kGlyphStripWidth, kGlyphStripCount * kGlyphBandHeight, {1, 1, 1, 0});
  canvas.Shade([](float u, float v) {
    const float x = u * static_cast<float>(kGlyphStripWidth);
    const float y = v * static_cast<float>(kGlyphStripCount * kGlyphBandHeight);
    const auto band = std::min(static_cast<std::uint32_t>(y / kGlyphBandHeight), kGlyphStripCount - 1);
    const float inBand = y - static_cast<float>(band * kGlyphBandHeight);
    // White throughout, so that filtering towards a clear texel only fades.
    return Rgba{1, 1, 1, Coverage(kShapes[band], x, inBand)};
  });
  return canvas.ToImage(true);
}

}  // namespace tl::assetgen
