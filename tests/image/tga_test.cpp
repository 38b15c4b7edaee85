/*
 * Tests of the TGA decoder on files assembled by BuildTga. Whatever the origin bits or the
 * encoding, the picture must come out top row first. RLE packets may run across rows, alpha is
 * used only when the descriptor's attribute bits ask for it, and 8-bit grey is copied into R, G
 * and B.
 */
#include <gtest/gtest.h>

#include "platform/image/image_decode.h"
#include "tests/image/image_fixtures.h"

namespace tl {
namespace {

using test::Bytes;
using test::TgaSpec;

// 2 × 2 picture, row 0 at the top: red green / blue white.
const std::uint32_t kPicture[2][2] = {{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFFFFFF}};
// The same pixels as 24-bit B, G, R.
const Bytes kRed = {0, 0, 255}, kGreen = {0, 255, 0}, kBlue = {255, 0, 0}, kWhite = {255, 255, 255};

// Concatenates the parts in order, so that pixel data can be written in the order the file stores
// it.
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

struct TgaCase {
  const char* name;
  TgaSpec spec;
};

TEST(ImageTga, EveryOriginAndEncodingGivesTopRowFirst) {
  // Each case holds the same four pixels in its origin's stored order. A bottom-left origin stores
  // the bottom row (blue, white) first. With 0x10 each row runs right to left, giving white, blue,
  // green, red. The id case puts five bytes before the pixels, which the decoder must skip.
  const TgaCase cases[] = {
      {"bottom-left origin", {.width = 2, .height = 2, .data = Join({kBlue, kWhite, kRed, kGreen})}},
      {"top-left origin", {.width = 2, .height = 2, .descriptor = 0x20, .data = Join({kRed, kGreen, kBlue, kWhite})}},
      {"bottom-right origin",
       {.width = 2, .height = 2, .descriptor = 0x10, .data = Join({kWhite, kBlue, kGreen, kRed})}},
      {"image id skipped",
       {.width = 2, .height = 2, .descriptor = 0x20, .id = "hello", .data = Join({kRed, kGreen, kBlue, kWhite})}},
      // RLE with two raw packets of two pixels, rows stored bottom first.
      {"RLE raw packets",
       {.imageType = 10, .width = 2, .height = 2, .data = Join({{0x01}, kBlue, kWhite, {0x01}, kRed, kGreen})}},
  };
  for (const TgaCase& c : cases) {
    auto image = DecodeImage(test::BuildTga(c.spec));
    ASSERT_TRUE(image) << c.name << ": " << image.error();
    EXPECT_EQ(image->fileType, ImageFileType::Tga) << c.name;
    EXPECT_FALSE(image->hasAlpha) << c.name;
    for (std::uint32_t y = 0; y < 2; ++y) {
      for (std::uint32_t x = 0; x < 2; ++x) {
        EXPECT_EQ(image->ArgbAt(x, y), kPicture[y][x]) << c.name << " at " << x << "," << y;
      }
    }
  }
}

// Packet header 0x83 has the run bit 0x80 plus 3, giving four copies of the next pixel. With width
// 3, the fourth red lands at (0,1). Header 0x01 is a raw packet of 1 + 1 = 2 pixels, which fill
// (1,1) and (2,1).
TEST(ImageTga, RunPacketsMayCrossRows) {
  // 3 × 2, top-left origin: a run of 4 reds, then a raw packet of 2 (green, blue).
  TgaSpec spec{.imageType = 10,
               .width = 3,
               .height = 2,
               .descriptor = 0x20,
               .data = Join({{0x83}, kRed, {0x01}, kGreen, kBlue})};
  auto image = DecodeImage(test::BuildTga(spec));
  ASSERT_TRUE(image) << image.error();
  const std::uint32_t expected[6] = {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  // Index i maps to x = i % 3 and y = i / 3.
  for (std::uint32_t i = 0; i < 6; ++i) EXPECT_EQ(image->ArgbAt(i % 3, i / 3), expected[i]) << i;
}

TEST(ImageTga, AlphaFollowsTheAttributeBits) {
  // Stored B, G, R, A: 0x30, 0x20, 0x10, 0x80, which reads as 0x80102030.
  const Bytes pixels32 = {0x30, 0x20, 0x10, 0x80};
  TgaSpec withAlpha{.width = 1, .height = 1, .depth = 32, .descriptor = 8, .data = pixels32};
  auto image = DecodeImage(test::BuildTga(withAlpha));
  ASSERT_TRUE(image) << image.error();
  EXPECT_TRUE(image->hasAlpha);
  EXPECT_EQ(image->ArgbAt(0, 0), 0x80102030u);

  // With no attribute bits, the fourth byte is ignored and alpha reads 0xFF.
  TgaSpec noAttributeBits{.width = 1, .height = 1, .depth = 32, .descriptor = 0, .data = pixels32};
  image = DecodeImage(test::BuildTga(noAttributeBits));
  ASSERT_TRUE(image) << image.error();
  EXPECT_FALSE(image->hasAlpha);
  EXPECT_EQ(image->ArgbAt(0, 0), 0xFF102030u);

  // 16-bit A1R5G5B5: a clear pure red pixel and an opaque pure blue one.
  TgaSpec sixteen{.width = 2, .height = 1, .depth = 16, .descriptor = 1, .data = {0x00, 0x7C, 0x1F, 0x80}};
  // Little-endian 0x7C00 has the alpha bit clear and all five red bits set, giving 0x00FF0000.
  // 0x801F has the alpha bit and all blue bits set, giving 0xFF0000FF. Descriptor 1 declares one
  // attribute bit.
  image = DecodeImage(test::BuildTga(sixteen));
  ASSERT_TRUE(image) << image.error();
  EXPECT_TRUE(image->hasAlpha);
  EXPECT_EQ(image->ArgbAt(0, 0), 0x00FF0000u);
  EXPECT_EQ(image->ArgbAt(1, 0), 0xFF0000FFu);
}

TEST(ImageTga, GreyIsSpreadToAllChannels) {
  TgaSpec grey{.imageType = 11,
               .width = 3,
               .height = 1,
               .depth = 8,
               .descriptor = 0x20,
               .data = {0x82, 0x40}};  // a run of three 0x40
  auto image = DecodeImage(test::BuildTga(grey));
  ASSERT_TRUE(image) << image.error();
  // 0x40 in each colour channel, with opaque alpha.
  for (std::uint32_t x = 0; x < 3; ++x) EXPECT_EQ(image->ArgbAt(x, 0), 0xFF404040u);
}

}  // namespace
}  // namespace tl
