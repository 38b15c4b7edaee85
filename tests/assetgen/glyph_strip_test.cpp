// The matrix-code scene's glyph strip: the count the scene reads from its
// size, whole-pixel bands, and clear rows between glyphs so that linear
// filtering at a band's edge never picks up the neighbouring glyph.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "tools/assetgen/glyph_strip.h"
#include "tools/assetgen/pictures.h"

namespace tl::assetgen {
namespace {

// Reads the alpha byte of pixel (x, y) in the first frame. Rows lie pitch bytes apart and each
// pixel takes four bytes with alpha last, so with a pitch of 128, pixel (2, 1) is byte 128 + 8 + 3
// = 139.
std::uint8_t AlphaAt(const DecodedImage& image, std::uint32_t x, std::uint32_t y) {
  return image.frames[0].pixels[std::size_t{y} * image.pitch + x * 4 + 3];
}

TEST(GlyphStrip, SixteenGlyphsInWholePixelBandsWithClearEdges) {
  const Picture* picture = FindPicture("glyph-strip");
  ASSERT_NE(picture, nullptr);
  const DecodedImage image = picture->draw();
  ASSERT_EQ(image.width, 32u);
  ASSERT_EQ(image.height, 448u);
  // 448 / 32 = 14, plus 2 gives 16, so kGlyphStripCount must be sixteen for this check to hold.
  EXPECT_EQ(image.height / image.width + 2, kGlyphStripCount) << "the count the scene reads";
  EXPECT_EQ(image.height % kGlyphStripCount, 0u) << "whole-pixel bands";
  for (std::uint32_t band = 0; band < kGlyphStripCount; ++band) {
    const std::uint32_t top = band * kGlyphBandHeight;
    int lit = 0, edge = 0;
    for (std::uint32_t y = top; y < top + kGlyphBandHeight; ++y) {
      for (std::uint32_t x = 0; x < image.width; ++x) {
        // Any pixel within two of a band edge (top, bottom, left or right) must have alpha 0. For
        // 28-row bands of width 32 that leaves 24 × 28 = 672 inner pixels, and more than 40 of
        // them must have alpha above 128.
        const bool clearRow = y < top + 2 || y >= top + kGlyphBandHeight - 2 || x < 2 || x >= image.width - 2;
        if (clearRow) {
          edge += AlphaAt(image, x, y) != 0 ? 1 : 0;
        } else {
          lit += AlphaAt(image, x, y) > 128 ? 1 : 0;
        }
      }
    }
    EXPECT_EQ(edge, 0) << "band " << band << " reaches its margin";
    EXPECT_GT(lit, 40) << "band " << band << " holds a glyph";
  }
}

TEST(GlyphStrip, NoTwoGlyphsAreAlike) {
  const DecodedImage image = FindPicture("glyph-strip")->draw();
  // A band spans whole rows, so its bytes are contiguous. std::equal compares band a with the same
  // number of bytes from the start of band b, over all 120 pairs of the 16 bands.
  const std::size_t bandBytes = std::size_t{kGlyphBandHeight} * image.pitch;
  for (std::uint32_t a = 0; a < kGlyphStripCount; ++a)
    for (std::uint32_t b = a + 1; b < kGlyphStripCount; ++b)
      EXPECT_FALSE(std::equal(image.frames[0].pixels.begin() + static_cast<std::ptrdiff_t>(a * bandBytes),
                              image.frames[0].pixels.begin() + static_cast<std::ptrdiff_t>((a + 1) * bandBytes),
                              image.frames[0].pixels.begin() + static_cast<std::ptrdiff_t>(b * bandBytes)))
          << a << " and " << b;
}

}  // namespace
}  // namespace tl::assetgen
