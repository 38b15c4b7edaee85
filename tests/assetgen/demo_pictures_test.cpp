// The pictures of the demo project, drawn by the assetgen library: their sizes,
// the shape of the sprites' alpha, the broad look of the landscapes, and that
// every drawing gives the same bytes each time.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/image/dds_encode.h"
#include "platform/image/image_decode.h"
#include "platform/image/png_encode.h"
#include "tools/assetgen/pictures.h"

namespace tl::assetgen {
namespace {

struct Pixel {
  int a, r, g, b;
};

Pixel At(const DecodedImage& image, std::uint32_t x, std::uint32_t y) {
  const std::uint32_t argb = image.ArgbAt(x, y);
  return {static_cast<int>(argb >> 24), static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
          static_cast<int>(argb & 0xFF)};
}

// Each picture is drawn once and shared by the tests that only look at it.
const DecodedImage& Drawn(std::string_view name) {
  static std::map<std::string, DecodedImage, std::less<>> drawn;
  if (const auto found = drawn.find(name); found != drawn.end()) return found->second;
  const Picture* picture = FindPicture(name);
  if (picture == nullptr) throw std::logic_error("no picture " + std::string(name));
  return drawn.emplace(std::string(name), picture->draw()).first->second;
}

// The mean of one channel over a block of the picture, in [0, 255].
double Mean(const DecodedImage& image, int Pixel::*channel, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
            std::uint32_t y1) {
  double sum = 0;
  for (std::uint32_t y = y0; y < y1; ++y) {
    for (std::uint32_t x = x0; x < x1; ++x) sum += At(image, x, y).*channel;
  }
  return sum / (static_cast<double>(x1 - x0) * static_cast<double>(y1 - y0));
}

struct PictureCase {
  const char* name;
  std::uint32_t width, height;
  bool alpha;
};

constexpr PictureCase kDemoPictures[] = {
    {"demo-meadow", 1600, 900, false}, {"demo-coast", 1200, 900, false}, {"demo-forest", 900, 1200, false},
    {"demo-sparkle", 64, 64, true},    {"demo-petal", 64, 64, true},     {"demo-raindrop", 16, 64, true},
    {"demo-grass", 128, 256, true},    {"demo-flower", 128, 128, true},
};

// Test names show the picture, not the bytes of the case.
void PrintTo(const PictureCase& picture, std::ostream* out) { *out << picture.name; }

class DemoPictureTest : public testing::TestWithParam<PictureCase> {};

TEST_P(DemoPictureTest, HasItsSizeAndLayoutAndIsNotFlat) {
  const PictureCase& expected = GetParam();
  const DecodedImage& image = Drawn(expected.name);
  EXPECT_EQ(image.width, expected.width);
  EXPECT_EQ(image.height, expected.height);
  EXPECT_EQ(image.format, PixelFormat::A8R8G8B8);
  EXPECT_EQ(image.pitch, expected.width * 4);
  EXPECT_EQ(image.hasAlpha, expected.alpha);
  ASSERT_EQ(image.frames.size(), 1u);
  ASSERT_EQ(image.frames[0].pixels.size(), std::size_t{image.pitch} * image.height);

  // Opaque pictures are opaque everywhere; sprites are partly transparent.
  // Either way the picture has real variation, not one flat colour.
  std::size_t transparent = 0, opaque = 0, solid = 0;
  double sum = 0, squares = 0;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) {
      const Pixel p = At(image, x, y);
      transparent += p.a == 0 ? 1 : 0;
      opaque += p.a == 255 ? 1 : 0;
      solid += p.a >= 128 ? 1 : 0;
      const double level = expected.alpha ? p.a : 0.3 * p.r + 0.59 * p.g + 0.11 * p.b;
      sum += level;
      squares += level * level;
    }
  }
  const double count = static_cast<double>(image.width) * image.height;
  if (expected.alpha) {
    EXPECT_GT(transparent, 0u);
    EXPECT_GT(static_cast<double>(solid), count * 0.01) << "hardly anything of the sprite shows";
  } else {
    EXPECT_EQ(opaque, std::size_t{image.width} * image.height);
  }
  const double deviation = std::sqrt(squares / count - (sum / count) * (sum / count));
  EXPECT_GT(deviation, 12.0);
}

