// Without any sound output (no audio driver can open): one line says so, and
// layers and music go on silently.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "layers/base/ds_abobj.h"
#include "layers/sound/ds_sound.h"
#include "layers/sound/ds_wav_constructor.h"
#include "sound/music_player.h"
#include "sound/sound_device.h"
#include "tests/sound/layer_fixtures.h"

namespace tl::test {
namespace {

// Naming a driver that does not exist makes every audio driver fail to open, so the no-output path
// runs even on a machine that has sound.
TEST(NoSoundOutput, OneLineSaysSoAndEverythingGoesOnSilently) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(SoundDevice::Open());
  EXPECT_FALSE(SoundDevice::Open());  // every restore tries again, quietly

  const WavShape shape{SampleFormat::Signed16, 1, 44100, false};
  const FileLinkKey link{u"C:\\sounds\\tone.wav", 1};
  SoundStore store({{link, WavBytes(shape, Tone(shape, 1000, 0.1))}});
  const auto layer = WavLayer(link, {.playMode = 1, .minPause = 1, .maxPause = 1});
  auto object = layer->CreateObject(store.Screen());
  auto& sound = dynamic_cast<DS_Sound&>(*object);
  // With no device the layer's copy holds no buffer, and each call below must still run without
  // one.
  EXPECT_EQ(dynamic_cast<const DS_WAV_Constructor&>(sound.SoundLayer()).Buffer(), nullptr);
  sound.SetActive(true);
  // With both pauses at 1 s, the shot taken at show time 0.5 puts the next one at 0.5 + 1 = 1.5,
  // which the check below expects.
  sound.Advance(store.Screen(), 0.5f);
  sound.Notify(0);
  sound.SetActive(false);
  // The schedule keeps time without a sound.
  EXPECT_EQ(dynamic_cast<const DS_WAV_Constructor&>(sound.SoundLayer()).nextShot, 1.5f);

  int notices = 0;
  MusicPlayer music([&] { ++notices; });
  // Missing files and no device: the player must neither notify nor queue an event, as checked at
  // the end.
  music.Start({"/nonexistent/a.wav", "/nonexistent/b.wav"});
  music.MediaEvent(MusicPlayer::kComplete);
  SoundDevice::SetOutputVolume(-1000);
  EXPECT_EQ(SoundDevice::OutputVolume(), -1000);

  const std::string diagnostics = ::testing::internal::GetCapturedStderr();
  // Exactly one newline: the notice from the first failed Open, and nothing from the second Open,
  // the layer or the player.
  EXPECT_EQ(std::count(diagnostics.begin(), diagnostics.end(), '\n'), 1) << diagnostics;
  EXPECT_NE(diagnostics.find("without sound"), std::string::npos) << diagnostics;
  EXPECT_EQ(notices, 0);
  EXPECT_EQ(music.FetchEvent(), MusicPlayer::kNoEvent);
}

}  // namespace
}  // namespace tl::test
