// The two things done to pictures besides decoding them: bump maps written as
// DDS files (read back exactly), and resampling with a triangle filter.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/image/dds_encode.h"
#include "platform/image/image_decode.h"
#include "platform/image/resample.h"

namespace tl {
namespace {

// Builds a one-frame picture with packed rows (pitch = width × bytes per pixel). Byte i is set to
// i*37+11 cut to 8 bits, so neighbouring bytes differ and any swapped or lost byte breaks the
// round trip; bytes 0, 1, 2 are 11, 48, 85.
DecodedImage Bump(PixelFormat format, std::uint32_t width, std::uint32_t height) {
  DecodedImage image;
  image.fileType = ImageFileType::Dds;
  image.format = format;
  image.width = width;
  image.height = height;
  image.pitch = width * static_cast<std::uint32_t>(BytesPerPixel(format));
  image.frames.resize(1);
  for (std::uint32_t i = 0; i < image.pitch * height; ++i) {
    image.frames[0].pixels.push_back(static_cast<std::uint8_t>(i * 37 + 11));
  }
  return image;
}

// Both signed bump formats are encoded and decoded again; format, size and every pixel byte must
// survive unchanged.
TEST(BumpDds, SignedPicturesComeBackAsStored) {
  for (const PixelFormat format : {PixelFormat::V8U8, PixelFormat::V16U16}) {
    // Tags any failure with the format's number, so the two loop passes can be told apart.
    SCOPED_TRACE(static_cast<int>(format));
    const DecodedImage bump = Bump(format, 5, 3);
    const auto dds = EncodeBumpDds(bump);
    ASSERT_TRUE(dds) << dds.error();
    const auto decoded = DecodeImage(*dds);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->fileType, ImageFileType::Dds);
    EXPECT_EQ(decoded->format, format);
    EXPECT_EQ(decoded->width, 5u);
    EXPECT_EQ(decoded->height, 3u);
    EXPECT_EQ(decoded->frames[0].pixels, bump.frames[0].pixels);
  }
}

// Encoding fails for a colour format, for a 0 × 0 picture, and when the pixel buffer holds fewer
// bytes (10) than pitch × height.
TEST(BumpDds, RefusesColourAndPicturesWithoutTheirPixels) {
  DecodedImage colour = Bump(PixelFormat::A8R8G8B8, 2, 2);
  EXPECT_FALSE(EncodeBumpDds(colour));
  DecodedImage empty = Bump(PixelFormat::V8U8, 0, 0);
  EXPECT_FALSE(EncodeBumpDds(empty));
  DecodedImage cut = Bump(PixelFormat::V8U8, 4, 4);
  cut.frames[0].pixels.resize(10);
  EXPECT_FALSE(EncodeBumpDds(cut));
}

TEST(ResampleTriangle, KeepsPlainColoursAndAveragesWhatItShrinks) {
  // A plain picture stays plain at any size.
  const std::vector<std::uint32_t> plain(6 * 4, 0xFF336699u);
  // The sizes cover no change, enlarging, shrinking to one pixel, and shrinking one side while
  // enlarging the other.
  for (const auto& [w, h] : {std::pair{6u, 4u}, std::pair{256u, 256u}, std::pair{1u, 1u}, std::pair{3u, 17u}}) {
    const std::vector<std::uint32_t> out = ResampleTriangle(plain, 6, 4, w, h);
    ASSERT_EQ(out.size(), std::size_t{w} * h);
    for (const std::uint32_t pixel : out) ASSERT_EQ(pixel, 0xFF336699u) << w << " x " << h;
  }
  // The same size gives the picture back.
  std::vector<std::uint32_t> ramp;
  // Red rises by 10 per pixel, so any shift or blend at unchanged size would alter some pixel.
  for (std::uint32_t i = 0; i < 8 * 2; ++i) ramp.push_back(0xFF000000u | (i * 10) << 16);
  EXPECT_EQ(ResampleTriangle(ramp, 8, 2, 8, 2), ramp);
  // Halving a two-column stripe pattern averages it to grey, edge to edge.
  std::vector<std::uint32_t> stripes;
  // (i / 2) % 2 gives columns black, black, white, white across each 16-wide row. Shrinking 16 to
  // 4 puts two black and two white columns behind each output pixel, so its green lands near 128,
  // within 32, even at the edges.
  for (std::uint32_t i = 0; i < 16 * 4; ++i) stripes.push_back((i / 2) % 2 == 0 ? 0xFF000000u : 0xFFFFFFFFu);
  for (const std::uint32_t pixel : ResampleTriangle(stripes, 16, 4, 4, 4)) {
    EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xFF), 128, 32) << std::hex << pixel;
  }
}

// Empty results for a zero target width, a zero source width, and a source vector shorter than its
// width × height.
TEST(ResampleTriangle, NothingForNoSizeOrMissingPixels) {
  const std::vector<std::uint32_t> pixels(4, 0xFFFFFFFFu);
  EXPECT_TRUE(ResampleTriangle(pixels, 2, 2, 0, 4).empty());
  EXPECT_TRUE(ResampleTriangle(pixels, 0, 2, 4, 4).empty());
  EXPECT_TRUE(ResampleTriangle(pixels, 4, 4, 2, 2).empty()) << "16 pixels named, 4 given";
}

}  // namespace
}  // namespace tl
