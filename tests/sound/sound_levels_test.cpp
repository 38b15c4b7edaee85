// Levels in hundredths of a decibel and the linear gains they become.

#include "sound/sound_levels.h"

#include <gtest/gtest.h>

#include <string>

namespace tl {
namespace {

// Values 0 to 100 map linearly in hundredths of a decibel. Volume is -5000 + 50 × value (50 gives
// -2500) and pan is -5000 + 100 × value (1 gives -4900). Output equals the layer volume, music is
// four fifths of it (50 gives -2000), and the true flag gives kSilentLevel whatever the value.
TEST(SoundLevels, LayerAndSettingValues) {
  struct Case {
    std::uint32_t value;
    std::int32_t layerVolume, layerPan, output, music;
  };
  const Case cases[] = {
      {100, 0, 5000, 0, 0},
      {50, -2500, 0, -2500, -2000},
      {0, -5000, -5000, -5000, -4000},
      {1, -4950, -4900, -4950, -3960},
      {99, -50, 4900, -50, -40},
      // Beyond the range: as 100, never above full level or right.
      {101, 0, 5000, 0, 0},
      {0xFFFFFFFF, 0, 5000, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value));
    EXPECT_EQ(LayerVolumeLevel(c.value), c.layerVolume);
    EXPECT_EQ(LayerPanLevel(c.value), c.layerPan);
    EXPECT_EQ(OutputVolumeLevel(c.value, false), c.output);
    EXPECT_EQ(MusicVolumeLevel(c.value, false), c.music);
    EXPECT_EQ(OutputVolumeLevel(c.value, true), kSilentLevel);
    EXPECT_EQ(MusicVolumeLevel(c.value, true), kSilentLevel);
  }
}

TEST(SoundLevels, GainsAreDecibels) {
  // Gain is 10 to the power level / 2000, so -600 gives 10^-0.3 ≈ 0.501 and -2000 gives 0.1; -9999
  // still gives a gain above zero, while kSilentLevel and -20000 give exactly 0.
  EXPECT_FLOAT_EQ(LinearGain(0), 1.0f);
  EXPECT_FLOAT_EQ(LinearGain(500), 1.0f);  // never louder than full
  EXPECT_NEAR(LinearGain(-600), 0.501187f, 1e-5f);
  EXPECT_NEAR(LinearGain(-2000), 0.1f, 1e-7f);
  EXPECT_NEAR(LinearGain(-5000), 0.00316228f, 1e-8f);
  EXPECT_NEAR(LinearGain(-9999), 1.00116e-5f, 1e-9f);
  EXPECT_EQ(LinearGain(kSilentLevel), 0.0f);
  EXPECT_EQ(LinearGain(-20000), 0.0f);
}

TEST(SoundLevels, PanLowersTheOppositeChannel) {
  struct Case {
    std::int32_t volume, pan;
    float left, right;
  };
  // Negative pan lowers the right channel and positive pan the left, by the pan's size: volume
  // -2000 with pan -2000 leaves left at 0.1 and right at 10^(-4000/2000) = 0.01, and a pan of
  // 10000 or more silences the opposite side.
  const Case cases[] = {
      {0, 0, 1.0f, 1.0f},
      {0, -5000, 1.0f, 0.00316228f},
      {0, 5000, 0.00316228f, 1.0f},
      {-2000, -2000, 0.1f, 0.01f},
      {-2000, 2000, 0.01f, 0.1f},
      {0, 10000, 0.0f, 1.0f},
      {0, -30000, 1.0f, 0.0f},  // limited to full pan
      {kSilentLevel, 0, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.volume) + " " + std::to_string(c.pan));
    const ChannelGains gains = PannedGains(c.volume, c.pan);
    EXPECT_NEAR(gains.left, c.left, 1e-6f);
    EXPECT_NEAR(gains.right, c.right, 1e-6f);
  }
}

TEST(SoundLevels, MixerVolumeRoundsToTheNearestStep) {
  // The result is the linear gain times the full step count, rounded: -600 gives 64.15 → 64, -2000
  // gives 12.8 → 13, -4000 gives 1.28 → 1.
  EXPECT_EQ(MixerVolume(0, 128), 128);
  EXPECT_EQ(MixerVolume(-600, 128), 64);
  EXPECT_EQ(MixerVolume(-2000, 128), 13);
  EXPECT_EQ(MixerVolume(-4000, 128), 1);
  EXPECT_EQ(MixerVolume(kSilentLevel, 128), 0);
}

}  // namespace
}  // namespace tl
