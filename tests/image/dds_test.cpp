/*
 * Checks how DecodeImage reads DDS files built by test::BuildDds. DXT1, DXT3 and DXT5 blocks are
 * expanded to A8R8G8B8 and compared with hand-computed colours. Packed RGB and luminance layouts,
 * named by masks or FourCC codes, are converted to A8R8G8B8. Signed bump and alpha-only layouts
 * keep their stored bytes, and the mip level count is clamped to what the picture size allows. The
 * block constants feed several tests, so changing one changes the expected pixels in each of them.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "platform/image/image_decode.h"
#include "tests/image/image_fixtures.h"

namespace tl {
namespace {

using test::Bytes;
using test::DdsSpec;

// Colour end points red (0xF800) and blue (0x001F); index rows 0 1 2 3 / 3 2 1 0 /
// all 0 / all 1 (2 bits a pixel, first pixel in the lowest bits).
const Bytes kFourColourBlock = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x1B, 0x00, 0x55};
// First end point (red 29 of 31 → 239) not above the second (red 31 → 255):
// three-colour mode. Row 0 indices 0 1 2 3, the rest 0.
const Bytes kThreeColourBlock = {0x00, 0xE8, 0x00, 0xF8, 0xE4, 0x00, 0x00, 0x00};

// Hand-computed: the 1/3 and 2/3 points between red and blue, and the midpoint
// between red 239 and red 255.
constexpr std::uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kTwoThirdsRed = 0xFFAA0055, kOneThirdRed = 0xFF5500AA,
                        kRed239 = 0xFFEF0000, kRed247 = 0xFFF70000, kClearBlack = 0x00000000;

// Records a failure if decoding fails but returns an empty picture, so the test goes on to its own
// checks.
DecodedImage MustDecode(const Bytes& bytes) {
  auto image = DecodeImage(bytes);
  EXPECT_TRUE(image) << image.error();
  return image ? *image : DecodedImage{};
}

// In four-colour mode, index 2 is 2/3 colour 0 plus 1/3 colour 1: red (2×255)/3 = 170 = 0xAA and
// blue 255/3 = 85 = 0x55, which gives kTwoThirdsRed. Index 3 is the mirror, kOneThirdRed.
TEST(ImageDds, Dxt1FourColourBlock) {
  const DecodedImage image = MustDecode(test::BuildDds({.width = 4,
                                                        .height = 4,
                                                        .pixelFlags = test::kDdsFourCC,
                                                        .fourCC = test::FourCC("DXT1"),
                                                        .data = kFourColourBlock}));
  ASSERT_EQ(image.frames.size(), 1u);
  // Blocks are expanded to 32-bit colour, and with no transparent index in use the picture reports
  // no alpha.
  EXPECT_EQ(image.format, PixelFormat::A8R8G8B8);
  EXPECT_FALSE(image.hasAlpha);
  const std::uint32_t expected[4][4] = {{kRed, kBlue, kTwoThirdsRed, kOneThirdRed},
                                        {kOneThirdRed, kTwoThirdsRed, kBlue, kRed},
                                        {kRed, kRed, kRed, kRed},
                                        {kBlue, kBlue, kBlue, kBlue}};
  for (std::uint32_t y = 0; y < 4; ++y) {
    for (std::uint32_t x = 0; x < 4; ++x) EXPECT_EQ(image.ArgbAt(x, y), expected[y][x]) << x << "," << y;
  }
}

// Colour 0 is not above colour 1, so index 2 is the midpoint (239 + 255) / 2 = 247 and index 3 is
// transparent black; one such pixel is enough for hasAlpha.
TEST(ImageDds, Dxt1ThreeColourModeHasTransparentIndex) {
  const DecodedImage image = MustDecode(test::BuildDds({.width = 4,
                                                        .height = 4,
                                                        .pixelFlags = test::kDdsFourCC,
                                                        .fourCC = test::FourCC("DXT1"),
                                                        .data = kThreeColourBlock}));
  EXPECT_TRUE(image.hasAlpha);
  EXPECT_EQ(image.ArgbAt(0, 0), kRed239);
  EXPECT_EQ(image.ArgbAt(1, 0), kRed);
  EXPECT_EQ(image.ArgbAt(2, 0), kRed247);
  EXPECT_EQ(image.ArgbAt(3, 0), kClearBlack);
  // Rows 1 to 3 of this block use index 0, so the corner pixel takes colour 0.
  EXPECT_EQ(image.ArgbAt(3, 3), kRed239);
}

// A width of 5 needs ceil(5 / 4) = 2 blocks across, and the same holds down. Blocks are stored row
// by row, and the pixels of the outer blocks that fall past 5 are dropped.
TEST(ImageDds, PicturesNotAMultipleOfFourUseTheCoveringBlocks) {
  // 5 × 5: 2 × 2 blocks, only the top-left is the four-colour block.
  Bytes blocks = kFourColourBlock;
  // Three three-colour blocks follow the four-colour one, filling blocks (1,0), (0,1) and (1,1).
  for (int i = 0; i < 3; ++i) blocks.insert(blocks.end(), kThreeColourBlock.begin(), kThreeColourBlock.end());
  const DecodedImage image = MustDecode(test::BuildDds(
      {.width = 5, .height = 5, .pixelFlags = test::kDdsFourCC, .fourCC = test::FourCC("DXT1"), .data = blocks}));
  EXPECT_EQ(image.width, 5u);
  // Pixel (3,0) lies in block (0,0), row 0, index 3.
  EXPECT_EQ(image.ArgbAt(3, 0), kOneThirdRed);  // block (0,0)
  EXPECT_EQ(image.ArgbAt(4, 0), kRed239);       // block (1,0), its first pixel
  EXPECT_EQ(image.ArgbAt(4, 4), kRed239);       // block (1,1)
}

// Eight alpha bytes come first, each holding two 4-bit values, low nibble first; n becomes n × 17,
// so 15 gives 255. End points blue then red would pick three-colour mode in DXT1, but here index 3
// is 1/3 blue plus 2/3 red = 0xAA0055.
TEST(ImageDds, Dxt3AlphaAndAlwaysFourColours) {
  // Alpha nibbles 0..15 in pixel order; colour end points blue then red with all
  // indices 3, which DXT3 reads as the 2/3 point, never as transparent.
  Bytes block = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 0x1F, 0x00, 0x00, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF};
  const DecodedImage image = MustDecode(test::BuildDds(
      {.width = 4, .height = 4, .pixelFlags = test::kDdsFourCC, .fourCC = test::FourCC("DXT3"), .data = block}));
  EXPECT_TRUE(image.hasAlpha);
  for (std::uint32_t i = 0; i < 16; ++i) {
    // Pixel i carries alpha nibble i, so its alpha byte is i × 17.
    EXPECT_EQ(image.ArgbAt(i % 4, i / 4), (i * 17) << 24 | 0xAA0055u) << "pixel " << i;
  }
}

// Each DXT5 block is two alpha end points, six bytes of 3-bit indices (48 bits for 16 pixels),
// then an 8-byte colour block. When a0 > a1, indices 2 to 7 are (6a0 + a1)/7 down to (a0 + 6a1)/7.
// Otherwise indices 2 to 5 are (4a0 + a1)/5 up to (a0 + 4a1)/5, index 6 is 0 and index 7 is 255.
TEST(ImageDds, Dxt5BothAlphaModes) {
  // 8 × 4: two blocks with 3-bit alpha indices 0..7, 0..7 and white colour.
  // Block 0: 70 > 0, eight values 70, 0, 60, 50, 40, 30, 20, 10.
  // Block 1: 0 ≤ 50, six values 0, 50, 10, 20, 30, 40, then 0 and 255.
  const Bytes indices = {0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA};
  // Colour 0 is 0xFFFF (white) and every index is 0, so every pixel is white and only alpha
  // varies.
  const Bytes white = {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  Bytes data = {70, 0};
  data.insert(data.end(), indices.begin(), indices.end());
  data.insert(data.end(), white.begin(), white.end());
  data.insert(data.end(), {0, 50});
  data.insert(data.end(), indices.begin(), indices.end());
  data.insert(data.end(), white.begin(), white.end());
  const DecodedImage image = MustDecode(test::BuildDds(
      {.width = 8, .height = 4, .pixelFlags = test::kDdsFourCC, .fourCC = test::FourCC("DXT5"), .data = data}));
  const std::uint32_t eight[8] = {70, 0, 60, 50, 40, 30, 20, 10};
  const std::uint32_t six[8] = {0, 50, 10, 20, 30, 40, 0, 255};
  for (std::uint32_t i = 0; i < 16; ++i) {
    // The index bytes repeat, so pixel i uses index i % 8 in both blocks.
    EXPECT_EQ(image.ArgbAt(i % 4, i / 4), eight[i % 8] << 24 | 0xFFFFFFu) << "block 0 pixel " << i;
    EXPECT_EQ(image.ArgbAt(4 + i % 4, i / 4), six[i % 8] << 24 | 0xFFFFFFu) << "block 1 pixel " << i;
  }
}

// Every layout stores the colour 0x102030 (alpha 0x80 where alpha is present); the masks say which
// bits hold which channel. R5G6B5 stores 0xF81F: red 31 and blue 31 expand to 255, green 0, so the
// pixel is 0xFFFF00FF. L8 copies its one value into all three channels.
TEST(ImageDds, PackedColourFormats) {
  struct Case {
    const char* name;
    DdsSpec spec;
    std::uint32_t pixel;
    bool hasAlpha;
  };
  const std::array<std::uint32_t, 4> argb = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
  const Case cases[] = {
      {"A8R8G8B8",
       {.width = 1,
        .height = 1,
        .pixelFlags = test::kDdsRgb | test::kDdsAlphaPixels,
        .bitCount = 32,
        .masks = argb,
        .data = {0x30, 0x20, 0x10, 0x80}},
       0x80102030,
       true},
      {"X8R8G8B8",
       {.width = 1,
        .height = 1,
        .pixelFlags = test::kDdsRgb,
        .bitCount = 32,
        .masks = {0xFF0000, 0xFF00, 0xFF, 0},
        .data = {0x30, 0x20, 0x10, 0x00}},
       0xFF102030,
       false},
      {"A8B8G8R8",
       {.width = 1,
        .height = 1,
        .pixelFlags = test::kDdsRgb | test::kDdsAlphaPixels,
        .bitCount = 32,
        .masks = {0xFF, 0xFF00, 0xFF0000, 0xFF000000},
        .data = {0x10, 0x20, 0x30, 0x80}},
       0x80102030,
       true},
      {"R8G8B8",
       {.width = 1,
        .height = 1,
        .pixelFlags = test::kDdsRgb,
        .bitCount = 24,
        .masks = {0xFF0000, 0xFF00, 0xFF, 0},
        .data = {0x30, 0x20, 0x10}},
       0xFF102030,
       false},
      {"R5G6B5",
       {.width = 1,
        .height = 1,
        .pixelFlags = test::kDdsRgb,
        .bitCount = 16,
        .masks = {0xF800, 0x07E0, 0x001F, 0},
        .data = {0x1F, 0xF8}},
       0xFFFF00FF,
       false},
      {"FourCC 21 (A8R8G8B8)",
       {.width = 1, .height = 1, .pixelFlags = test::kDdsFourCC, .fourCC = 21, .data = {0x30, 0x20, 0x10, 0x80}},
       0x80102030,
       true},
      {"L8",
       {.width = 1,
        .height = 1,
        .pixelFlags = test::kDdsLuminance,
        .bitCount = 8,
        .masks = {0xFF, 0, 0, 0},
        .data = {0x40}},
       0xFF404040,
       false},
  };
  for (const Case& c : cases) {
    const DecodedImage image = MustDecode(test::BuildDds(c.spec));
    // Every packed layout is converted to A8R8G8B8; with no alpha flag or mask, the pixel comes
    // out opaque and hasAlpha is false.
    ASSERT_EQ(image.format, PixelFormat::A8R8G8B8) << c.name;
    EXPECT_EQ(image.ArgbAt(0, 0), c.pixel) << c.name;
    EXPECT_EQ(image.hasAlpha, c.hasAlpha) << c.name;
  }
}

// Bump (du/dv) and alpha-only layouts are not converted. The format names the layout, and the
// pixels are the stored bytes unchanged, whether the layout was named by masks or by a FourCC
// code.
TEST(ImageDds, SignedAndAlphaOnlyTexelsAreKeptAsStored) {
  struct Case {
    const char* name;
    DdsSpec spec;
    PixelFormat format;
  };
  const Bytes v8u8 = {0x80, 0x7F, 0xFF, 0x01};                            // (U, V) = (-128, 127), (-1, 1)
  const Bytes v16u16 = {0x00, 0x80, 0xFF, 0x7F, 0xFF, 0xFF, 0x01, 0x00};  // (-32768, 32767), (-1, 1)
  const Case cases[] = {
      {"V8U8 by masks",
       {.width = 2,
        .height = 1,
        .pixelFlags = test::kDdsBumpDuDv,
        .bitCount = 16,
        .masks = {0x00FF, 0xFF00, 0, 0},
        .data = v8u8},
       PixelFormat::V8U8},
      {"V8U8 by FourCC 60",
       {.width = 2, .height = 1, .pixelFlags = test::kDdsFourCC, .fourCC = 60, .data = v8u8},
       PixelFormat::V8U8},
      {"V16U16 by masks",
       {.width = 2,
        .height = 1,
        .pixelFlags = test::kDdsBumpDuDv,
        .bitCount = 32,
        .masks = {0x0000FFFF, 0xFFFF0000, 0, 0},
        .data = v16u16},
       PixelFormat::V16U16},
      {"V16U16 by FourCC 64",
       {.width = 2, .height = 1, .pixelFlags = test::kDdsFourCC, .fourCC = 64, .data = v16u16},
       PixelFormat::V16U16},
      {"A8",
       {.width = 4,
        .height = 1,
        .pixelFlags = test::kDdsAlpha,
        .bitCount = 8,
        .masks = {0, 0, 0, 0xFF},
        .data = {0x00, 0x7F, 0x80, 0xFF}},
       PixelFormat::A8},
  };
  for (const Case& c : cases) {
    const DecodedImage image = MustDecode(test::BuildDds(c.spec));
    EXPECT_EQ(image.format, c.format) << c.name;
    // With one row, the pitch equals the whole data size.
    EXPECT_EQ(image.pitch, c.spec.data.size()) << c.name;
    ASSERT_EQ(image.frames.size(), 1u) << c.name;
    EXPECT_EQ(image.frames[0].pixels, c.spec.data) << c.name;
  }
  // Read back as signed values, the texels keep their sign.
  const DecodedImage bump = MustDecode(test::BuildDds(cases[2].spec));
  std::int16_t texels[4];
  std::memcpy(texels, bump.frames[0].pixels.data(), sizeof texels);
  EXPECT_EQ(texels[0], -32768);
  EXPECT_EQ(texels[1], 32767);
  EXPECT_EQ(texels[2], -1);
  EXPECT_EQ(texels[3], 1);
  // A signed layout has no colour to give, so ArgbAt throws instead of guessing one.
  EXPECT_THROW(bump.ArgbAt(0, 0), std::logic_error);
}

// A 4 × 2 chain is 4 × 2, 2 × 1 and 1 × 1, three levels. At 4 bytes a pixel the data is 32 + 8 + 4
// = 44 bytes.
TEST(ImageDds, MipLevelCountIsReportedAndBounded) {
  DdsSpec spec{.width = 4, .height = 2, .pixelFlags = test::kDdsFourCC, .fourCC = 21, .mipMapCount = 3};
  spec.data.assign(4 * 2 * 4 + 2 * 1 * 4 + 4, 0x11);
  EXPECT_EQ(MustDecode(test::BuildDds(spec)).mipLevels, 3u);
  // A count above the chain's length is clamped to 3, and 0 reads as a single level.
  spec.mipMapCount = 1000;  // more than a 4 × 2 chain can have
  EXPECT_EQ(MustDecode(test::BuildDds(spec)).mipLevels, 3u);
  spec.mipMapCount = 0;
  EXPECT_EQ(MustDecode(test::BuildDds(spec)).mipLevels, 1u);
}

}  // namespace
}  // namespace tl
