/*
 * Turns the 0 to 100 settings and layer values into levels in hundredths of a decibel, and levels
 * into the linear gains the mixer multiplies samples by. Percent clamps every setting first, and
 * LinearGain is the one exponential behind every gain here, giving exactly 0 and 1 at the ends.
 */
#include "sound/sound_levels.h"

#include <algorithm>
#include <cmath>

namespace tl {
namespace {

// A level is 100 × decibels, and a decibel of amplitude is 20 × log10(gain).
constexpr double kLevelsPerDecade = 2000.0;
constexpr std::int32_t kLayerLevelPerPercent = 50;
constexpr std::int32_t kPanLevelPerPercent = 100;
constexpr std::int32_t kLayerLevelOffset = -5000;
constexpr double kMusicLevelPerPercent = 100 * 0.4;

std::int32_t Percent(std::uint32_t value) { return static_cast<std::int32_t>(std::min(value, kMaxPercent)); }

}  // namespace

std::int32_t LayerVolumeLevel(std::uint32_t volume) {
  // For example, volume 60 gives 60 × 50 − 5000 = −2000, a gain of 0.1.
  return Percent(volume) * kLayerLevelPerPercent + kLayerLevelOffset;
}

std::int32_t LayerPanLevel(std::uint32_t pan) { return Percent(pan) * kPanLevelPerPercent + kLayerLevelOffset; }

std::int32_t OutputVolumeLevel(std::uint32_t volume, bool muted) {
  return muted ? kSilentLevel : LayerVolumeLevel(volume);
}

std::int32_t MusicVolumeLevel(std::uint32_t volume, bool muted) {
  if (muted) return kSilentLevel;
  // Signed: below 100 the difference is negative.
  return static_cast<std::int32_t>(std::trunc((Percent(volume) - 100) * kMusicLevelPerPercent));
}

float LinearGain(std::int32_t level) {
  if (level <= kSilentLevel) return 0.0f;
  if (level >= kFullLevel) return 1.0f;
  // Floating division: level −2000 gives 10^−1 = 0.1, and −6000 gives 0.001.
  return static_cast<float>(std::pow(10.0, level / kLevelsPerDecade));
}

ChannelGains PannedGains(std::int32_t volume, std::int32_t pan) {
  const float gain = LinearGain(volume);
  const std::int32_t limited = std::clamp(pan, -kMaxPanLevel, kMaxPanLevel);
  ChannelGains gains{gain, gain};
  // Only the far channel is lowered: pan +3000 scales the left by 10^−1.5 ≈ 0.032 and leaves the
  // right at the volume's gain.
  if (limited > 0) gains.left *= LinearGain(-limited);
  if (limited < 0) gains.right *= LinearGain(limited);
  return gains;
}

int MixerVolume(std::int32_t level, int maxVolume) {
  // For example, level −600 with a maximum of 128 gives 0.501 × 128 ≈ 64.1, rounded to 64.
  return static_cast<int>(std::lround(LinearGain(level) * static_cast<float>(maxVolume)));
}

}  // namespace tl
