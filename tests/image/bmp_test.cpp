#include <gtest/gtest.h>

#include "platform/image/image_decode.h"
#include "tests/image/image_fixtures.h"

namespace tl {
namespace {

using test::BmpSpec;
using test::Bytes;

// Every case stores the same 3 × 2 picture (row 0 at the top):
//   red    green  blue
//   white  black  grey
// except where noted, so that a mistake in row order, column order, channel
// order or bit unpacking shows in at least one pixel.
const std::uint32_t kExpected[2][3] = {{0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, {0xFFFFFFFF, 0xFF000000, 0xFF808080}};

// Rows top first, as B, G, R bytes.
const Bytes kTopRow24 = {0, 0, 255, 0, 255, 0, 255, 0, 0};
const Bytes kBottomRow24 = {255, 255, 255, 0, 0, 0, 128, 128, 128};

struct BmpCase {
  const char* name;
  BmpSpec spec;
  bool hasAlpha;
};

std::vector<BmpCase> Cases() {
  const std::vector<std::uint32_t> palette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x808080};
  std::vector<BmpCase> cases;
  cases.push_back({"24-bit bottom-up", {.width = 3, .height = 2, .rows = {kBottomRow24, kTopRow24}}, false});
  cases.push_back({"24-bit top-down", {.width = 3, .height = -2, .rows = {kTopRow24, kBottomRow24}}, false});
  cases.push_back({"8-bit palette",
                   {.width = 3, .height = 2, .bitCount = 8, .palette = palette, .rows = {{3, 4, 5}, {0, 1, 2}}},
                   false});
  cases.push_back({"4-bit palette",
                   {.width = 3, .height = 2, .bitCount = 4, .palette = palette, .rows = {{0x34, 0x50}, {0x01, 0x20}}},
                   false});
  cases.push_back(
      {"oldest header, 8-bit",
       {.width = 3, .height = 2, .bitCount = 8, .headerSize = 12, .palette = palette, .rows = {{3, 4, 5}, {0, 1, 2}}},
       false});
  // The fourth byte of a plain 32-bit pixel is unused: 0 there must not make it clear.
  cases.push_back(
      {"32-bit plain",
       {.width = 3,
        .height = 2,
        .bitCount = 32,
        .rows = {{255, 255, 255, 0, 0, 0, 0, 0, 128, 128, 128, 0}, {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0}}},
       false});
  // 16-bit 5:6:5 bit fields; grey 0x808080 is not representable, the nearest is 0x848284.
  cases.push_back({"16-bit 565 fields",
                   {.width = 3,
                    .height = 2,
                    .bitCount = 16,
                    .compression = 3,
                    .masks = {0xF800, 0x07E0, 0x001F},
                    .rows = {{0xFF, 0xFF, 0x00, 0x00, 0x10, 0x84}, {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00}}},
                   false});
  return cases;
}

TEST(ImageBmp, EachStorageFormDecodesTheSamePicture) {
  for (const BmpCase& c : Cases()) {
    auto image = DecodeImage(test::BuildBmp(c.spec));
    ASSERT_TRUE(image) << c.name << ": " << image.error();
    EXPECT_EQ(image->fileType, ImageFileType::Bmp);
    ASSERT_EQ(image->width, 3u) << c.name;
    ASSERT_EQ(image->height, 2u) << c.name;
    EXPECT_EQ(image->hasAlpha, c.hasAlpha) << c.name;
    for (std::uint32_t y = 0; y < 2; ++y) {
      for (std::uint32_t x = 0; x < 3; ++x) {
        std::uint32_t expected = kExpected[y][x];
        if (c.spec.bitCount == 16 && expected == 0xFF808080) expected = 0xFF848284;
        EXPECT_EQ(image->ArgbAt(x, y), expected) << c.name << " at " << x << "," << y;
      }
    }
  }
}

TEST(ImageBmp, AlphaComesFromAnAlphaBitField) {
  // A V5 header with ARGB masks; one opaque and one half-transparent pixel.
  BmpSpec spec{.width = 2,
               .height = 1,
               .bitCount = 32,
               .compression = 3,
               .headerSize = 124,
               .masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
               .rows = {{0x30, 0x20, 0x10, 0xFF, 0x03, 0x02, 0x01, 0x80}}};
  auto image = DecodeImage(test::BuildBmp(spec));
  ASSERT_TRUE(image) << image.error();
  EXPECT_TRUE(image->hasAlpha);
  EXPECT_EQ(image->ArgbAt(0, 0), 0xFF102030u);
  EXPECT_EQ(image->ArgbAt(1, 0), 0x80010203u);
}

TEST(ImageBmp, OneBitRowsUnpackMostSignificantBitFirst) {
  BmpSpec spec{
      .width = 10, .height = 1, .bitCount = 1, .palette = {0x000000, 0xFFFFFF}, .rows = {{0b10110000, 0b01000000}}};
  auto image = DecodeImage(test::BuildBmp(spec));
  ASSERT_TRUE(image) << image.error();
  const int bits[10] = {1, 0, 1, 1, 0, 0, 0, 0, 0, 1};
  for (std::uint32_t x = 0; x < 10; ++x) {
    EXPECT_EQ(image->ArgbAt(x, 0), bits[x] ? 0xFFFFFFFFu : 0xFF000000u) << "x " << x;
  }
}

TEST(ImageBmp, PaletteCountIsBoundedByTheSpaceBeforeThePixels) {
  // The header claims 2^32 - 1 colours; only two entries are stored.
  Bytes bytes =
      test::BuildBmp({.width = 2, .height = 1, .bitCount = 8, .palette = {0x112233, 0x445566}, .rows = {{1, 0}}});
  bytes[46] = bytes[47] = bytes[48] = bytes[49] = 0xFF;
  auto image = DecodeImage(bytes);
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->ArgbAt(0, 0), 0xFF445566u);
  EXPECT_EQ(image->ArgbAt(1, 0), 0xFF112233u);
}

}  // namespace
}  // namespace tl