TEST_P(DemoPictureTest, DrawsTheSameBytesEveryTime) {
  const Picture* picture = FindPicture(GetParam().name);
  ASSERT_NE(picture, nullptr);
  const DecodedImage again = picture->draw();
  const DecodedImage& first = Drawn(GetParam().name);
  EXPECT_TRUE(again.frames[0].pixels == first.frames[0].pixels);
  const auto png = EncodePng(first), pngAgain = EncodePng(again);
  ASSERT_TRUE(png && pngAgain);
  EXPECT_TRUE(*png == *pngAgain);
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoPictureTest, testing::ValuesIn(kDemoPictures),
                         [](const testing::TestParamInfo<PictureCase>& test) {
                           return std::string(test.param.name).substr(5);  // without "demo-"
                         });

struct SpriteCase {
  const char* name;
  bool bottomOpen;  // the bottom edge may show the sprite (grass grows from it)
};

constexpr SpriteCase kSprites[] = {
    {"demo-sparkle", false}, {"demo-petal", false},  {"demo-raindrop", false},
    {"demo-grass", true},    {"demo-flower", false},
};

TEST(DemoSpriteTest, BordersAreTransparentAndKeepTheSpritesColour) {
  for (const SpriteCase& sprite : kSprites) {
    SCOPED_TRACE(sprite.name);
    const DecodedImage& image = Drawn(sprite.name);
    const std::uint32_t w = image.width, h = image.height;
    for (std::uint32_t x = 0; x < w; ++x) {
      EXPECT_EQ(At(image, x, 0).a, 0) << "top edge at x " << x;
      if (!sprite.bottomOpen) {
        EXPECT_EQ(At(image, x, h - 1).a, 0) << "bottom edge at x " << x;
      }
    }
    for (std::uint32_t y = 0; y < h; ++y) {
      EXPECT_EQ(At(image, 0, y).a, 0) << "left edge at y " << y;
      EXPECT_EQ(At(image, w - 1, y).a, 0) << "right edge at y " << y;
    }
    // Filtering blends a sprite's edge with its transparent neighbours: they
    // must carry a colour of the sprite (its darkest is a shaded grass blade),
    // not black.
    int darkest = 255;
    for (std::uint32_t y = 0; y < h; ++y) {
      for (std::uint32_t x = 0; x < w; ++x) {
        const Pixel p = At(image, x, y);
        if (p.a == 0) darkest = std::min(darkest, std::max({p.r, p.g, p.b}));
      }
    }
    EXPECT_GE(darkest, 32);
  }
}

TEST(DemoSpriteTest, SparkleIsWhiteHotInTheMiddleAndFadesOutwards) {
  const DecodedImage& image = Drawn("demo-sparkle");
  const Pixel centre = At(image, 32, 32);
  EXPECT_EQ(centre.a, 255);
  EXPECT_GE(std::min({centre.r, centre.g, centre.b}), 245);
  // Along each of four directions, the alpha never rises going outwards.
  const int steps[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (const auto& step : steps) {
    int previous = 255;
    for (int i = 0; i < 31; ++i) {
      const int a =
          At(image, static_cast<std::uint32_t>(32 + step[0] * i), static_cast<std::uint32_t>(32 + step[1] * i)).a;
      EXPECT_LE(a, previous) << "step " << step[0] << "," << step[1] << " at " << i;
      previous = a;
    }
  }
}

TEST(DemoSpriteTest, PetalIsOpaquePinkInTheMiddle) {
  const DecodedImage& image = Drawn("demo-petal");
  const Pixel centre = At(image, 32, 32);
  EXPECT_EQ(centre.a, 255);
  EXPECT_GT(centre.r, centre.g + 40);
  EXPECT_GT(centre.r, centre.b);
  EXPECT_GT(centre.b, centre.g);
}

TEST(DemoSpriteTest, RaindropIsAThinStreakFadingAtBothEnds) {
  const DecodedImage& image = Drawn("demo-raindrop");
  int peak = 0;
  std::uint32_t peakRow = 0;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    const int a = At(image, 8, y).a;
    if (a > peak) peak = a, peakRow = y;
  }
  EXPECT_GE(peak, 200);
  EXPECT_GT(peakRow, image.height / 4);
  EXPECT_LT(peakRow, image.height - 4);
  EXPECT_LT(At(image, 8, 3).a, peak / 4);
  EXPECT_LT(At(image, 8, image.height - 2).a, peak / 4);
  // Thin: three pixels from its middle it has all but faded.
  EXPECT_LT(At(image, 11, peakRow).a, peak / 8);
  EXPECT_LT(At(image, 4, peakRow).a, peak / 8);
}

