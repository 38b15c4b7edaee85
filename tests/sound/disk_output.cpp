/*
 * Sends the sound device's output to SDL's disk audio driver, which writes raw stereo frames to a
 * temporary file named by the process id, and reads them back while the device is still writing.
 * Open must come first: it sets the file path and the driver environment before the device opens.
 * Read, FindSound and FindSilence wait on the file's growth, polling every 5 ms until enough whole
 * frames exist or nothing new arrives for 30 s. LevelDb, FrequencyHz and LabelSequence then
 * measure the frames read, on one channel, at 44100 frames a second.
 */
#include "tests/sound/disk_output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <system_error>
#include <thread>

#include "sound/sound_device.h"

namespace tl::test {
namespace {

// A frame is two 16-bit samples, left and right.
constexpr std::uint64_t kFrameBytes = 4;
// How long the output may write nothing before a read gives up: far beyond
// any pause of a loaded machine, short enough to end a broken test.
constexpr auto kStallLimit = std::chrono::seconds(30);
// Windows quieter than this are labelled 0 (silence) by LabelSequence.
constexpr double kSilentWindowDb = -60.0;

// A function-local static, so the path set by Open is the one every later call and free helper
// reads.
std::filesystem::path& FileRef() {
  static std::filesystem::path file;
  return file;
}

std::uint64_t Written() {
  std::error_code error;
  const auto size = std::filesystem::file_size(FileRef(), error);
  // A missing file counts as 0 frames, and integer division drops a partly written last frame.
  return error ? 0 : size / kFrameBytes;
}

// Waits until `frames` frames exist; false when the output stalls.
bool WaitFor(std::uint64_t frames) {
  // The 30 s limit counts from the last growth, not from the start, so a long read succeeds as
  // long as output keeps coming.
  std::uint64_t last = Written();
  auto progress = std::chrono::steady_clock::now();
  while (last < frames) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::uint64_t now = Written();
    if (now != last) {
      last = now;
      progress = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - progress > kStallLimit) {
      return false;
    }
  }
  return true;
}

bool Silent(const Frame& f) { return f.left == 0 && f.right == 0; }

std::int16_t Sample(const Frame& f, Channel channel) { return channel == Channel::Left ? f.left : f.right; }

}  // namespace

// At 44100 frames a second, 0.5 s is 22050 frames.
std::uint64_t FramesOf(double seconds) { return static_cast<std::uint64_t>(std::llround(seconds * 44100.0)); }

bool DiskOutput::Open() {
  FileRef() = std::filesystem::temp_directory_path() / ("tessaloom-sound-" + std::to_string(::getpid()) + ".raw");
  // The variables are set before the device opens, because SDL reads them when it chooses its
  // driver; the final 1 overwrites any earlier value.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", FileRef().c_str(), 1);
  return SoundDevice::Open();
}

void DiskOutput::Close() {
  SoundDevice::Close();
  std::error_code ignored;
  std::filesystem::remove(FileRef(), ignored);
}

std::uint64_t DiskOutput::Mark() { return Written(); }

const std::filesystem::path& DiskOutput::File() { return FileRef(); }

// On a stall the failure is recorded but whatever exists is still read. The result is shrunk to
// the frames actually read, so it can be shorter than `count`.
Frames DiskOutput::Read(std::uint64_t from, std::uint64_t count) {
  if (!WaitFor(from + count)) ADD_FAILURE() << "the sound output stopped writing";
  std::ifstream in(FileRef(), std::ios::binary);
  in.seekg(static_cast<std::streamoff>(from * kFrameBytes));
  Frames frames(static_cast<std::size_t>(count));
  in.read(reinterpret_cast<char*>(frames.data()), static_cast<std::streamsize>(count * kFrameBytes));
  frames.resize(static_cast<std::size_t>(in.gcount()) / kFrameBytes);
  return frames;
}

std::optional<std::uint64_t> DiskOutput::FindSound(std::uint64_t from, std::uint64_t limit) {
  constexpr std::uint64_t kStep = 2048;
  // The scan goes in 2048-frame blocks, so it can look up to one block past from + limit.
  for (std::uint64_t at = from; at < from + limit; at += kStep) {
    const Frames frames = Read(at, kStep);
    for (std::size_t i = 0; i < frames.size(); ++i) {
      if (!Silent(frames[i])) return at + i;
    }
    // A short block means the output stopped, so nothing further can be found.
    if (frames.size() < kStep) return std::nullopt;
  }
  return std::nullopt;
}

