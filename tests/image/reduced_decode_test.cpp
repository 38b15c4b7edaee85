// A picture's size read from its header, and pictures decoded no larger than
// asked: JPEG through libjpeg's scaled decoding, everything else averaged down.

#include <png.h>

#include <gtest/gtest.h>

#include "platform/image/image_decode.h"
#include "tests/image/image_fixtures.h"

namespace tl {
namespace {

using test::Bytes;

// Left half red, right half blue: which side a pixel lands on is plain.
Bytes HalvesRgb(std::uint32_t width, std::uint32_t height) {
  Bytes rgb;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      if (x < width / 2) {
        rgb.insert(rgb.end(), {255, 0, 0});
      } else {
        rgb.insert(rgb.end(), {0, 0, 255});
      }
    }
  }
  return rgb;
}

// Columns alternately white and black, `width` × `height`, as RGBA.
Bytes StripesRgba(std::uint32_t width, std::uint32_t height) {
  Bytes rgba;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint8_t v = x % 2 == 0 ? 255 : 0;
      rgba.insert(rgba.end(), {v, v, v, 255});
    }
  }
  return rgba;
}

TEST(ImageSizeTest, ReadFromHeadersOrByDecoding) {
  const Bytes jpeg = test::EncodeJpeg(640, 480, test::JpegInput::Rgb, HalvesRgb(640, 480));
  // Only the header is read: a JPEG cut right after it still tells its size.
  const Bytes jpegHeaderOnly(jpeg.begin(), jpeg.begin() + 700);
  const Bytes png = test::EncodePngWith(33, 17, PNG_FORMAT_RGBA, StripesRgba(33, 17));
  Bytes hugePng = png;
  hugePng[16] = 0x00;  // width 0x00FF0021: past the limit
  hugePng[17] = 0xFF;
  const Bytes garbage(64, 0x5A);

  struct Case {
    const char* what;
    const Bytes* bytes;
    bool reads;
    ImageSize size;
  };
  const Case cases[] = {
      {"JPEG", &jpeg, true, {640, 480}},
      {"JPEG cut after its header", &jpegHeaderOnly, true, {640, 480}},
      {"PNG", &png, true, {33, 17}},
      {"PNG claiming a size past the limit", &hugePng, false, {}},
      {"no picture at all", &garbage, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto size = ReadImageSize(*c.bytes);
    ASSERT_EQ(size.has_value(), c.reads) << size.error();
    if (c.reads) {
      EXPECT_EQ(*size, c.size);
    }
  }
}

TEST(DecodeAtMostTest, NoLargerThanAskedWithColoursInPlace) {
  const Bytes jpeg = test::EncodeJpeg(64, 32, test::JpegInput::Rgb, HalvesRgb(64, 32));
  struct Case {
    const char* what;
    ImageSize asked;
    ImageSize decoded;
  };
  const Case cases[] = {
      {"a quarter: libjpeg's own scale", {16, 8}, {16, 8}},
      {"between two scales: the larger one, averaged down", {20, 10}, {20, 10}},
      {"larger than the picture: its own size", {1000, 1000}, {64, 32}},
      {"one side larger: that side keeps its size", {64, 16}, {64, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto image = DecodeImageAtMost(jpeg, c.asked);
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ((ImageSize{image->width, image->height}), c.decoded);
    EXPECT_EQ(image->pitch, image->width * 4);
    ASSERT_EQ(image->frames[0].pixels.size(), std::size_t{image->pitch} * image->height);
    // Red on the left, blue on the right, away from the edge between them.
    const std::uint32_t left = image->ArgbAt(1, image->height / 2);
    const std::uint32_t right = image->ArgbAt(image->width - 2, image->height / 2);
    EXPECT_GT((left >> 16) & 0xFF, 200u) << std::hex << left;
    EXPECT_LT(left & 0xFF, 60u) << std::hex << left;
    EXPECT_GT(right & 0xFF, 200u) << std::hex << right;
    EXPECT_LT((right >> 16) & 0xFF, 60u) << std::hex << right;
  }
}

TEST(DecodeAtMostTest, OtherPicturesAreAveragedDown) {
  // White and black columns halved: every pixel the mean of one of each.
  const auto image = DecodeImageAtMost(test::EncodePngWith(8, 4, PNG_FORMAT_RGBA, StripesRgba(8, 4)), {4, 2});
  ASSERT_TRUE(image) << image.error();
  ASSERT_EQ((ImageSize{image->width, image->height}), (ImageSize{4, 2}));
  for (std::uint32_t y = 0; y < 2; ++y) {
    for (std::uint32_t x = 0; x < 4; ++x) EXPECT_EQ(image->ArgbAt(x, y), 0xFF808080u) << x << ", " << y;
  }
  // Eight columns into three: 0-1 hold one white of two, 2-3-4 two of three, 5-6-7 one of three.
  const auto third = DecodeImageAtMost(test::EncodePngWith(8, 4, PNG_FORMAT_RGBA, StripesRgba(8, 4)), {3, 1});
  ASSERT_TRUE(third) << third.error();
  EXPECT_EQ(third->ArgbAt(0, 0), 0xFF808080u);
  EXPECT_EQ(third->ArgbAt(1, 0), 0xFFAAAAAAu);
  EXPECT_EQ(third->ArgbAt(2, 0), 0xFF555555u);
}

}  // namespace
}  // namespace tl
