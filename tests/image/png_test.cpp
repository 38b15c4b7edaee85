/*
 * Tests of PNG decoding and encoding. Pictures built with libpng's simplified writer go through
 * DecodeImage and are checked pixel by pixel with ArgbAt. Pictures from EncodePng and SavePng are
 * decoded again, to show that pixels and the presence of alpha survive the trip. EncodePng must
 * also fail with an error for a bump-map format and for too few pixel bytes.
 */
#include <png.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/image/image_decode.h"
#include "platform/image/png_encode.h"
#include "tests/image/image_fixtures.h"

namespace tl {
namespace {

using test::Bytes;

TEST(ImagePng, DecodesRgbaRowsTopFirstWithAlpha) {
  // 2 × 2, RGBA: red opaque, green half, blue clear, white opaque.
  const Bytes rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 255, 255, 255, 255};
  auto image = DecodeImage(test::EncodePngWith(2, 2, PNG_FORMAT_RGBA, rgba));
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->fileType, ImageFileType::Png);
  EXPECT_EQ(image->format, PixelFormat::A8R8G8B8);
  EXPECT_EQ(image->width, 2u);
  EXPECT_EQ(image->height, 2u);
  // Two pixels of four bytes each give a row of 8 bytes.
  EXPECT_EQ(image->pitch, 8u);
  EXPECT_TRUE(image->hasAlpha);
  ASSERT_EQ(image->frames.size(), 1u);
  EXPECT_EQ(image->ArgbAt(0, 0), 0xFFFF0000u);
  // The second source pixel, green with alpha 128, reads back as 0x80 in the top byte and 0xFF in
  // the green byte.
  EXPECT_EQ(image->ArgbAt(1, 0), 0x8000FF00u);
  EXPECT_EQ(image->ArgbAt(0, 1), 0x000000FFu);
  EXPECT_EQ(image->ArgbAt(1, 1), 0xFFFFFFFFu);
  // Memory order is B, G, R, A.
  EXPECT_EQ(image->frames[0].pixels[0], 0);
  // The first pixel is opaque red, so its blue byte at offset 0 is 0 and its red byte at offset 2
  // is 255.
  EXPECT_EQ(image->frames[0].pixels[2], 255);
}

TEST(ImagePng, SourcesWithoutAlphaDecodeOpaque) {
  struct Case {
    const char* name;
    std::uint32_t format;
    Bytes pixels;  // 2 × 1
    std::uint32_t left, right;
  };
  // Worked values: RGB 10, 20, 30 is 0x0A, 0x14, 0x1E and 200, 100, 50 is 0xC8, 0x64, 0x32; grey
  // 200 is copied into all three channels; alpha is filled with 0xFF.
  const Case cases[] = {
      {"rgb", PNG_FORMAT_RGB, {10, 20, 30, 200, 100, 50}, 0xFF0A141Eu, 0xFFC86432u},
      {"grey", PNG_FORMAT_GRAY, {0, 200}, 0xFF000000u, 0xFFC8C8C8u},
  };
  for (const Case& c : cases) {
    auto image = DecodeImage(test::EncodePngWith(2, 1, c.format, c.pixels));
    ASSERT_TRUE(image) << c.name << ": " << image.error();
    EXPECT_FALSE(image->hasAlpha) << c.name;
    EXPECT_EQ(image->ArgbAt(0, 0), c.left) << c.name;
    EXPECT_EQ(image->ArgbAt(1, 0), c.right) << c.name;
  }
}

TEST(ImagePng, PaletteWithTransparencyHasAlpha) {
  // Colour-mapped RGBA: the writer stores a palette and a tRNS chunk.
  const Bytes colormap = {255, 0, 0, 255, 0, 0, 255, 0};
  // The colormap holds two RGBA entries: index 0 is opaque red and index 1 is blue with alpha 0,
  // so the second pixel must come out clear.
  auto image = DecodeImage(test::EncodePngWith(2, 1, PNG_FORMAT_RGBA_COLORMAP, {0, 1}, colormap));
  ASSERT_TRUE(image) << image.error();
  EXPECT_TRUE(image->hasAlpha);
  EXPECT_EQ(image->ArgbAt(0, 0), 0xFFFF0000u);
  // Only alpha is checked, because the colour of a fully clear pixel is not asserted.
  EXPECT_EQ(image->ArgbAt(1, 0) >> 24, 0u);
}

TEST(ImagePng, EncodeRoundTripKeepsPixelsAndAlphaPresence) {
  for (bool alpha : {true, false}) {
    DecodedImage source;
    source.width = 3;
    source.height = 2;
    source.pitch = 12;
    source.hasAlpha = alpha;
    source.frames.resize(1);
    // Byte i is i × 11 for colour bytes; every fourth byte is alpha, i × 10 (for example 30 at i =
    // 3), or 255 when there is no alpha. Because of the 255, the opaque case also compares equal
    // byte for byte after decoding.
    for (std::uint8_t i = 0; i < 24; ++i) {
      source.frames[0].pixels.push_back(i % 4 == 3 ? (alpha ? static_cast<std::uint8_t>(i * 10) : 255)
                                                   : static_cast<std::uint8_t>(i * 11));
    }
    auto png = EncodePng(source);
    ASSERT_TRUE(png) << png.error();
    auto decoded = DecodeImage(*png);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->hasAlpha, alpha);
    // An exact comparison of the whole buffer means the round trip is lossless and keeps B, G, R,
    // A memory order.
    EXPECT_EQ(decoded->frames[0].pixels, source.frames[0].pixels) << "alpha " << alpha;
  }
}

TEST(ImagePng, SavePngWritesADecodableFile) {
  DecodedImage source;
  source.width = source.height = 1;
  source.pitch = 4;
  source.frames = {ImageFrame{{1, 2, 3, 255}, 0}};
  const auto path = std::filesystem::temp_directory_path() / "tl_image_save_test.png";
  auto written = SavePng(source, path);
  ASSERT_TRUE(written) << written.error();
  std::ifstream file(path, std::ios::binary);
  Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The file is removed right after reading, before the checks that could stop the test.
  std::filesystem::remove(path);
  // SavePng's result is compared against the number of bytes actually on disk.
  EXPECT_EQ(bytes.size(), *written);
  auto decoded = DecodeImage(bytes);
  ASSERT_TRUE(decoded) << decoded.error();
  // Memory bytes B = 1, G = 2, R = 3 read back as 0xFF030201.
  EXPECT_EQ(decoded->ArgbAt(0, 0), 0xFF030201u);
}

TEST(ImagePng, EncodeRefusesWhatPngCannotHold) {
  DecodedImage bump;
  // V8U8 has two bytes per pixel, hence a pitch of 2.
  bump.format = PixelFormat::V8U8;
  bump.width = bump.height = 1;
  bump.pitch = 2;
  bump.frames = {ImageFrame{{0, 0}, 0}};
  auto png = EncodePng(bump);
  ASSERT_FALSE(png);
  EXPECT_NE(png.error().find("PNG:"), std::string::npos);

  DecodedImage shortPixels;
  shortPixels.width = shortPixels.height = 4;
  shortPixels.pitch = 16;
  // A 4 × 4 picture with a pitch of 16 needs 64 bytes; only 3 are given.
  shortPixels.frames = {ImageFrame{{1, 2, 3}, 0}};
  EXPECT_FALSE(EncodePng(shortPixels));
  EXPECT_FALSE(EncodePng(shortPixels, 5));
}

}  // namespace
}  // namespace tl