TEST(DemoSpriteTest, GrassGrowsFromTheBottomEdge) {
  const DecodedImage& image = Drawn("demo-grass");
  const std::uint32_t bottom = image.height - 1;
  EXPECT_EQ(At(image, 0, bottom).a, 0);
  EXPECT_EQ(At(image, image.width - 1, bottom).a, 0);
  std::uint32_t rooted = 0;
  for (std::uint32_t x = 0; x < image.width; ++x) {
    const Pixel p = At(image, x, bottom);
    if (p.a == 255) {
      ++rooted;
      EXPECT_GT(p.g, p.r);
      EXPECT_GT(p.g, p.b);
    }
  }
  EXPECT_GE(rooted, 20u);
  // The blades thin out upwards: less of each row is covered higher up.
  const auto covered = [&](std::uint32_t y) {
    std::uint32_t n = 0;
    for (std::uint32_t x = 0; x < image.width; ++x) n += At(image, x, y).a > 128 ? 1u : 0u;
    return n;
  };
  EXPECT_GT(covered(bottom), covered(image.height / 2));
  EXPECT_GT(covered(image.height / 2), covered(image.height / 8));
}

TEST(DemoSpriteTest, FlowerHasFivePetalsRoundAGoldenCentre) {
  const DecodedImage& image = Drawn("demo-flower");
  const Pixel centre = At(image, 64, 64);
  EXPECT_EQ(centre.a, 255);
  EXPECT_GT(centre.r, 200);
  EXPECT_GT(centre.g, centre.b + 60);
  // Halfway out, a petal points at every fifth of a turn from straight up;
  // between two petals there is a gap.
  constexpr double kPi = 3.14159265358979;
  const auto alphaAt = [&](double degrees) {
    const double angle = (degrees - 90) * kPi / 180, radius = 40;
    return At(image, static_cast<std::uint32_t>(64 + radius * std::cos(angle)),
              static_cast<std::uint32_t>(64 + radius * std::sin(angle)))
        .a;
  };
  for (int petal = 0; petal < 5; ++petal) {
    SCOPED_TRACE(petal);
    EXPECT_EQ(alphaAt(72.0 * petal), 255);
    EXPECT_LT(alphaAt(72.0 * petal + 36), 64);
  }
}

TEST(DemoLandscapeTest, MeadowHasADuskSkyAboveGreenGrass) {
  const DecodedImage& image = Drawn("demo-meadow");
  const std::uint32_t w = image.width, h = image.height;
  // The sky deepens upwards: dark blue at the top, warm at the horizon.
  EXPECT_GT(Mean(image, &Pixel::b, 0, 0, w, 20), Mean(image, &Pixel::r, 0, 0, w, 20));
  EXPECT_GT(Mean(image, &Pixel::r, 0, h * 40 / 100, w, h * 45 / 100),
            Mean(image, &Pixel::b, 0, h * 40 / 100, w, h * 45 / 100));
  EXPECT_GT(Mean(image, &Pixel::r, 0, h * 40 / 100, w, h * 45 / 100), Mean(image, &Pixel::r, 0, 0, w, 20) + 80);
  // The near meadow is green.
  EXPECT_GT(Mean(image, &Pixel::g, 0, h * 80 / 100, w, h * 90 / 100),
            Mean(image, &Pixel::r, 0, h * 80 / 100, w, h * 90 / 100));
  EXPECT_GT(Mean(image, &Pixel::g, 0, h * 80 / 100, w, h * 90 / 100),
            Mean(image, &Pixel::b, 0, h * 80 / 100, w, h * 90 / 100));
}

