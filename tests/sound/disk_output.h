#pragma once
// The sound output captured in a file: SDL's file-writing audio driver writes
// every mixed frame (44,100 a second, two signed 16-bit samples) to a file, at
// about the pace of real playback. Tests mark where the output stands, act,
// and read what came after the mark, waiting for the frames rather than for
// a time.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace tl::test {

struct Frame {
  std::int16_t left = 0;
  std::int16_t right = 0;
};
using Frames = std::vector<Frame>;
enum class Channel { Left, Right };

std::uint64_t FramesOf(double seconds);

class DiskOutput {
 public:
  // Opens the sound output on the file driver, writing to a new file.
  static bool Open();
  // Closes the output and removes its file.
  static void Close();

  // Frames written so far.
  static std::uint64_t Mark();
  // `count` frames from frame `from` on, waiting while the output writes
  // them; a test failure (and fewer frames) if it stops writing.
  static Frames Read(std::uint64_t from, std::uint64_t count);
  // The first frame at or after `from` that is not silent, waiting up to
  // `limit` frames for it.
  static std::optional<std::uint64_t> FindSound(std::uint64_t from, std::uint64_t limit);
  // The first frame at or after `from` that begins `run` silent frames,
  // waiting up to `limit` frames for it.
  static std::optional<std::uint64_t> FindSilence(std::uint64_t from, std::uint64_t run, std::uint64_t limit);

  static const std::filesystem::path& File();
};

// Level of one channel relative to full scale, in decibels (root mean square;
// a full-scale sine is −3 dB); −infinity for silence.
double LevelDb(const Frames& frames, Channel channel);
// Frequency of one channel from its zero crossings.
double FrequencyHz(const Frames& frames, Channel channel);
bool IsSilent(const Frames& frames);
// The left channel cut into windows of `window` frames, each labelled by
// `classify` (a window below −60 dB is label 0), runs of equal labels
// shorter than `minRun` windows dropped, and what is left collapsed into the
// sequence of its labels, silence (0) left out.
std::vector<int> LabelSequence(const Frames& frames, std::size_t window, std::size_t minRun,
                               const std::function<int(double hz)>& classify);

// The level of a sine of `amplitude` (of full scale): −3.01 dB at 1.
double SineLevelDb(double amplitude);

}  // namespace tl::test
