// Sound layers heard through the output: levels, pan, the output volume, the
// restart of a slide's loops and the one-shot schedule.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "layers/base/ds_abobj.h"
#include "layers/sound/ds_sound.h"
#include "layers/sound/ds_wav_constructor.h"
#include "sound/sound_buffer.h"
#include "sound/sound_device.h"
#include "sound/sound_levels.h"
#include "tests/sound/disk_output.h"
#include "tests/sound/layer_fixtures.h"

namespace tl::test {
namespace {

const FileLinkKey kLink{u"C:\\sounds\\tone.wav", 1};
const WavShape kCd{SampleFormat::Signed16, 2, 44100};
constexpr double kToneHz = 1000.0;
constexpr double kAmplitude = 0.5;
const double kFullToneDb = SineLevelDb(kAmplitude);

// 100 whole periods: loops without a seam.
Bytes LoopTone(const WavShape& shape) { return WavBytes(shape, Tone(shape, kToneHz, 0.1, kAmplitude)); }

class SoundLayerOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SoundDevice::IsOpen());
    SoundDevice::SetOutputVolume(kFullLevel);
  }

  // The steady part of a sound started after `mark`: from 50 ms after it is
  // first heard, `seconds` long.
  static Frames Steady(std::uint64_t mark, double seconds = 0.2) {
    const auto onset = DiskOutput::FindSound(mark, FramesOf(10));
    if (!onset) {
      ADD_FAILURE() << "nothing was heard";
      return {};
    }
    return DiskOutput::Read(*onset + FramesOf(0.05), FramesOf(seconds));
  }
  // What the output plays from a little after now: the sounds' state as set.
  static Frames Next(double seconds = 0.2) {
    return DiskOutput::Read(DiskOutput::Mark() + FramesOf(0.1), FramesOf(seconds));
  }
  static void WaitForQuiet() {
    EXPECT_TRUE(DiskOutput::FindSilence(DiskOutput::Mark(), FramesOf(0.1), FramesOf(10)).has_value())
        << "the output did not fall silent";
  }
};

TEST_F(SoundLayerOutput, LoopingLayerPlaysEveryFormatAtItsLevel) {
  const WavShape shapes[] = {
      {SampleFormat::Signed16, 2, 44100},      {SampleFormat::Unsigned8, 1, 22050},
      {SampleFormat::Signed24, 1, 48000},      {SampleFormat::Signed32, 2, 8000},
      {SampleFormat::Float32, 2, 32000},       {SampleFormat::Signed16, 2, 44100, true},
      {SampleFormat::Float32, 1, 96000, true},
  };
  for (const WavShape& shape : shapes) {
    SCOPED_TRACE(std::to_string(static_cast<int>(shape.sample)) + " × " + std::to_string(shape.channels) + " at " +
                 std::to_string(shape.rate) + (shape.extensible ? " extensible" : ""));
    SoundStore store({{kLink, LoopTone(shape)}});
    const auto layer = WavLayer(kLink);
    const std::uint64_t mark = DiskOutput::Mark();
    auto object = layer->CreateObject(store.Screen());
    const Frames frames = Steady(mark);
    for (const Channel channel : {Channel::Left, Channel::Right}) {
      EXPECT_NEAR(LevelDb(frames, channel), kFullToneDb, 0.5);
      EXPECT_NEAR(FrequencyHz(frames, channel), kToneHz, 25.0);
    }
    object.reset();
    WaitForQuiet();
  }
}

