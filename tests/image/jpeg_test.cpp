#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/image/image_decode.h"
#include "tests/image/image_fixtures.h"

namespace tl {
namespace {

using test::Bytes;

// Each channel of `actual` within `tolerance` of `expected` (both 0xAARRGGBB).
::testing::AssertionResult Near(std::uint32_t actual, std::uint32_t expected, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = static_cast<int>((actual >> shift) & 0xFF);
    const int e = static_cast<int>((expected >> shift) & 0xFF);
    if (std::abs(a - e) > tolerance) {
      return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not near 0x" << expected;
    }
  }
  return ::testing::AssertionSuccess();
}

// A 16 × 16 picture: red top half, blue bottom-left quarter, green bottom-right.
Bytes QuarterPicture() {
  Bytes rgb;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      if (y < 8)
        rgb.insert(rgb.end(), {255, 0, 0});
      else if (x < 8)
        rgb.insert(rgb.end(), {0, 0, 255});
      else
        rgb.insert(rgb.end(), {0, 255, 0});
    }
  }
  return rgb;
}

TEST(ImageJpeg, DecodesColoursInPlaceAndOpaque) {
  auto image = DecodeImage(test::EncodeJpeg(16, 16, test::JpegInput::Rgb, QuarterPicture()));
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->fileType, ImageFileType::Jpeg);
  EXPECT_EQ(image->width, 16u);
  EXPECT_EQ(image->height, 16u);
  EXPECT_FALSE(image->hasAlpha);
  // Block centres, away from the edges where the transform rings.
  EXPECT_TRUE(Near(image->ArgbAt(4, 3), 0xFFFF0000u, 8));
  EXPECT_TRUE(Near(image->ArgbAt(3, 12), 0xFF0000FFu, 8));
  EXPECT_TRUE(Near(image->ArgbAt(12, 12), 0xFF00FF00u, 8));
}

TEST(ImageJpeg, GreyAndCmykBecomeColour) {
  Bytes grey(8 * 8, 0);
  for (std::size_t i = 32; i < grey.size(); ++i) grey[i] = 200;  // bottom half light
  auto greyImage = DecodeImage(test::EncodeJpeg(8, 8, test::JpegInput::Grey, grey));
  ASSERT_TRUE(greyImage) << greyImage.error();
  EXPECT_TRUE(Near(greyImage->ArgbAt(3, 1), 0xFF000000u, 4));
  EXPECT_TRUE(Near(greyImage->ArgbAt(3, 6), 0xFFC8C8C8u, 4));

  // libjpeg marks CMYK files with the Adobe marker, whose convention is inverted
  // ink (255 = none): this is full magenta and yellow ink, i.e. red.
  Bytes cmyk;
  for (int i = 0; i < 64; ++i) cmyk.insert(cmyk.end(), {255, 0, 0, 255});
  auto cmykImage = DecodeImage(test::EncodeJpeg(8, 8, test::JpegInput::Cmyk, cmyk));
  ASSERT_TRUE(cmykImage) << cmykImage.error();
  EXPECT_TRUE(Near(cmykImage->ArgbAt(4, 4), 0xFFFF0000u, 4));
}

TEST(ImageJpeg, CutOffFileFailsInsteadOfPaddingWithGrey) {
  const Bytes whole = test::EncodeJpeg(16, 16, test::JpegInput::Rgb, QuarterPicture());
  for (std::size_t keep : {whole.size() * 2 / 3, std::size_t{20}, std::size_t{3}}) {
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep));
    auto image = DecodeImage(cut);
    ASSERT_FALSE(image) << "kept " << keep;
    EXPECT_EQ(image.error().rfind("JPEG: ", 0), 0u) << image.error();
  }
  // Even with only the end marker missing the file counts as cut off: libjpeg
  // reads ahead and cannot tell whether the missing bytes held pixels.
  const Bytes noEnd(whole.begin(), whole.end() - 2);
  EXPECT_FALSE(DecodeImage(noEnd));
}

}  // namespace
}  // namespace tl