// silentSince is the frame after the last non-silent one. With run 100 and a sound at frame 49, it
// becomes 50 and is returned when frame 149 completes the run.
std::optional<std::uint64_t> DiskOutput::FindSilence(std::uint64_t from, std::uint64_t run, std::uint64_t limit) {
  constexpr std::uint64_t kStep = 2048;
  std::uint64_t silentSince = from;
  // The scan extends `run` frames past the limit, so a silence starting near the limit can still
  // complete.
  for (std::uint64_t at = from; at < from + limit + run; at += kStep) {
    const Frames frames = Read(at, kStep);
    for (std::size_t i = 0; i < frames.size(); ++i) {
      if (!Silent(frames[i])) {
        silentSince = at + i + 1;
      } else if (at + i + 1 - silentSince >= run) {
        return silentSince;
      }
    }
    if (frames.size() < kStep) return std::nullopt;
  }
  return std::nullopt;
}

double LevelDb(const Frames& frames, Channel channel) {
  // Empty input and all-zero samples both give minus infinity.
  if (frames.empty()) return -std::numeric_limits<double>::infinity();
  double sum = 0.0;
  for (const Frame& f : frames) {
    // Samples are scaled to full scale 32768, so a full-scale square wave is 0 dB.
    const double v = Sample(f, channel) / 32768.0;
    sum += v * v;
  }
  const double rms = std::sqrt(sum / static_cast<double>(frames.size()));
  return rms == 0.0 ? -std::numeric_limits<double>::infinity() : 20.0 * std::log10(rms);
}

// Zero samples are skipped and each sign change counts, two per cycle. A 1000 Hz sine over 4410
// frames gives 200 changes, and 200 / 2 × 44100 / 4410 = 1000 Hz.
double FrequencyHz(const Frames& frames, Channel channel) {
  int crossings = 0;
  int previous = 0;  // sign of the last sample that was not 0
  for (const Frame& f : frames) {
    const int sign = (Sample(f, channel) > 0) - (Sample(f, channel) < 0);
    if (sign != 0) {
      if (previous != 0 && sign != previous) ++crossings;
      previous = sign;
    }
  }
  return crossings / 2.0 * 44100.0 / static_cast<double>(frames.size());
}

bool IsSilent(const Frames& frames) {
  for (const Frame& f : frames) {
    if (!Silent(f)) return false;
  }
  return true;
}

std::vector<int> LabelSequence(const Frames& frames, std::size_t window, std::size_t minRun,
                               const std::function<int(double hz)>& classify) {
  std::vector<int> labels;
  // Only whole windows are labelled; frames left over at the end are ignored.
  for (std::size_t at = 0; at + window <= frames.size(); at += window) {
    const Frames part(frames.begin() + static_cast<std::ptrdiff_t>(at),
                      frames.begin() + static_cast<std::ptrdiff_t>(at + window));
    labels.push_back(LevelDb(part, Channel::Left) < kSilentWindowDb ? 0 : classify(FrequencyHz(part, Channel::Left)));
  }
  std::vector<int> sequence;
  // Runs of equal labels are collapsed. A run is kept only if it is not silence, spans at least
  // minRun windows and differs from the last label kept. With minRun 2, the labels 1,1,0,1,2,2
  // give [1,2].
  for (std::size_t i = 0; i < labels.size();) {
    std::size_t end = i;
    while (end < labels.size() && labels[end] == labels[i]) ++end;
    if (labels[i] != 0 && end - i >= minRun && (sequence.empty() || sequence.back() != labels[i])) {
      sequence.push_back(labels[i]);
    }
    i = end;
  }
  return sequence;
}

// Converts a sine's peak to its RMS level on LevelDb's scale: amplitude 1.0 gives about −3.01 dB.
double SineLevelDb(double amplitude) { return 20.0 * std::log10(amplitude / std::sqrt(2.0)); }

}  // namespace tl::test
