// The glyph rain of the matrix-code scene: its grid, its feeders, its
// spinners and how its cells become sprites, on the CPU alone.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/crt/rand.h"
#include "scenes/glyph_rain.h"

namespace tl::test {
namespace {

GlyphRain RainOf(std::uint32_t width, std::uint32_t height, GlyphRainSettings settings = {}) {
  ResetRandForTests();
  GlyphRain rain;
  rain.Recreate(settings, width, height);
  return rain;
}

int Spinners(const GlyphRain& rain) {
  int count = 0;
  for (const GlyphCell& cell : rain.Cells()) count += cell.spinner ? 1 : 0;
  return count;
}

TEST(GlyphRainGrid, CellsCoverThePictureWithOneToSpare) {
  struct Case {
    std::uint32_t cell, width, height, columns, rows;
  };
  for (const Case& c : std::initializer_list<Case>{
           {16, 1600, 900, 101, 57},  // 5757 cells
           {0, 40, 30, 41, 31},       // cell size 0 is taken as 1
           {1, 40, 30, 41, 31},
           {64, 40, 30, 1, 1},        // smaller than one cell
           {8, 7, 900, 1, 113},       // one column
       }) {
    const GlyphRain rain = RainOf(c.width, c.height, {.cellSize = c.cell});
    EXPECT_EQ(rain.Width(), c.columns) << c.cell << " on " << c.width << " x " << c.height;
    EXPECT_EQ(rain.Height(), c.rows) << c.cell << " on " << c.width << " x " << c.height;
    EXPECT_EQ(rain.Cells().size(), std::size_t{c.columns} * c.rows);
  }
}

// An archive's cell size of 1 on the largest picture would ask for 268
// million cells; the grid takes a larger cell instead.
TEST(GlyphRainGrid, ATinyCellOnAHugePictureIsBounded) {
  struct Case {
    std::uint32_t cell, width, height, expectedCell;
  };
  for (const Case& c : std::initializer_list<Case>{
           {1, 16384, 16384, 46},
           {0, 16384, 1, 1},  // 16,385 × 2 cells fit
           {3, 1920, 1080, 4},
           {4, 1920, 1080, 4},  // kept as stored
           {16, 16384, 16384, 46},
       }) {
    const std::uint32_t cell = GridCellSize(c.cell, c.width, c.height);
    EXPECT_EQ(cell, c.expectedCell) << c.cell << " on " << c.width << " x " << c.height;
    const GlyphRain rain = RainOf(c.width, c.height, {.cellSize = c.cell});
    EXPECT_LE(rain.Cells().size(), kMaxGlyphCells);
    EXPECT_EQ(rain.CellSize(), c.expectedCell);
  }
}

TEST(GlyphRainGrid, GlyphCountFromTheStripsSize) {
  EXPECT_EQ(GlyphCountOf(32, 320), 12u);
  EXPECT_EQ(GlyphCountOf(32, 448), 16u);
  EXPECT_EQ(GlyphCountOf(64, 32), 2u);
  EXPECT_EQ(GlyphCountOf(0, 320), 2u) << "no width: no division by zero";
  EXPECT_EQ(GlyphCountOf(1, 10000), 255u) << "a cell holds its glyph in eight bits";
}

// Spinner count 0 once meant 2^32 − 1 picks.
TEST(GlyphRainSpinners, CountZeroAndOneMakeNoneAndMoreMakeAtMostOneFewer) {
  struct Case {
    std::uint32_t count;
    int atMost;
  };
  for (const Case& c : std::initializer_list<Case>{{0, 0}, {1, 0}, {2, 1}, {50, 49}}) {
    const GlyphRain rain = RainOf(160, 160, {.spinnerCount = c.count});
    EXPECT_LE(Spinners(rain), c.atMost) << c.count;
    if (c.count > 1) {
      EXPECT_GT(Spinners(rain), 0) << c.count;
    }
  }
  // A huge count marks at most every cell, and ends.
  const GlyphRain many = RainOf(16, 16, {.cellSize = 4, .spinnerCount = 0xFFFFFFFF});
  EXPECT_GT(Spinners(many), 0);
}

// A grid of one column (or one row) once divided by ⌊gw ÷ 2⌋ or ⌊gh ÷ 2⌋ = 0
// when a glow or an inside run was drawn.
TEST(GlyphRainFeeders, NarrowGridsRunWithGlowsAndInsideRuns) {
  struct Case {
    std::uint32_t width, height;
  };
  for (const Case& c : std::initializer_list<Case>{{10, 10}, {10, 400}, {400, 10}, {17, 17}}) {
    for (std::int32_t insert : {0, 1, 2}) {
      GlyphRain rain =
          RainOf(c.width, c.height, {.cellSize = 16, .density = 100, .glowOn = true, .insertMode = insert});
      std::vector<DX_V::TLCT> vertices(rain.Cells().size() * 4);
      const std::array chunks{std::span(vertices)};
      std::uint32_t drawn = 0;
      for (int frame = 0; frame < 300; ++frame) {
        rain.FeedColumns(false);
        rain.ChangeFeeders();
        drawn += WriteGlyphSprites(rain, {}, chunks);
      }
      EXPECT_GT(drawn, 0u) << c.width << " x " << c.height << " insert " << insert;
    }
  }
}

TEST(GlyphRainFeeders, RunChanceByDensity) {
  struct Case {
    std::uint32_t density, divisor;
  };
  for (const Case& c : std::initializer_list<Case>{{1, 85},   {9, 85},   {10, 60}, {15, 45}, {20, 25}, {25, 20},
                                                   {30, 15},  {35, 10},  {44, 10}, {45, 8},  {50, 7},  {55, 5},
                                                   {64, 5},   {65, 3},   {80, 2},  {89, 2},  {90, 1},  {100, 1}}) {
    EXPECT_EQ(GlyphRain::RunChanceDivisor(c.density), c.divisor) << c.density;
  }
  // Stored densities outside 1 … 100 are clamped.
  EXPECT_EQ(RainOf(64, 64, {.density = 0}).Settings().density, 1u);
  EXPECT_EQ(RainOf(64, 64, {.density = 5000}).Settings().density, 100u);
}

// Density 100: a column whose feed has run out starts a new run every frame,
// three quarters of them blank.
TEST(GlyphRainFeeders, FullDensityStartsARunInEveryIdleColumnEveryFrame) {
  GlyphRain rain = RainOf(1600, 900, {.density = 100, .insertMode = 0});
  int runs = 0, blank = 0;
  for (int frame = 0; frame < 50; ++frame) {
    for (GlyphFeeder& feeder : rain.Feeders()) feeder = {0, 0, 5};
    rain.ChangeFeeders();
    for (const GlyphFeeder& feeder : rain.Feeders()) {
      ++runs;
      blank += feeder.remaining == 0 ? 1 : 0;
      EXPECT_EQ(feeder.y, -1) << "insert mode 0 starts at the top";
      EXPECT_TRUE(feeder.remaining == 0 || (feeder.remaining >= 3 && feeder.remaining < 57 + 3));
    }
  }
  EXPECT_NEAR(static_cast<double>(blank) / runs, 0.75, 0.03);
}

TEST(GlyphRainFeeders, InsideRunsStartInTheUpperHalf) {
  GlyphRain rain = RainOf(1600, 900, {.density = 100, .insertMode = 1});
  for (GlyphFeeder& feeder : rain.Feeders()) feeder = {0, 0, -1};
  rain.ChangeFeeders();
  for (const GlyphFeeder& feeder : rain.Feeders()) {
    EXPECT_GE(feeder.y, 0);
    EXPECT_LT(feeder.y, 57 / 2);
  }
}

// Pushing a column down: glyphs move one row, the top takes the new glyph,
// and a glyph whose cell above is empty starts to fade.
TEST(GlyphRainFeeders, PushingAColumnDownFadesTheEndOfARun) {
  GlyphRain rain = RainOf(16, 64, {.cellSize = 16, .spinnerCount = 0});  // 2 × 5
  rain.At(0, 0).glyph = 3;
  rain.At(0, 1).glyph = 4;
  rain.At(0, 3).glyph = 5;
  rain.FeedCell(0, -1, 7);
  EXPECT_EQ(rain.At(0, 0).glyph, 7);
  EXPECT_EQ(rain.At(0, 0).glow, 0);
  EXPECT_EQ(rain.At(0, 1).glyph, 3);
  EXPECT_EQ(rain.At(0, 2).glyph, 4);
  EXPECT_EQ(rain.At(0, 3).glyph, 5) << "the cell above was empty: it keeps its glyph";
  EXPECT_EQ(rain.At(0, 3).glow, -1) << "and fades";
  EXPECT_EQ(rain.At(0, 4).glyph, 5) << "while the run itself falls on";
  for (std::uint32_t row = 0; row < 5; ++row) EXPECT_TRUE(rain.At(0, row).changed) << row;
  // Written inside, a glyph starts glowing for one or two frames.
  rain.FeedCell(1, 2, 9);
  EXPECT_EQ(rain.At(1, 2).glyph, 9);
  EXPECT_GE(rain.At(1, 2).glow, 1);
  EXPECT_LE(rain.At(1, 2).glow, 2);
  rain.FeedCell(1, 5, 9);  // below the grid: nothing
}

// Cells become sprites in reading order; glowing glyphs and spinners are
// bright, fading ones half as opaque; glyph g shows band g of n.
TEST(GlyphRainSprites, EachOccupiedCellIsOneSpriteInReadingOrder) {
  GlyphRain rain = RainOf(32, 32, {.cellSize = 16, .spinnerCount = 0, .glyphCount = 12});  // 3 × 3
  rain.At(2, 0) = {1, 0, false, false};  // normal
  rain.At(0, 1) = {5, 3, true, false};   // glowing
  rain.At(1, 2) = {12, -1, true, false};  // fading: removed once drawn
  GlyphLook look;
  look.left = 10;
  look.top = 20;
  look.halfX = 4;
  look.halfY = 3;
  look.alpha = 0.8f;
  look.glyphColor = 0x00336699;   // 0x00BBGGRR
  look.brightColor = 0x00112233;
  std::vector<DX_V::TLCT> vertices(rain.Cells().size() * 4);
  const std::array chunks{std::span(vertices)};
  ASSERT_EQ(WriteGlyphSprites(rain, look, chunks), 3u);

  // Sprite 0: cell (2, 0), centre (10 + 4 × 5, 20 + 3).
  EXPECT_FLOAT_EQ(vertices[0].x, 26);  // bottom-left
  EXPECT_FLOAT_EQ(vertices[0].y, 26);
  EXPECT_FLOAT_EQ(vertices[3].x, 34);  // top-right
  EXPECT_FLOAT_EQ(vertices[3].y, 20);
  EXPECT_FLOAT_EQ(vertices[1].v, 0.0f);  // glyph 1: v from 0 to 1/12
  EXPECT_FLOAT_EQ(vertices[0].v, 1.0f / 12);
  EXPECT_FLOAT_EQ(vertices[0].u, 0.0f);
  EXPECT_FLOAT_EQ(vertices[2].u, 1.0f);
  EXPECT_EQ(vertices[0].color, 0xCC996633u);
  // Sprite 1: the glowing cell (0, 1) in the bright colour.
  EXPECT_FLOAT_EQ(vertices[4].x, 10);
  EXPECT_FLOAT_EQ(vertices[5].y, 26);
  EXPECT_EQ(vertices[4].color, 0xCC332211u);
  EXPECT_FLOAT_EQ(vertices[5].v, 4.0f / 12);
  // Sprite 2: fading, alpha trunc(0.4 × 255) = 102.
  EXPECT_EQ(vertices[8].color, 0x66996633u);
  EXPECT_FLOAT_EQ(vertices[8].v, 1.0f);

  // Aged: the glow counted down, the fading glyph gone.
  EXPECT_EQ(rain.At(0, 1).glow, 2);
  EXPECT_EQ(rain.At(1, 2).glyph, 0);
  EXPECT_EQ(rain.At(2, 0).glyph, 1) << "unchanged cells keep their glyph";
  EXPECT_EQ(WriteGlyphSprites(rain, look, chunks), 2u);
}

TEST(GlyphRainSprites, TheViewsScaleAndOffsetMoveEverySprite) {
  GlyphRain rain = RainOf(16, 16, {.cellSize = 16, .spinnerCount = 0});  // 2 × 2
  rain.At(1, 1).glyph = 1;
  GlyphLook look;
  look.left = 100;
  look.top = 50;
  look.halfX = 5;
  look.halfY = 5;
  look.scaleX = 2;
  look.scaleY = 1.5f;
  look.offsetX = -7;
  look.offsetY = 4;
  std::vector<DX_V::TLCT> vertices(16);
  const std::array chunks{std::span(vertices)};
  ASSERT_EQ(WriteGlyphSprites(rain, look, chunks), 1u);
  // Centre (115, 65) moved to (100 + 2 × 15 − 7, 50 + 1.5 × 15 + 4); corners ± (10, 7.5).
  EXPECT_FLOAT_EQ(vertices[1].x, 113);
  EXPECT_FLOAT_EQ(vertices[1].y, 69);
  EXPECT_FLOAT_EQ(vertices[2].x, 133);
  EXPECT_FLOAT_EQ(vertices[2].y, 84);
}

// A transparency past 100 would make the alpha negative; it is clamped to 0.
TEST(GlyphRainSprites, SpinnersChangeTheirGlyphAndStayBrightAndAlphaStaysInRange) {
  GlyphRain rain = RainOf(16, 16, {.cellSize = 16, .spinnerCount = 0, .glyphCount = 200});
  rain.At(0, 0) = {10, 0, true, true};
  GlyphLook look;
  look.alpha = -3;
  look.brightColor = 0x00FFFFFF;
  std::vector<DX_V::TLCT> vertices(16);
  const std::array chunks{std::span(vertices)};
  ASSERT_EQ(WriteGlyphSprites(rain, look, chunks), 1u);
  EXPECT_EQ(vertices[0].color, 0x00FFFFFFu);
  int changes = 0;
  std::uint8_t last = rain.At(0, 0).glyph;
  for (int frame = 0; frame < 20 && rain.At(0, 0).glyph != 0; ++frame) {
    WriteGlyphSprites(rain, look, chunks);
    changes += rain.At(0, 0).glyph != last ? 1 : 0;
    last = rain.At(0, 0).glyph;
  }
  EXPECT_GT(changes, 10);
}

// Sprites past a chunk's room go on in the next chunk.
TEST(GlyphRainSprites, SpritesFillOneChunkThenTheNext) {
  GlyphRain rain = RainOf(16 * 4, 16, {.cellSize = 16, .spinnerCount = 0});  // 5 × 2
  for (GlyphCell& cell : rain.Cells()) cell.glyph = 1;
  std::vector<DX_V::TLCT> first(3 * 4), second(7 * 4);
  const std::array chunks{std::span(first), std::span(second)};
  ASSERT_EQ(WriteGlyphSprites(rain, {.halfX = 1, .halfY = 1}, chunks), 10u);
  EXPECT_FLOAT_EQ(first[8].x, 4);    // sprite 2: cell (2, 0), centre 5
  EXPECT_FLOAT_EQ(second[0].x, 6);   // sprite 3: cell (3, 0), centre 7
  EXPECT_FLOAT_EQ(second[27].y, 2);  // sprite 9: cell (4, 1), top 2
}

}  // namespace
}  // namespace tl::test
