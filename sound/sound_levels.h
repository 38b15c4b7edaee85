#pragma once
// Sound levels. Volumes and pans are given in hundredths of a decibel, as the
// layers, the output and the music compute them; the mixer works with linear
// gains, converted here.
//
//   volume  0 is full level, -10000 (kSilentLevel) and below is silence
//   pan     0 is centred; a positive pan lowers the left channel by that many
//           hundredths of a decibel, a negative one the right channel

#include <cstdint>

namespace tl {

inline constexpr std::int32_t kSilentLevel = -10000;
inline constexpr std::int32_t kFullLevel = 0;
inline constexpr std::int32_t kMaxPanLevel = 10000;

// The settings and layer values run from 0 to 100; larger ones count as 100.
inline constexpr std::uint32_t kMaxPercent = 100;

// A layer's volume: 100 is 0, 0 is -5000.
std::int32_t LayerVolumeLevel(std::uint32_t volume);
// A layer's pan: 0 (left) is -5000, 50 is 0, 100 (right) is +5000.
std::int32_t LayerPanLevel(std::uint32_t pan);
// The output volume of the sound layers from the user's settings.
std::int32_t OutputVolumeLevel(std::uint32_t volume, bool muted);
// The background music's volume from the user's settings: 0 at 100, -4000 at 0.
std::int32_t MusicVolumeLevel(std::uint32_t volume, bool muted);

// 10^(level / 2000); exactly 0 at kSilentLevel and below, 1 at 0 and above.
float LinearGain(std::int32_t level);

struct ChannelGains {
  float left = 1.0f;
  float right = 1.0f;
};
// The two channels' gains of a sound at `volume` and `pan` (both levels).
ChannelGains PannedGains(std::int32_t volume, std::int32_t pan);

// `level` on the mixer's integer volume scale, 0 to `maxVolume`, rounded to
// the nearest step; 0 only for silence or below half a step.
int MixerVolume(std::int32_t level, int maxVolume);

}  // namespace tl
