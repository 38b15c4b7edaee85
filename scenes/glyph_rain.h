#pragma once
// GlyphRain: the cellular simulation of the matrix-code scene. A grid of
// cells covers the picture; one feeder a column pushes runs of glyphs (or
// blank runs) down from the top or writes them downwards from a row inside
// the upper half; some glyphs glow for a while, some (the spinners) keep
// changing, and a glyph whose run has passed fades for a frame and goes.
//
//   GlyphRain rain;
//   rain.Recreate(settings, pictureWidth, pictureHeight);   // on every layout change
//   every frame: rain.FeedColumns(full); rain.ChangeFeeders();
//                count = WriteGlyphSprites(rain, look, chunks);  // visits and ages the cells
//
// It advances one step per drawn frame and draws every number from the
// process generator (Rand), so a run repeats exactly from the same state.

#include <cstdint>
#include <span>
#include <vector>

#include "drawing/vertex_formats.h"

namespace tl {

// The grid never holds more cells than this: a small cell size on a large
// picture takes a larger cell instead. 2^17 cells fit a 1920 × 1080 picture
// at cell size 4 and keep the sprites under 15 MB.
inline constexpr std::uint64_t kMaxGlyphCells = std::uint64_t{1} << 17;
// A cell keeps its glyph in 8 bits: glyph numbers run from 1 to 255.
inline constexpr std::uint32_t kMaxGlyphs = 255;

struct GlyphRainSettings {
  std::uint32_t cellSize = 16;      // picture pixels; 0 is taken as 1
  std::uint32_t density = 20;       // clamped to 1 … 100
  std::uint32_t spinnerCount = 50;  // one fewer cells are made spinners
  bool glowOn = false;
  std::int32_t insertMode = 2;   // 0 top, 1 inside, anything else either
  std::uint32_t glyphCount = 2;  // n, 1 … kMaxGlyphs
};

struct GlyphCell {
  std::uint8_t glyph = 0;  // 0 empty, 1 … n
  std::int8_t glow = 0;    // > 0 counts a glow down, < 0 counts up to the glyph's removal
  bool changed = false;
  bool spinner = false;
};

struct GlyphFeeder {
  std::int32_t remaining = 0;  // glyphs still to feed
  std::int32_t throttle = 0;   // frames to wait
  std::int32_t y = -1;         // −1: push the column down from the top; else the row written next
};

// The cell size actually used for a width × height picture: the setting
// (0 taken as 1), raised until the grid holds at most kMaxGlyphCells cells.
std::uint32_t GridCellSize(std::uint32_t cellSize, std::uint32_t width, std::uint32_t height);

// Glyphs of a strip of width × height pixels: height ÷ width + 2, at most
// kMaxGlyphs; a strip of no width (no picture) counts 2.
std::uint32_t GlyphCountOf(std::uint32_t width, std::uint32_t height);

class GlyphRain {
 public:
  // An empty grid for a width × height picture; the settings as given
  // (cell size bounded, density clamped); the spinners chosen.
  void Recreate(const GlyphRainSettings& settings, std::uint32_t width, std::uint32_t height);

  // One step of every feeder; with `full` they feed blanks only.
  void FeedColumns(bool full);
  // Glows, new runs, and now and then new spinners.
  void ChangeFeeders();
  // Clears every spinner and makes (spinner count − 1) cells spinners,
  // repeats allowed; a count of 0 makes none.
  void ChooseSpinners();

  // The divisor D of a new run's chance (one in D a frame) for a density.
  static std::uint32_t RunChanceDivisor(std::uint32_t density);

  std::uint32_t Width() const { return width_; }    // gw
  std::uint32_t Height() const { return height_; }  // gh
  std::uint32_t CellSize() const { return cellSize_; }
  std::uint32_t GlyphCount() const { return settings_.glyphCount; }
  const GlyphRainSettings& Settings() const { return settings_; }
  std::span<GlyphCell> Cells() { return cells_; }
  std::span<const GlyphCell> Cells() const { return cells_; }
  GlyphCell& At(std::uint32_t column, std::uint32_t row) { return cells_[std::size_t{row} * width_ + column]; }
  std::span<GlyphFeeder> Feeders() { return feeders_; }

  // Feeds glyph g (0: empty) into column x at row y (y < 0: pushes the
  // column down and writes the top cell).
  void FeedCell(std::uint32_t x, std::int32_t y, std::uint8_t g);

 private:
  GlyphRainSettings settings_;
  std::uint32_t cellSize_ = 1;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  bool startAtTop_ = true;
  bool startInside_ = true;
  std::vector<GlyphCell> cells_;
  std::vector<GlyphFeeder> feeders_;
};

// How the cells become sprites this frame, in back-buffer pixels.
struct GlyphLook {
  float left = 0, top = 0;      // the fitted picture's top-left corner
  float halfX = 8, halfY = 8;   // half a cell on the screen, before the view's scale
  float scaleX = 1, scaleY = 1; // the view's fill and camera scale
  float offsetX = 0, offsetY = 0;
  float alpha = 1;              // the transparency factor
  std::uint32_t glyphColor = 0;   // 0x00BBGGRR
  std::uint32_t brightColor = 0;  // 0x00BBGGRR
  // 256 × 256 brightness of the picture, row by row; empty: not used.
  std::span<const float> brightness{};
};

inline constexpr std::uint32_t kBrightnessMapSide = 256;
// At most this many sprites a chunk, so that every index fits 16 bits.
inline constexpr std::uint32_t kMaxSpritesPerGlyphChunk = 16383;

// Visits the cells row by row from the top, left to right; each cell that
// holds a glyph becomes the next sprite (four vertices) in `chunks`, in
// order, and each visited cell is aged. Returns the number of sprites written
// (the chunks have room for one a cell).
std::uint32_t WriteGlyphSprites(GlyphRain& rain, const GlyphLook& look,
                                std::span<const std::span<DX_V::TLCT>> chunks);

}  // namespace tl
