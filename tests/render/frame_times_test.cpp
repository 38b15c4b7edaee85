// The benchmark's summary of its frames: medians of all, fading and still
// frames, and the slowest frames in order.

#include "tools/render/frame_times.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace tl {
namespace {

FrameTime Frame(long index, float fade, double milliseconds) {
  return {index, static_cast<double>(index) / 30, static_cast<std::size_t>(index / 10), fade, milliseconds / 1000};
}

TEST(FrameTimesTest, FadeAndStillFramesHaveTheirOwnMedians) {
  const std::vector<FrameTime> frames = {Frame(0, 0, 10), Frame(1, 0, 12), Frame(2, 0.5f, 30), Frame(3, 0.2f, 34),
                                         Frame(4, 0, 11), Frame(5, 1, 32),  Frame(6, 0, 90)};
  const FrameSummary summary = SummariseFrames(frames, 3);
  EXPECT_DOUBLE_EQ(summary.medianSeconds, 0.030);
  EXPECT_DOUBLE_EQ(summary.stillMedianSeconds, 0.012);
  EXPECT_DOUBLE_EQ(summary.fadeMedianSeconds, 0.032);
  ASSERT_EQ(summary.slowest.size(), 3u);
  EXPECT_EQ(summary.slowest[0].frame, 6);
  EXPECT_EQ(summary.slowest[1].frame, 3);
  EXPECT_EQ(summary.slowest[2].frame, 5);
}

TEST(FrameTimesTest, FewerFramesThanAskedForListsThemAll) {
  const std::vector<FrameTime> frames = {Frame(4, 0, 5), Frame(9, 0, 7)};
  const FrameSummary summary = SummariseFrames(frames, 8);
  ASSERT_EQ(summary.slowest.size(), 2u);
  EXPECT_EQ(summary.slowest[0].frame, 9);
  EXPECT_DOUBLE_EQ(summary.fadeMedianSeconds, 0);
  EXPECT_DOUBLE_EQ(SummariseFrames({}, 8).medianSeconds, 0);
}

TEST(FrameTimesTest, EachFrameIsOneLineAfterTheHeader) {
  std::ostringstream out;
  const std::vector<FrameTime> frames = {Frame(30, 0.25f, 16.5), Frame(31, 0, 17)};
  WriteFrameTimes(out, frames);
  EXPECT_EQ(out.str(), "# frame show-seconds slide fade milliseconds\n30 1.000 3 0.250 16.500\n31 1.033 3 0.000 17.000\n");
}

}  // namespace
}  // namespace tl
