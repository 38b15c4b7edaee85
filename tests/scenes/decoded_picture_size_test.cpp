// The size a picture is decoded at: what the largest screen shows of it at the
// camera's largest zoom, never more than the picture itself.

#include "drawing/decoded_picture_size.h"

#include <gtest/gtest.h>

#include <limits>

namespace tl::test {
namespace {

TEST(DecodedPictureSizeTest, TheScreensSizeAtTheLargestZoomNeverLargerThanThePicture) {
  struct Case {
    const char* what;
    PictureSize original;
    PictureSize screen;
    float zoom;
    std::int32_t position;
    PictureSize decoded;
  };
  const Case cases[] = {
      {"a 12-megapixel photo fitted on a full-HD screen, zoom 1.2", {4000, 3000}, {1920, 1080}, 1.2f, kPositionFit,
       {1728, 1296}},
      {"the same without camera motion", {4000, 3000}, {1920, 1080}, 1.0f, kPositionFit, {1440, 1080}},
      {"filling covers the screen: the wider side counts", {4000, 3000}, {1920, 1080}, 1.0f, kPositionFill,
       {1920, 1440}},
      {"stretching covers it too", {4000, 3000}, {1920, 1080}, 1.0f, kPositionStretch, {1920, 1440}},
      {"a portrait photo fitted", {3000, 4000}, {1920, 1080}, 1.0f, kPositionFit, {810, 1080}},
      {"a 4K screen", {4000, 3000}, {3840, 2160}, 1.2f, kPositionFit, {3456, 2592}},
      {"a picture smaller than the screen keeps its size", {1600, 900}, {1920, 1080}, 1.2f, kPositionFit,
       {1600, 900}},
      {"zoom makes a nearly fitting picture its own size", {2000, 1125}, {1920, 1080}, 1.2f, kPositionFit,
       {2000, 1125}},
      {"a zoom below 1 shows no less than fitted", {4000, 3000}, {1920, 1080}, 0.5f, kPositionFit, {1440, 1080}},
      {"a zoom that is not a number counts as 1", {4000, 3000}, {1920, 1080},
       std::numeric_limits<float>::quiet_NaN(), kPositionFit, {1440, 1080}},
      {"a sliver keeps one pixel", {16384, 2}, {1920, 1080}, 1.0f, kPositionFit, {1920, 1}},
      {"no screen known: the picture's own size", {4000, 3000}, {0, 0}, 1.2f, kPositionFit, {4000, 3000}},
      {"an empty picture stays empty", {0, 0}, {1920, 1080}, 1.2f, kPositionFit, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PictureSize decoded = DecodedPictureSize(c.original, c.screen, c.zoom, c.position);
    EXPECT_EQ(decoded.width, c.decoded.width);
    EXPECT_EQ(decoded.height, c.decoded.height);
    EXPECT_LE(decoded.width, c.original.width);
    EXPECT_LE(decoded.height, c.original.height);
  }
}

}  // namespace
}  // namespace tl::test
