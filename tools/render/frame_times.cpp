/*
 * Reduces benchmark frame times to medians and a list of the slowest frames, and writes every
 * frame as one text line. Frames with a fade above 0 count as fade frames, and the rest as still
 * frames.
 */
#include "tools/render/frame_times.h"

#include <algorithm>
#include <cstdio>

namespace tl {
namespace {

// Takes a copy because nth_element reorders it. An even count gives the upper middle value, e.g.
// {1, 2, 3, 4} gives index 2, so 3. An empty list gives 0.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

}  // namespace

FrameSummary SummariseFrames(std::span<const FrameTime> frames, std::size_t slowestCount) {
  FrameSummary summary;
  std::vector<double> all, fades, stills;
  for (const FrameTime& frame : frames) {
    all.push_back(frame.seconds);
    (frame.fade > 0 ? fades : stills).push_back(frame.seconds);
  }
  summary.medianSeconds = Median(all);
  summary.fadeMedianSeconds = Median(fades);
  summary.stillMedianSeconds = Median(stills);
  summary.slowest.assign(frames.begin(), frames.end());
  // The kept count is capped at the frame count: with 3 frames and slowestCount 8, all 3 are kept,
  // sorted by seconds from longest down.
  const std::size_t kept = std::min(slowestCount, summary.slowest.size());
  std::partial_sort(summary.slowest.begin(), summary.slowest.begin() + static_cast<std::ptrdiff_t>(kept),
                    summary.slowest.end(), [](const FrameTime& a, const FrameTime& b) { return a.seconds > b.seconds; });
  summary.slowest.resize(kept);
  return summary;
}

void WriteFrameTimes(std::ostream& out, std::span<const FrameTime> frames) {
  out << "# frame show-seconds slide fade milliseconds\n";
  for (const FrameTime& frame : frames) {
    char line[96];
    // Fade is promoted to double for %f. snprintf cuts a line that would exceed the 96-byte
    // buffer.
    std::snprintf(line, sizeof line, "%ld %.3f %zu %.3f %.3f\n", frame.frame, frame.showSeconds, frame.slide,
                  static_cast<double>(frame.fade), frame.seconds * 1000);
    out << line;
  }
}

}  // namespace tl
