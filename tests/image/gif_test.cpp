#include <gtest/gtest.h>

#include <algorithm>

#include "platform/image/image_decode.h"
#include "tests/image/image_fixtures.h"

namespace tl {
namespace {

using test::GifFrameSpec;

constexpr std::uint32_t kClear = 0x00000000, kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF,
                        kBlack = 0xFF000000;
const std::vector<std::array<std::uint8_t, 3>> kPalette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

std::vector<std::uint32_t> Frame(const DecodedImage& image, std::size_t frame) {
  std::vector<std::uint32_t> pixels;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) pixels.push_back(image.ArgbAt(x, y, frame));
  }
  return pixels;
}

// Four frames on a 4 × 2 canvas, one per disposal method and transparency case.
test::Bytes DisposalAnimation() {
  GifFrameSpec full{.width = 4, .height = 2, .disposal = 1, .delayCentiseconds = 10};
  full.indices.assign(8, 1);  // all red
  GifFrameSpec middle{.left = 1, .width = 2, .height = 2, .disposal = 2, .transparentIndex = 3};
  middle.indices = {2, 3, 2, 2};  // green, except one transparent pixel
  GifFrameSpec corner{.top = 1, .width = 1, .height = 1, .disposal = 3, .delayCentiseconds = 25};
  corner.indices = {3};  // blue
  GifFrameSpec last{.left = 3, .width = 1, .height = 1, .graphicsControl = false};
  last.indices = {2};
  return test::EncodeGif(4, 2, kPalette, {full, middle, corner, last});
}

TEST(ImageGif, FramesAreCompositedWithEachDisposalMethod) {
  auto image = DecodeImage(DisposalAnimation());
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->fileType, ImageFileType::Gif);
  ASSERT_EQ(image->frames.size(), 4u);
  EXPECT_TRUE(image->hasAlpha);
  using V = std::vector<std::uint32_t>;
  EXPECT_EQ(Frame(*image, 0), (V{kRed, kRed, kRed, kRed, kRed, kRed, kRed, kRed}));
  // The transparent pixel lets the red below show.
  EXPECT_EQ(Frame(*image, 1), (V{kRed, kGreen, kRed, kRed, kRed, kGreen, kGreen, kRed}));
  // Frame 2's rectangle was restored to background (transparent), then blue drawn.
  EXPECT_EQ(Frame(*image, 2), (V{kRed, kClear, kClear, kRed, kBlue, kClear, kClear, kRed}));
  // Frame 3 restored the canvas as it was before it: the blue pixel is gone.
  EXPECT_EQ(Frame(*image, 3), (V{kRed, kClear, kClear, kGreen, kRed, kClear, kClear, kRed}));
}

TEST(ImageGif, DelaysAreInSecondsAndZeroStaysZero) {
  auto image = DecodeImage(DisposalAnimation());
  ASSERT_TRUE(image) << image.error();
  ASSERT_EQ(image->frames.size(), 4u);
  EXPECT_FLOAT_EQ(image->frames[0].delaySeconds, 0.10f);
  EXPECT_FLOAT_EQ(image->frames[1].delaySeconds, 0.0f);
  EXPECT_FLOAT_EQ(image->frames[2].delaySeconds, 0.25f);
  EXPECT_FLOAT_EQ(image->frames[3].delaySeconds, 0.0f);  // no control extension
}

TEST(ImageGif, InterlacedFrameLargerThanCanvasIsPlacedAndClipped) {
  // Canvas 2 × 10; the frame starts at x = 1 and is 3 wide, so two columns fall
  // outside. Row y of the frame has colour y % 4 in its first column.
  constexpr int kHeight = 10;
  GifFrameSpec frame{.left = 1, .width = 3, .height = kHeight, .interlaced = true};
  for (int y : {0, 8, 4, 2, 6, 1, 3, 5, 7, 9}) {  // the interlaced storage order
    frame.indices.insert(frame.indices.end(), {static_cast<std::uint8_t>(y % 4), 1, 1});
  }
  auto image = DecodeImage(test::EncodeGif(2, kHeight, kPalette, {frame}));
  ASSERT_TRUE(image) << image.error();
  const std::uint32_t colours[] = {kBlack, kRed, kGreen, kBlue};
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    EXPECT_EQ(image->ArgbAt(0, y), kClear) << "row " << y;
    EXPECT_EQ(image->ArgbAt(1, y), colours[y % 4]) << "row " << y;
  }
  EXPECT_TRUE(image->hasAlpha);
}

