#pragma once
// The frames of a benchmark run: what each one showed and how long it took,
// summed up into the figures that say whether the show runs smoothly (the
// median frame, the median fade frame, the slowest frames and where they fell).

#include <cstddef>
#include <ostream>
#include <span>
#include <vector>

namespace tl {

struct FrameTime {
  long frame = 0;
  double showSeconds = 0;  // the show time the frame drew
  std::size_t slide = 0;   // the current slide's index
  float fade = 0;          // 0 clear, 1 black
  double seconds = 0;      // how long the frame took
};

struct FrameSummary {
  double medianSeconds = 0;
  // Frames drawn under a fade, and frames without one.
  double fadeMedianSeconds = 0;
  double stillMedianSeconds = 0;
  // The slowest frames, slowest first.
  std::vector<FrameTime> slowest;
};

FrameSummary SummariseFrames(std::span<const FrameTime> frames, std::size_t slowestCount);

// One line per frame: index, show time, slide, fade, milliseconds.
void WriteFrameTimes(std::ostream& out, std::span<const FrameTime> frames);

}  // namespace tl
