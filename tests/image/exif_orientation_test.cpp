// The EXIF orientation of photos: read from the JPEG's APP1 segment behind
// bounds checks, and applied to decoded pixels.

#include "platform/image/exif_orientation.h"

#include <gtest/gtest.h>

#include "platform/image/image_decode.h"
#include "tests/image/image_fixtures.h"

namespace tl {
namespace {

using test::Bytes;

// A 3 × 2 picture whose six pixels are told apart by their red value:
//   10 20 30
//   40 50 60
Bytes SixPixelJpeg() {
  Bytes rgb;
  for (const int red : {10, 20, 30, 40, 50, 60}) rgb.insert(rgb.end(), {static_cast<std::uint8_t>(red), 0, 0});
  return test::EncodeJpeg(3, 2, test::JpegInput::Rgb, rgb);
}

TEST(ExifOrientation, IsReadInBothByteOrdersAndPastOtherTags) {
  const Bytes jpeg = SixPixelJpeg();
  EXPECT_EQ(JpegExifOrientation(jpeg), ExifOrientation::AsStored);
  for (const bool bigEndian : {false, true}) {
    for (std::uint16_t value = 1; value <= 8; ++value) {
      EXPECT_EQ(JpegExifOrientation(test::WithExifOrientation(jpeg, value, bigEndian, 2)),
                static_cast<ExifOrientation>(value))
          << "value " << value << (bigEndian ? " MM" : " II");
    }
  }
  // Values a camera never writes mean nothing.
  EXPECT_EQ(JpegExifOrientation(test::WithExifOrientation(jpeg, 0)), ExifOrientation::AsStored);
  EXPECT_EQ(JpegExifOrientation(test::WithExifOrientation(jpeg, 9)), ExifOrientation::AsStored);
}

TEST(ExifOrientation, DamagedSegmentsReadAsStoredWithoutReadingPastTheBytes) {
  const Bytes good = test::WithExifOrientation(SixPixelJpeg(), 6, false, 3);
  ASSERT_EQ(JpegExifOrientation(good), ExifOrientation::TurnedClockwise);
  // Every prefix of the file: never a read past its end (the sanitizer build
  // would say so), and the tag found only once the whole directory entry is there.
  const std::size_t entryEnd = 2 + 4 + 6 + 8 + 2 + 4 * 12;  // markers, "Exif", header, count, entries
  for (std::size_t size = 0; size < good.size(); ++size) {
    const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
    const ExifOrientation read = JpegExifOrientation(cut);
    if (size < entryEnd) {
      EXPECT_EQ(read, ExifOrientation::AsStored) << size;
    }
  }
  struct Damage {
    const char* what;
    std::size_t offset;  // from the file's start
    std::uint8_t value;
  };
  // Offsets into the segment: FF D8 | FF E1 len(2) | "Exif\0\0" | II 2A 00 | ifd(4) | count(2) | entries.
  const Damage damages[] = {
      {"segment length shorter than its own field", 5, 1},
      {"segment length past the end of the file", 4, 0xFF},
      {"unknown byte order", 12, 'X'},
      {"not the TIFF number 42", 14, 41},
      {"directory offset far past the segment", 19, 0x7F},
      {"no directory entries", 20, 0},
      {"the orientation stored as a LONG", 60, 4},
  };
  for (const Damage& damage : damages) {
    Bytes bad = good;
    bad[damage.offset] = damage.value;
    EXPECT_EQ(JpegExifOrientation(bad), ExifOrientation::AsStored) << damage.what;
  }
  // Not a JPEG at all.
  EXPECT_EQ(JpegExifOrientation(Bytes{'B', 'M', 0, 0, 0, 0}), ExifOrientation::AsStored);
}

TEST(ExifOrientation, TurnsThePixelsAsTheTagSays) {
  auto decoded = DecodeImage(SixPixelJpeg());
  ASSERT_TRUE(decoded) << decoded.error();
  struct Case {
    ExifOrientation orientation;
    std::uint32_t width, height;
    std::vector<int> reds;  // row by row, as shown
  };
  const Case cases[] = {
      {ExifOrientation::AsStored, 3, 2, {10, 20, 30, 40, 50, 60}},
      {ExifOrientation::MirroredLeftRight, 3, 2, {30, 20, 10, 60, 50, 40}},
      {ExifOrientation::Turned180, 3, 2, {60, 50, 40, 30, 20, 10}},
      {ExifOrientation::MirroredTopBottom, 3, 2, {40, 50, 60, 10, 20, 30}},
      {ExifOrientation::Transposed, 2, 3, {10, 40, 20, 50, 30, 60}},
      {ExifOrientation::TurnedClockwise, 2, 3, {40, 10, 50, 20, 60, 30}},
      {ExifOrientation::Transversed, 2, 3, {60, 30, 50, 20, 40, 10}},
      {ExifOrientation::TurnedAnticlockwise, 2, 3, {30, 60, 20, 50, 10, 40}},
  };
  for (const Case& c : cases) {
    const DecodedImage turned = Upright(*decoded, c.orientation);
    ASSERT_EQ(turned.width, c.width);
    ASSERT_EQ(turned.height, c.height);
    EXPECT_EQ(turned.pitch, c.width * 4);
    for (std::uint32_t i = 0; i < c.reds.size(); ++i) {
      const int red = static_cast<int>(turned.ArgbAt(i % c.width, i / c.width) >> 16 & 0xFF);
      EXPECT_NEAR(red, c.reds[i], 6) << "orientation " << static_cast<int>(c.orientation) << " pixel " << i;
    }
  }
}

}  // namespace
}  // namespace tl
