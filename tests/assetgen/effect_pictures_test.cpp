// The pictures the stock effects and the discharge layer read: sizes and
// layouts, that the scrolled ones tile (no step where a copy meets the next),
// the look the effects rely on, and the bolts' end caps and seamless middle.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tools/assetgen/effect_pictures.h"
#include "tools/assetgen/pictures.h"

namespace tl::assetgen {
namespace {

const DecodedImage& Drawn(std::string_view name) {
  static std::map<std::string, DecodedImage, std::less<>> drawn;
  if (const auto found = drawn.find(name); found != drawn.end()) return found->second;
  const Picture* picture = FindPicture(name);
  if (picture == nullptr) throw std::logic_error("no picture " + std::string(name));
  return drawn.emplace(std::string(name), picture->draw()).first->second;
}

// Channel 0 blue, 1 green, 2 red, 3 alpha of pixel (x, y), wrapping round the picture.
int Byte(const DecodedImage& image, int x, int y, int channel) {
  const auto w = static_cast<int>(image.width), h = static_cast<int>(image.height);
  const auto wx = static_cast<std::uint32_t>(((x % w) + w) % w), wy = static_cast<std::uint32_t>(((y % h) + h) % h);
  return (image.ArgbAt(wx, wy) >> (8 * channel)) & 0xFF;
}

struct TilingCase {
  const char* name;
  std::uint32_t width, height;
  bool acrossTiles, downTiles;
};

constexpr TilingCase kTiling[] = {
    {"noise", 256, 256, true, true},
    {"water-bump", 256, 256, true, true},
    {"fire-pattern", 128, 256, true, true},
};

void PrintTo(const TilingCase& c, std::ostream* out) { *out << c.name; }

class TilingPictureTest : public testing::TestWithParam<TilingCase> {};

// The mean step between neighbouring columns (dx 1) or rows (dy 1) starting at `at`, over all colour channels.
double MeanStep(const DecodedImage& image, bool columns, int at) {
  double sum = 0;
  const auto length = static_cast<int>(columns ? image.height : image.width);
  for (int i = 0; i < length; ++i) {
    for (int channel = 0; channel < 3; ++channel) {
      sum += columns ? std::abs(Byte(image, at + 1, i, channel) - Byte(image, at, i, channel))
                     : std::abs(Byte(image, i, at + 1, channel) - Byte(image, i, at, channel));
    }
  }
  return sum / (3.0 * length);
}

TEST_P(TilingPictureTest, IsOpaqueOfItsSizeAndContinuesAcrossItsEdges) {
  const TilingCase& expected = GetParam();
  const DecodedImage& image = Drawn(expected.name);
  ASSERT_EQ(image.width, expected.width);
  ASSERT_EQ(image.height, expected.height);
  EXPECT_EQ(image.format, PixelFormat::A8R8G8B8);
  EXPECT_FALSE(image.hasAlpha);

  // Where a copy meets the next, the step from the last column (row) to the
  // first is like the steps beside it: a seam would stand out as a spike.
  for (const bool columns : {true, false}) {
    if (columns ? !expected.acrossTiles : !expected.downTiles) continue;
    const auto size = static_cast<int>(columns ? image.width : image.height);
    double inside = 0;
    for (int at = 0; at + 1 < size; ++at) inside += MeanStep(image, columns, at);
    EXPECT_GT(inside / (size - 1), 0.2) << "flat pictures tile trivially";
    const double seam = MeanStep(image, columns, size - 1);
    const double beside = std::max(MeanStep(image, columns, size - 2), MeanStep(image, columns, 0));
    EXPECT_LE(seam, 1.3 * beside + 0.5) << (columns ? "columns" : "rows");
  }
}

INSTANTIATE_TEST_SUITE_P(Effects, TilingPictureTest, testing::ValuesIn(kTiling),
                         [](const testing::TestParamInfo<TilingCase>& test) {
                           std::string name = test.param.name;
                           std::ranges::replace(name, '-', '_');
                           return name;
                         });

TEST(EffectPictureTest, NoiseAndFireAreGreyAndUseTheirRange) {
  for (const char* name : {"noise", "fire-pattern"}) {
    SCOPED_TRACE(name);
    const DecodedImage& image = Drawn(name);
    int low = 255, high = 0;
    for (int y = 0; y < static_cast<int>(image.height); ++y) {
      for (int x = 0; x < static_cast<int>(image.width); ++x) {
        const int r = Byte(image, x, y, 2);
        ASSERT_EQ(r, Byte(image, x, y, 1)) << x << ", " << y;
        ASSERT_EQ(r, Byte(image, x, y, 0)) << x << ", " << y;
        low = std::min(low, r);
        high = std::max(high, r);
      }
    }
    EXPECT_LT(low, 40);
    EXPECT_GT(high, 215);
  }
}

TEST(EffectPictureTest, FlamesAreBrightAtTheBaseAndThinAtTheTips) {
  const DecodedImage& image = Drawn("fire-pattern");
  const auto quarterMean = [&](int quarter) {
    double sum = 0;
    const auto rows = static_cast<int>(image.height) / 4;
    for (int y = quarter * rows; y < (quarter + 1) * rows; ++y)
      for (int x = 0; x < static_cast<int>(image.width); ++x) sum += Byte(image, x, y, 2);
    return sum / (rows * static_cast<double>(image.width));
  };
  EXPECT_GT(quarterMean(3), 2.0 * quarterMean(0));
  EXPECT_GT(quarterMean(2), quarterMean(1));
}

TEST(EffectPictureTest, WaterNormalsFaceUpAndLeanEveryWay) {
  const DecodedImage& image = Drawn("water-bump");
  double sumX = 0, sumY = 0;
  int steepest = 0;
  for (int y = 0; y < static_cast<int>(image.height); ++y) {
    for (int x = 0; x < static_cast<int>(image.width); ++x) {
      const int nx = Byte(image, x, y, 2) - 128, ny = Byte(image, x, y, 1) - 128, up = Byte(image, x, y, 0) - 128;
      ASSERT_GT(up, 64) << x << ", " << y;
      sumX += nx;
      sumY += ny;
      steepest = std::max({steepest, std::abs(nx), std::abs(ny)});
    }
  }
  const double count = static_cast<double>(image.width) * image.height;
  // A surface that closes on itself leans as much one way as the other.
  EXPECT_NEAR(sumX / count, 0.0, 4.0);
  EXPECT_NEAR(sumY / count, 0.0, 4.0);
  // Steep enough (about 30 degrees) to catch a highlight.
  EXPECT_GT(steepest, 55);
}

// One channel of a bolt picture read at u (texture coordinate) in row y, as a
// linear filter reads it.
double AtU(const DecodedImage& image, double u, int y, int channel) {
  const double x = u * image.width - 0.5;
  const auto left = static_cast<int>(std::floor(x));
  const double f = x - left;
  return Byte(image, left, y, channel) * (1 - f) + Byte(image, left + 1, y, channel) * f;
}

TEST(EffectPictureTest, BoltsHaveCapsAndAMiddleThatJoinsItself) {
  for (const char* name : {"bolt-jagged", "bolt-plasma"}) {
    SCOPED_TRACE(name);
    const DecodedImage& image = Drawn(name);
    ASSERT_EQ(image.width, 256u);
    ASSERT_EQ(image.height, 128u);
    EXPECT_TRUE(image.hasAlpha);
    const int h = static_cast<int>(image.height), half = h / 2;

    for (int y = 0; y < h; ++y) {
      // The ends of the caps are clear.
      EXPECT_EQ(Byte(image, 0, y, 3), 0) << "row " << y;
      EXPECT_EQ(Byte(image, static_cast<int>(image.width) - 1, y, 3), 0) << "row " << y;
      // A chain's middle sprites show u kBoltCapEnd..1 - kBoltCapEnd: one's
      // right edge meets the next one's left edge.
      for (int channel = 0; channel < 4; ++channel) {
        EXPECT_NEAR(AtU(image, kBoltCapEnd, y, channel), AtU(image, 1.0 - kBoltCapEnd, y, channel), 10.0)
            << "row " << y << ", channel " << channel;
      }
    }
    for (int variant = 0; variant < 2; ++variant) {
      const int top = variant * half;
      // Nothing of one variant bleeds into the other.
      for (int x = 0; x < static_cast<int>(image.width); ++x) {
        EXPECT_EQ(Byte(image, x, top, 3), 0) << "variant " << variant << ", column " << x;
        EXPECT_EQ(Byte(image, x, top + half - 1, 3), 0) << "variant " << variant << ", column " << x;
      }
      // At the seam the bolt crosses the half's centre line, so sprites
      // flipped in v still join; and the bolt there is solid.
      int peakRow = top;
      double peak = 0;
      for (int y = top; y < top + half; ++y) {
        const double a = AtU(image, kBoltCapEnd, y, 3);
        if (a > peak) peak = a, peakRow = y;
      }
      EXPECT_GT(peak, 200) << "variant " << variant;
      EXPECT_NEAR(peakRow, top + half / 2 - 0.5, 1.0) << "variant " << variant;
    }
    // The two variants differ.
    int differ = 0;
    for (int y = 0; y < half; ++y)
      for (int x = 0; x < static_cast<int>(image.width); ++x) differ += Byte(image, x, y, 3) != Byte(image, x, y + half, 3);
    EXPECT_GT(differ, 500);
  }
}

TEST(EffectPictureTest, TheTwoBoltStylesDiffer) {
  // The plasma bolt is the broader of the two: more of it is solid.
  const auto solid = [](const DecodedImage& image) {
    int count = 0;
    for (int y = 0; y < static_cast<int>(image.height); ++y)
      for (int x = 0; x < static_cast<int>(image.width); ++x) count += Byte(image, x, y, 3) >= 192;
    return count;
  };
  EXPECT_GT(solid(Drawn("bolt-plasma")), 3 * solid(Drawn("bolt-jagged")) / 2);
}

}  // namespace
}  // namespace tl::assetgen