TEST(DemoLandscapeTest, CoastIsBlueAndTealWithSkyAboveSea) {
  const DecodedImage& image = Drawn("demo-coast");
  const std::uint32_t w = image.width, h = image.height;
  EXPECT_GT(Mean(image, &Pixel::b, 0, 0, w, h), Mean(image, &Pixel::r, 0, 0, w, h) + 30);
  // Open water (right of the cliffs) is darker than the sky above it and teal.
  const double seaBlue = Mean(image, &Pixel::b, w / 2, h * 85 / 100, w, h),
               seaRed = Mean(image, &Pixel::r, w / 2, h * 85 / 100, w, h);
  EXPECT_GT(seaBlue, seaRed + 40);
  EXPECT_GT(Mean(image, &Pixel::g, w / 2, h * 85 / 100, w, h), seaRed + 40);
  EXPECT_LT(seaBlue, Mean(image, &Pixel::b, w / 2, h * 30 / 100, w, h * 40 / 100));
}

TEST(DemoLandscapeTest, ForestIsDarkWithTheMoonHighUp) {
  const DecodedImage& image = Drawn("demo-forest");
  const std::uint32_t w = image.width, h = image.height;
  EXPECT_LT(Mean(image, &Pixel::g, 0, 0, w, h), 90);
  std::uint32_t brightestRow = 0;
  int brightest = -1;
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      const Pixel p = At(image, x, y);
      if (p.r + p.g + p.b > brightest) brightest = p.r + p.g + p.b, brightestRow = y;
    }
  }
  EXPECT_GT(brightest, 3 * 220);
  EXPECT_LT(brightestRow, h / 5);
}

// The lake's ripples: signed slopes leaning every way, continuing across the
// edges (the lake's bump map is read clamped, but a project may tile it), and
// kept exactly by the DDS file the build writes. The crests run mostly
// across the map, so its u slopes are the gentler.
TEST(DemoLakeRipplesTest, SignedSlopesThatTileAndSurviveTheirDds) {
  const DecodedImage& ripples = Drawn("demo-lake-ripples");
  ASSERT_EQ(ripples.format, PixelFormat::V8U8);
  ASSERT_EQ(ripples.width, 256u);
  ASSERT_EQ(ripples.height, 256u);
  const auto slope = [&](std::uint32_t x, std::uint32_t y, std::uint32_t channel) {
    return static_cast<int>(static_cast<std::int8_t>(ripples.frames[0].pixels[(y * 256 + x) * 2 + channel]));
  };
  int lowest[2] = {0, 0}, highest[2] = {0, 0}, insideStep = 0, acrossStep = 0;
  for (std::uint32_t y = 0; y < 256; ++y) {
    for (std::uint32_t x = 0; x < 256; ++x) {
      for (std::uint32_t c = 0; c < 2; ++c) {
        lowest[c] = std::min(lowest[c], slope(x, y, c));
        highest[c] = std::max(highest[c], slope(x, y, c));
        // Neighbours differ across the edges no more than inside.
        const int right = std::abs(slope(x, y, c) - slope((x + 1) % 256, y, c));
        const int below = std::abs(slope(x, y, c) - slope(x, (y + 1) % 256, c));
        (x == 255 ? acrossStep : insideStep) = std::max(x == 255 ? acrossStep : insideStep, right);
        (y == 255 ? acrossStep : insideStep) = std::max(y == 255 ? acrossStep : insideStep, below);
      }
    }
  }
  for (int c = 0; c < 2; ++c) {
    EXPECT_LT(lowest[c], -20) << "channel " << c;
    EXPECT_GT(highest[c], 20) << "channel " << c;
  }
  EXPECT_LE(acrossStep, insideStep) << "the field tiles";
  EXPECT_LT(insideStep, 64) << "and is smooth";
  const auto dds = EncodeBumpDds(ripples);
  ASSERT_TRUE(dds) << dds.error();
  const auto decoded = DecodeImage(*dds);
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->format, PixelFormat::V8U8);
  EXPECT_TRUE(decoded->frames[0].pixels == ripples.frames[0].pixels);
}

TEST(PictureCatalogueTest, KeepsTheStockPicturesTheBuildDraws) {
  for (const char* name : {"background", "loading", "picture-2", "picture-4", "icon"}) {
    EXPECT_NE(FindPicture(name), nullptr) << name;
  }
  EXPECT_EQ(FindPicture("demo-nothing"), nullptr);
}

}  // namespace
}  // namespace tl::assetgen