TEST_F(SoundLayerOutput, VolumeAndPanSetTheChannelLevels) {
  struct Case {
    std::uint32_t volume, pan;
    double leftDb, rightDb;  // relative to the tone at full level
  };
  const Case cases[] = {
      {100, 50, 0, 0},    {0, 50, -50, -50},  {100, 0, 0, -50},   {100, 100, -50, 0},
      {50, 25, -25, -50}, {80, 70, -30, -10}, {200, 300, -50, 0},  // beyond 100: as 100
  };
  SoundStore store({{kLink, LoopTone(kCd)}});
  for (const Case& c : cases) {
    SCOPED_TRACE("volume " + std::to_string(c.volume) + ", pan " + std::to_string(c.pan));
    const auto layer = WavLayer(kLink, {.volume = c.volume, .pan = c.pan});
    const std::uint64_t mark = DiskOutput::Mark();
    auto object = layer->CreateObject(store.Screen());
    const Frames frames = Steady(mark);
    EXPECT_NEAR(LevelDb(frames, Channel::Left), kFullToneDb + c.leftDb, 0.3);
    EXPECT_NEAR(LevelDb(frames, Channel::Right), kFullToneDb + c.rightDb, 0.3);
    object.reset();
    WaitForQuiet();
  }
}

TEST_F(SoundLayerOutput, OutputVolumeAppliesToPlayingLayersAndMuteSilences) {
  SoundStore store({{kLink, LoopTone(kCd)}});
  const auto layer = WavLayer(kLink, {.volume = 100, .pan = 0});
  const std::uint64_t mark = DiskOutput::Mark();
  auto object = layer->CreateObject(store.Screen());
  const auto& buffer = dynamic_cast<const DS_WAV_Constructor&>(dynamic_cast<DS_Sound&>(*object).SoundLayer()).Buffer();
  ASSERT_NE(buffer, nullptr);
  EXPECT_NEAR(LevelDb(Steady(mark), Channel::Left), kFullToneDb, 0.3);

  SoundDevice::SetOutputVolume(OutputVolumeLevel(60, false));  // −2000
  Frames frames = Next();
  EXPECT_NEAR(LevelDb(frames, Channel::Left), kFullToneDb - 20, 0.3);
  EXPECT_NEAR(LevelDb(frames, Channel::Right), kFullToneDb - 70, 1.0);

  SoundDevice::SetOutputVolume(OutputVolumeLevel(60, true));
  EXPECT_EQ(SoundDevice::OutputVolume(), kSilentLevel);
  EXPECT_TRUE(IsSilent(Next()));
  EXPECT_TRUE(buffer->IsPlaying());  // muted, not stopped

  SoundDevice::SetOutputVolume(OutputVolumeLevel(100, false));
  EXPECT_NEAR(LevelDb(Next(), Channel::Left), kFullToneDb, 0.3);
}

// Leaving a slide stops its sounds; entering it again starts each as a loop
// from its beginning, not where it stopped.
TEST_F(SoundLayerOutput, ReenteredSlideRestartsItsLoopsFromTheBeginning) {
  // 0.1 s at 500 Hz, then 0.9 s at 2 kHz: where the sound is tells its pitch.
  const WavShape shape = kCd;
  SoundStore store({{kLink, WavBytes(shape, Joined(Tone(shape, 500, 0.1), Tone(shape, 2000, 0.9)))}});
  const auto layer = WavLayer(kLink);
  const std::uint64_t mark = DiskOutput::Mark();
  auto object = layer->CreateObject(store.Screen());
  const auto onset = DiskOutput::FindSound(mark, FramesOf(10));
  ASSERT_TRUE(onset);
  EXPECT_NEAR(FrequencyHz(DiskOutput::Read(*onset, FramesOf(0.08)), Channel::Left), 500, 20);
  EXPECT_NEAR(FrequencyHz(DiskOutput::Read(*onset + FramesOf(0.3), FramesOf(0.1)), Channel::Left), 2000, 50);

  object->SetActive(false);
  EXPECT_TRUE(IsSilent(Next()));

  const std::uint64_t reentered = DiskOutput::Mark();
  object->SetActive(true);
  const auto again = DiskOutput::FindSound(reentered, FramesOf(10));
  ASSERT_TRUE(again);
  EXPECT_NEAR(FrequencyHz(DiskOutput::Read(*again, FramesOf(0.08)), Channel::Left), 500, 20);
}

