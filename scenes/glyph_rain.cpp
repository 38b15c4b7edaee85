/*
 * Steps the glyph-rain grid and turns its cells into sprites. Recreate sizes the grid, clamps the
 * settings and resets every cell and feeder. Each frame, FeedColumns moves each column's feeder
 * one step through FeedCell, and ChangeFeeders starts glows, new runs and now and then a new
 * spinner set. WriteGlyphSprites then writes the occupied cells into vertex chunks and ages the
 * changed ones. All of them share the cells, feeders and settings, and every random number comes
 * from Rand, so the calls must keep their order for a run to repeat.
 */
#include "scenes/glyph_rain.h"

#include <algorithm>
#include <cmath>

#include "platform/crt/rand.h"

namespace tl {

namespace {

constexpr std::uint32_t kMinDensity = 1;
constexpr std::uint32_t kMaxDensity = 100;

// One more column and row than whole cells fit, so a part cell at the right or bottom edge is
// still covered. At 1920 × 1080 and cell 4 that is 481 × 271 = 130,351 cells, under
// kMaxGlyphCells.
std::uint64_t GridCells(std::uint32_t cell, std::uint32_t width, std::uint32_t height) {
  return (std::uint64_t{width} / cell + 1) * (std::uint64_t{height} / cell + 1);
}

// bound must be above 0. Every caller here passes at least 1, because the grid is never smaller
// than 1 × 1 and the glyph count is clamped to 1 or more.
std::uint32_t RandBelow(std::uint32_t bound) { return static_cast<std::uint32_t>(Rand()) % bound; }

// 0x00BBGGRR with alpha a (0 … 1) as 0xAARRGGBB.
std::uint32_t VertexColor(std::uint32_t colorRef, float a) {
  const auto alpha = static_cast<std::uint32_t>(std::clamp(a, 0.0f, 1.0f) * 255.0f);
  // Red and blue swap places: 0x00332211 at a = 1 gives 0xFF112233. The alpha truncates, so a =
  // 0.5 gives 127.
  return alpha << 24 | (colorRef & 0xFF) << 16 | (colorRef & 0xFF00) | (colorRef >> 16 & 0xFF);
}

}  // namespace

std::uint32_t GridCellSize(std::uint32_t cellSize, std::uint32_t width, std::uint32_t height) {
  // Raised one step at a time, so the result is the smallest size, from the setting up, whose grid
  // fits.
  std::uint32_t cell = std::max(cellSize, 1u);
  while (GridCells(cell, width, height) > kMaxGlyphCells) ++cell;
  return cell;
}

std::uint32_t GlyphCountOf(std::uint32_t width, std::uint32_t height) {
  if (width == 0) return 2;
  // A strip of 32 × 320 pixels gives 320 ÷ 32 + 2 = 12; the integer division drops any remainder.
  return std::min(height / width + 2, kMaxGlyphs);
}

void GlyphRain::Recreate(const GlyphRainSettings& settings, std::uint32_t width, std::uint32_t height) {
  settings_ = settings;
  // The clamps act on the kept copy, so Settings() reports the values actually used, cell size
  // included.
  settings_.density = std::clamp(settings.density, kMinDensity, kMaxDensity);
  settings_.glyphCount = std::clamp(settings.glyphCount, 1u, kMaxGlyphs);
  cellSize_ = GridCellSize(settings.cellSize, width, height);
  settings_.cellSize = cellSize_;
  width_ = width / cellSize_ + 1;
  height_ = height / cellSize_ + 1;
  // Mode 0 only pushes from the top, mode 1 only starts inside, and any other value allows both.
  startAtTop_ = settings.insertMode != 1;
  startInside_ = settings.insertMode != 0;
  cells_.assign(std::size_t{width_} * height_, GlyphCell{});
  // Feeders start at row 0 with nothing to feed and no wait, so the first frames write blanks down
  // each column until ChangeFeeders gives them runs.
  feeders_.assign(width_, GlyphFeeder{0, 0, 0});
  // Picked only after cells_ and width_ are rebuilt, since At indexes with the new width.
  ChooseSpinners();
}

void GlyphRain::ChooseSpinners() {
  for (GlyphCell& cell : cells_) cell.spinner = false;
  // A count of 0 would ask for 2^32 − 1 picks; picks past the number of
  // cells add nothing a frame can show.
  if (settings_.spinnerCount == 0) return;
  // Picks may repeat a cell, so fewer distinct spinners can result.
  const std::uint64_t picks = std::min<std::uint64_t>(settings_.spinnerCount - 1, cells_.size());
  for (std::uint64_t i = 0; i < picks; ++i) {
    const std::uint32_t x = RandBelow(width_);
    const std::uint32_t y = RandBelow(height_);
    At(x, y).spinner = true;
  }
}

// A row at or past the bottom is ignored; this is how an inside feeder stops once its y runs off
// the grid.
void GlyphRain::FeedCell(std::uint32_t x, std::int32_t y, std::uint8_t g) {
  // 1.
  if (y >= static_cast<std::int32_t>(height_)) return;
  // 2.
  GlyphCell* target = nullptr;
  if (y < 0) {
    // Walks from the bottom up, so each row copies the row above before that row is overwritten. A
    // glyph under an empty cell is a run's tail: it keeps its glyph with glow −1, so
    // WriteGlyphSprites draws it once at half alpha and then empties it.
    for (std::uint32_t row = height_ - 1; row > 0; --row) {
      GlyphCell& cell = At(x, row);
      const GlyphCell& above = At(x, row - 1);
      if (cell.glyph != 0 && above.glyph == 0) {
        cell.glow = -1;  // the run has passed: it fades
      } else {
        cell.glyph = above.glyph;
        cell.glow = above.glow;
      }
      cell.changed = true;
    }
    target = &At(x, 0);
  } else {
    target = &At(x, static_cast<std::uint32_t>(y));
  }
  // 3.
  target->glyph = g;
  target->changed = true;
  // A glyph pushed in from the top starts without glow; one written inside glows for 1 or 2
  // frames. A blank leaves the glow as it was.
  if (g != 0) target->glow = y < 0 ? 0 : static_cast<std::int8_t>(RandBelow(2) + 1);
}

void GlyphRain::FeedColumns(bool full) {
  for (std::uint32_t x = 0; x < width_; ++x) {
    GlyphFeeder& feeder = feeders_[x];
    // A waiting feeder neither moves its column nor feeds this frame.
    if (feeder.throttle > 0) {
      // 1.
      --feeder.throttle;
    } else {
      // 2.
      if (feeder.remaining <= 0) {
        FeedCell(x, feeder.y, 0);
      } else {
        // With `full` the run still counts down but feeds blanks, so a full grid drains.
        FeedCell(x, feeder.y, full ? 0 : static_cast<std::uint8_t>(RandBelow(settings_.glyphCount) + 1));
        --feeder.remaining;
      }
      // Only an inside feeder moves its row; a top feeder stays at −1 and pushes again next step.
      if (feeder.y >= 0) ++feeder.y;
    }
    // 3.
    if (RandBelow(10) == 0) {
      // Split over two statements because the evaluation order of +'s operands is unspecified, and
      // the two draws must come in a fixed order. The sum gives a wait of 0 to 8 frames, 4 most
      // often, set one frame in ten whether or not the feeder was waiting.
      const auto first = static_cast<std::int32_t>(RandBelow(5));
      feeder.throttle = first + static_cast<std::int32_t>(RandBelow(5));
    }
  }
}

std::uint32_t GlyphRain::RunChanceDivisor(std::uint32_t density) {
  // Density 20 gives 25, so an idle feeder starts a run on about one frame in 25. From density 90
  // on, every idle feeder starts one each frame.
  if (density < 10) return 85;
  if (density < 15) return 60;
  if (density < 20) return 45;
  if (density < 25) return 25;
  if (density < 30) return 20;
  if (density < 35) return 15;
  if (density < 45) return 10;
  if (density < 50) return 8;
  if (density < 55) return 7;
  if (density <= 64) return 5;
  if (density < 80) return 3;
  if (density < 90) return 2;
  return 1;
}

void GlyphRain::ChangeFeeders() {
  // 1. A grid of one column has no pair to pick a glow count from: no glows.
  if (settings_.glowOn && width_ / 2 > 0) {
    // With 40 columns this draws below 200, divides by 10 and subtracts 1, giving −1 to 18 tries;
    // a negative result makes none.
    const int glows = static_cast<int>(RandBelow(width_ / 2 * 10)) / 10 - 1;
    for (int i = 0; i < glows; ++i) {
      const std::uint32_t x = RandBelow(width_);
      const std::uint32_t y = RandBelow(height_);
      GlyphCell& cell = At(x, y);
      // Only a lit cell that is not already glowing takes a glow of 0 to 19 frames; other tries
      // are lost, not repeated.
      if (cell.glyph != 0 && cell.glow == 0) {
        cell.glow = static_cast<std::int8_t>(RandBelow(20));
        cell.changed = true;
      }
    }
  }
  // 2.
  const std::uint32_t divisor = RunChanceDivisor(settings_.density);
  for (GlyphFeeder& feeder : feeders_) {
    if (feeder.remaining > 0) continue;
    if (RandBelow(divisor) != 0) continue;
    // Length (3 to height_ + 2) and wait are drawn even for a run that turns blank, so every
    // started run uses the same draws.
    feeder.remaining = static_cast<std::int32_t>(RandBelow(height_) + 3);
    const auto first = static_cast<std::int32_t>(RandBelow(5));
    feeder.throttle = first + static_cast<std::int32_t>(RandBelow(5));
    if (RandBelow(4) != 0) feeder.remaining = 0;  // a blank run
    // Only the either mode reaches the coin, so that Rand draw happens only in that mode.
    const bool inside = startInside_ && (!startAtTop_ || Rand() % 2 != 0);
    // A grid one row high has no upper half: such a run starts in row 0.
    feeder.y = inside ? (height_ / 2 > 0 ? static_cast<std::int32_t>(RandBelow(height_ / 2)) : 0) : -1;
  }
  // 3.
  if (RandBelow(500) == 0) ChooseSpinners();
}

std::uint32_t WriteGlyphSprites(GlyphRain& rain, const GlyphLook& look,
                                std::span<const std::span<DX_V::TLCT>> chunks) {
  const std::uint32_t gw = rain.Width(), gh = rain.Height();
  const auto n = static_cast<float>(rain.GlyphCount());
  const float spanX = look.halfX * look.scaleX, spanY = look.halfY * look.scaleY;
  // A map smaller than 256 × 256, such as the empty one passed outside display mode 1, turns the
  // shading off.
  const bool shaded = look.brightness.size() >= std::size_t{kBrightnessMapSide} * kBrightnessMapSide;
  std::uint32_t written = 0;
  std::size_t chunk = 0, inChunk = 0;
  for (std::uint32_t r = 0; r < gh; ++r) {
    // Top 100, halfY 8 and row 2 give a centre of 140; scaling about the top by 1.5 puts it at 160
    // plus offsetY.
    const float cy = look.top + look.halfY * static_cast<float>(2 * r + 1);
    const float y = look.top + look.scaleY * (cy - look.top) + look.offsetY;
    const std::span<GlyphCell> row = rain.Cells().subspan(std::size_t{r} * gw, gw);
    // Row r of gh reads map row r ÷ gh × 256, truncated and so below 256: row 34 of 68 reads row
    // 128.
    const float* brightnessRow =
        shaded ? look.brightness.data() +
                     std::size_t{static_cast<std::uint32_t>(static_cast<float>(r) / static_cast<float>(gh) *
                                                            kBrightnessMapSide)} *
                         kBrightnessMapSide
               : nullptr;
    for (std::uint32_t c = 0; c < gw; ++c) {
      GlyphCell& cell = row[c];
      if (cell.glyph != 0) {
        // Moves to the next chunk with room for four more vertices, skipping empty spans. When no
        // chunk is left the cell is not drawn but is still aged below.
        while (chunk < chunks.size() && inChunk * 4 + 4 > chunks[chunk].size()) {
          ++chunk;
          inChunk = 0;
        }
        if (chunk < chunks.size()) {
          // Glowing cells and spinners take the bright colour at full alpha; only ordinary glyphs
          // are halved while fading and scaled by the brightness map.
          const bool bright = cell.glow > 0 || cell.spinner;
          float a = look.alpha;
          if (!bright && cell.glow < 0) a *= 0.5f;
          if (!bright && brightnessRow != nullptr) {
            a *= brightnessRow[static_cast<std::uint32_t>(static_cast<float>(c) / static_cast<float>(gw) *
                                                          kBrightnessMapSide)];
          }
          const std::uint32_t color = VertexColor(bright ? look.brightColor : look.glyphColor, a);
          const float cx = look.left + look.halfX * static_cast<float>(2 * c + 1);
          const float x = look.left + look.scaleX * (cx - look.left) + look.offsetX;
          // Glyph k takes the k-th of n equal bands of the strip: with 12 glyphs, glyph 3 spans v
          // 2/12 to 3/12.
          const float v0 = static_cast<float>(cell.glyph - 1) / n, v1 = static_cast<float>(cell.glyph) / n;
          DX_V::TLCT* quad = chunks[chunk].data() + inChunk * 4;
          // Corners go bottom-left, top-left, bottom-right, top-right.
          quad[0] = {x - spanX, y + spanY, 0, 1, color, 0, v1};
          quad[1] = {x - spanX, y - spanY, 0, 1, color, 0, v0};
          quad[2] = {x + spanX, y + spanY, 0, 1, color, 1, v1};
          quad[3] = {x + spanX, y - spanY, 0, 1, color, 1, v0};
          ++inChunk;
          ++written;
        }
      }
      // Ageing.
      if (cell.changed) {
        cell.changed = false;
        if (cell.glow > 0) {
          --cell.glow;
          cell.changed = true;
        } else if (cell.glow < 0) {
          if (++cell.glow == 0) cell.glyph = 0;
          cell.changed = true;
        }
        // A spinner stays changed and takes a new glyph number each frame for as long as it holds
        // a glyph.
        if (cell.spinner && cell.glyph != 0) {
          cell.glyph = static_cast<std::uint8_t>(RandBelow(rain.GlyphCount()));
          cell.changed = true;
        }
      }
    }
  }
  return written;
}

}  // namespace tl