TEST(ImageGif, LocalColourTableAndFullCoverageGiveOpaquePicture) {
  GifFrameSpec frame{.width = 2, .height = 1, .graphicsControl = false};
  frame.localColors = {{10, 20, 30}, {40, 50, 60}};
  frame.indices = {1, 0};
  auto image = DecodeImage(test::EncodeGif(2, 1, kPalette, {frame}));
  ASSERT_TRUE(image) << image.error();
  EXPECT_FALSE(image->hasAlpha);
  EXPECT_EQ(image->ArgbAt(0, 0), 0xFF28323Cu);
  EXPECT_EQ(image->ArgbAt(1, 0), 0xFF0A141Eu);
}

TEST(ImageGif, MissingTrailerIsAcceptedButCutFrameIsNot) {
  test::Bytes bytes = DisposalAnimation();
  ASSERT_EQ(bytes.back(), 0x3B);
  bytes.pop_back();
  auto image = DecodeImage(bytes);
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->frames.size(), 4u);

  GifFrameSpec big{.width = 64, .height = 64};
  for (int i = 0; i < 64 * 64; ++i) big.indices.push_back(static_cast<std::uint8_t>((i * 7 + i / 5) % 4));
  const test::Bytes whole = test::EncodeGif(64, 64, kPalette, {big});
  const test::Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));
  auto failed = DecodeImage(cut);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().rfind("GIF: ", 0), 0u) << failed.error();
}

// A caller that uses the first frames only gets them as the whole decode would
// give them, and nothing of the frames behind is decoded, or even checked.
TEST(ImageGif, DecodingStopsAfterTheFramesWanted) {
  const test::Bytes animation = DisposalAnimation();
  auto whole = DecodeImage(animation);
  ASSERT_TRUE(whole) << whole.error();
  for (const std::uint32_t wanted : {1u, 2u, 3u, 4u, 9u}) {
    SCOPED_TRACE(wanted);
    DecodeLimits limits;
    limits.maxFrames = wanted;
    auto image = DecodeImage(animation, limits);
    ASSERT_TRUE(image) << image.error();
    ASSERT_EQ(image->frames.size(), std::min<std::size_t>(wanted, 4));
    for (std::size_t f = 0; f < image->frames.size(); ++f) {
      EXPECT_EQ(Frame(*image, f), Frame(*whole, f)) << "frame " << f;
      EXPECT_EQ(image->frames[f].delaySeconds, whole->frames[f].delaySeconds);
    }
  }
  // Frame 1 alone is opaque red: alpha follows the frames decoded.
  DecodeLimits first;
  first.maxFrames = 1;
  EXPECT_FALSE(DecodeImage(animation, first)->hasAlpha);

  // The second frame cut off in its data: the whole decode fails, the first frame alone does not.
  GifFrameSpec red{.width = 64, .height = 64};
  red.indices.assign(64 * 64, 1);
  GifFrameSpec noise{.width = 64, .height = 64};
  for (int i = 0; i < 64 * 64; ++i) noise.indices.push_back(static_cast<std::uint8_t>((i * 7 + i / 5) % 4));
  const test::Bytes one = test::EncodeGif(64, 64, kPalette, {red});
  const test::Bytes two = test::EncodeGif(64, 64, kPalette, {red, noise});
  ASSERT_GT(two.size(), one.size() + 16);
  // Both files begin alike up to the first's trailer: cut halfway into the second frame.
  const auto inSecond = static_cast<std::ptrdiff_t>(one.size() - 1 + (two.size() - one.size()) / 2);
  const test::Bytes cut(two.begin(), two.begin() + inSecond);
  EXPECT_FALSE(DecodeImage(cut));
  auto firstOnly = DecodeImage(cut, first);
  ASSERT_TRUE(firstOnly) << firstOnly.error();
  EXPECT_EQ(firstOnly->ArgbAt(63, 63), kRed);
}

// Frames beyond the total byte limit do not stop a caller that wants the first.
TEST(ImageGif, TheFramesWantedAreAllThatCountAgainstTheLimit) {
  GifFrameSpec frame{.width = 16, .height = 16};
  frame.indices.assign(16 * 16, 2);
  const test::Bytes many = test::EncodeGif(16, 16, kPalette, std::vector<GifFrameSpec>(40, frame));
  DecodeLimits limits;
  limits.maxTotalBytes = 16 * 16 * 4 * 10;  // room for 10 frames
  EXPECT_FALSE(DecodeImage(many, limits));
  limits.maxFrames = 10;
  auto ten = DecodeImage(many, limits);
  ASSERT_TRUE(ten) << ten.error();
  EXPECT_EQ(ten->frames.size(), 10u);
}

}  // namespace
}  // namespace tl