// A one-shot layer with pauses of 3 s: silent when loaded, looping once its
// slide is entered, once on the first frame, then again on the first frame
// later than 3 s of show time after each shot.
TEST_F(SoundLayerOutput, OneShotPlaysAgainAfterItsPause) {
  SoundStore store({{kLink, WavBytes(kCd, Tone(kCd, kToneHz, 0.05, kAmplitude))}});
  const auto layer = WavLayer(kLink, {.playMode = 1, .minPause = 3, .maxPause = 3});
  auto object = layer->CreateObject(store.Screen());
  EXPECT_TRUE(IsSilent(Next()));

  object->SetActive(true);
  object->Advance(store.Screen(), 0.0f);  // not later than the first shot's time 0
  EXPECT_FALSE(IsSilent(Next()));
  object->Advance(store.Screen(), 0.02f);
  WaitForQuiet();  // a loop would never fall silent

  // Frame time → whether a shot plays.
  struct Step {
    float time;
    bool plays;
  };
  const Step steps[] = {{1.0f, false}, {3.02f, false}, {3.05f, true}, {5.0f, false}, {6.05f, false}, {6.06f, true}};
  for (const Step& step : steps) {
    SCOPED_TRACE("show time " + std::to_string(step.time));
    const std::uint64_t mark = DiskOutput::Mark();
    object->Advance(store.Screen(), step.time);
    if (!step.plays) {
      EXPECT_TRUE(IsSilent(DiskOutput::Read(mark, FramesOf(0.25))));
      continue;
    }
    const auto onset = DiskOutput::FindSound(mark, FramesOf(10));
    ASSERT_TRUE(onset);
    const auto end = DiskOutput::FindSilence(*onset, FramesOf(0.1), FramesOf(10));
    ASSERT_TRUE(end);
    EXPECT_NEAR(static_cast<double>(*end - *onset), static_cast<double>(FramesOf(0.05)), 50.0);  // played once
  }
}

TEST_F(SoundLayerOutput, LayersWithoutAPlayableSoundStaySilent) {
  const FileLinkKey damaged{u"C:\\sounds\\damaged.wav", 2};
  const FileLinkKey missing{u"C:\\sounds\\missing.wav", 3};
  SoundStore store({{damaged, RiffWave({Chunk("fmt ", FormatBody(kCd))})}});
  for (const FileLinkKey& link : {damaged, missing}) {
    SCOPED_TRACE(ToUtf8(link.path));
    const auto layer = WavLayer(link, {.playMode = 1});
    ::testing::internal::CaptureStderr();
    auto object = layer->CreateObject(store.Screen());
    const std::string diagnostic = ::testing::internal::GetCapturedStderr();
    auto& sound = dynamic_cast<DS_Sound&>(*object);
    EXPECT_EQ(dynamic_cast<const DS_WAV_Constructor&>(sound.SoundLayer()).Buffer(), nullptr);
    // The damaged file is named; a link with nothing embedded is not reported.
    EXPECT_EQ(diagnostic.find("damaged.wav") != std::string::npos, link == damaged) << diagnostic;
    sound.SetActive(true);
    sound.Advance(store.Screen(), 1.0f);
    sound.Notify(0);
    sound.SetActive(false);
  }
}

// The object's layer copy loads the buffer; a clone of it shares that buffer.
TEST_F(SoundLayerOutput, CopiesShareTheBuffer) {
  SoundStore store({{kLink, LoopTone(kCd)}});
  const auto layer = WavLayer(kLink, {.playMode = 1});
  EXPECT_EQ(layer->Buffer(), nullptr);
  auto object = layer->CreateObject(store.Screen());
  EXPECT_EQ(layer->Buffer(), nullptr);  // the archived layer is never loaded
  const auto& copy = dynamic_cast<const DS_WAV_Constructor&>(dynamic_cast<DS_Sound&>(*object).SoundLayer());
  ASSERT_NE(copy.Buffer(), nullptr);
  EXPECT_FALSE(copy.Buffer()->IsPlaying());  // one-shots do not start on load
  EXPECT_EQ(copy.Buffer()->Volume(), 0);
  EXPECT_EQ(copy.Buffer()->Pan(), 0);
  const auto clone = copy.Clone();
  EXPECT_EQ(dynamic_cast<const DS_WAV_Constructor&>(*clone).Buffer(), copy.Buffer());
}

}  // namespace
}  // namespace tl::test
