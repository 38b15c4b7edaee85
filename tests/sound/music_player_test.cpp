// The background music heard through the output: list order, the loop of a
// single file, completions that only count on the main thread, files that
// cannot play (among them every WAV header our reader refuses), every form of
// the two formats played, and the volume read at each start.

#include "sound/music_player.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "layers/base/ds_abobj.h"
#include "layers/sound/ds_sound.h"
#include "layers/sound/ds_wav_constructor.h"
#include "sound/sound_buffer.h"
#include "sound/sound_device.h"
#include "sound/sound_levels.h"
#include "tests/sound/disk_output.h"
#include "tests/sound/layer_fixtures.h"
#include "tests/sound/ogg_fixtures.h"
#include "tests/sound/wav_fixtures.h"

namespace tl::test {
namespace {

const WavShape kShape{SampleFormat::Signed16, 1, 44100, false};
constexpr double kSeconds = 0.05;
constexpr double kAmplitude = 0.5;
// Far apart, so that every 5 ms window tells which file it belongs to.
constexpr double kToneHz[] = {400, 1500, 5000};
constexpr std::size_t kWindow = 220;  // 5 ms
constexpr std::size_t kMinRun = 3;

int ToneOf(double hz) {
  int best = 0;
  double bestDistance = 1e9;
  for (int i = 0; i < 3; ++i) {
    const double distance = std::abs(std::log(hz / kToneHz[i]));
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i + 1;
    }
  }
  return best;
}

// What the mixing thread posts, as the main loop's queue would receive it.
class Notices {
 public:
  void Post() {
    const std::lock_guard lock(mutex_);
    ++count_;
    changed_.notify_all();
  }
  // Waits until `count` notices came; false after a generous while.
  bool WaitFor(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return count_ >= count; });
  }
  int Count() {
    const std::lock_guard lock(mutex_);
    return count_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

class MusicOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SoundDevice::IsOpen());
    SoundDevice::SetOutputVolume(kFullLevel);
    folder_ = std::filesystem::temp_directory_path() / ("tessaloom-music-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    for (int i = 0; i < 3; ++i) {
      files_.push_back(folder_ / ("tone" + std::to_string(i + 1) + ".wav"));
      const Bytes bytes = WavBytes(kShape, Tone(kShape, kToneHz[i], kSeconds, kAmplitude));
      std::ofstream(files_.back(), std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path Write(const std::string& name, const Bytes& bytes) {
    const std::filesystem::path path = folder_ / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // Takes the next completion as the main loop does, then hands it on.
  static void Deliver(MusicPlayer& music) {
    EXPECT_EQ(music.FetchEvent(), MusicPlayer::kComplete);
    EXPECT_EQ(music.FetchEvent(), MusicPlayer::kNoEvent);
    music.MediaEvent(MusicPlayer::kComplete);
  }
  // The first frame of the quiet that follows what was started so far (a
  // completion comes while the file's last frames are still on their way).
  static std::uint64_t Quiet() {
    const auto quiet = DiskOutput::FindSilence(DiskOutput::Mark(), FramesOf(0.05), FramesOf(10));
    EXPECT_TRUE(quiet.has_value()) << "the output did not fall silent";
    return quiet.value_or(DiskOutput::Mark());
  }
  // Everything from `mark` until the output falls quiet.
  static Frames Since(std::uint64_t mark) { return DiskOutput::Read(mark, Quiet() - mark); }

  std::filesystem::path folder_;
  std::vector<std::filesystem::path> files_;
  Notices notices_;
};

TEST_F(MusicOutput, ThreeFilesPlayInListOrderOverAndOver) {
  MusicPlayer music([this] { notices_.Post(); });
  const std::uint64_t mark = DiskOutput::Mark();
  music.Start(files_);
  EXPECT_EQ(music.Cursor(), 1u);
  const std::size_t cursors[] = {2, 3, 1, 2};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(notices_.WaitFor(i + 1)) << "no completion " << i + 1;
    Deliver(music);
    EXPECT_EQ(music.Cursor(), cursors[i]);
  }
  ASSERT_TRUE(notices_.WaitFor(5));
  music.Stop();
  EXPECT_EQ(LabelSequence(Since(mark), kWindow, kMinRun, ToneOf), (std::vector<int>{1, 2, 3, 1, 2}));
}

TEST_F(MusicOutput, ASingleFileLoops) {
  MusicPlayer music([this] { notices_.Post(); });
  const std::uint64_t mark = DiskOutput::Mark();
  music.Start({files_[1]});
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(notices_.WaitFor(i + 1));
    Deliver(music);
    EXPECT_EQ(music.Cursor(), 1u);
  }
  // Each completion comes only after the file played to its end again.
  ASSERT_TRUE(notices_.WaitFor(3));
  music.Stop();
  const Frames frames = Since(mark);
  EXPECT_EQ(LabelSequence(frames, kWindow, kMinRun, ToneOf), (std::vector<int>{2}));
  std::size_t heard = 0;
  for (const Frame& f : frames) heard += f.left != 0 ? 1 : 0;
  EXPECT_GE(heard, 3 * FramesOf(kSeconds) * 9 / 10);
}

TEST_F(MusicOutput, OnlyCompletionsAdvanceTheMusic) {
  MusicPlayer music([this] { notices_.Post(); });
  // An empty list plays nothing, whatever comes.
  music.Start({});
  music.MediaEvent(MusicPlayer::kComplete);
  EXPECT_EQ(music.Cursor(), 0u);
  EXPECT_EQ(music.FetchEvent(), MusicPlayer::kNoEvent);

  music.Start({files_[0], files_[1]});
  ASSERT_TRUE(notices_.WaitFor(1));
  EXPECT_EQ(music.FetchEvent(), MusicPlayer::kComplete);
  for (const int code : {2, 3, -1, 0}) music.MediaEvent(code);
  EXPECT_EQ(music.Cursor(), 1u);
  EXPECT_TRUE(IsSilent(DiskOutput::Read(Quiet(), FramesOf(0.2))));

  const std::uint64_t mark = DiskOutput::Mark();
  music.MediaEvent(MusicPlayer::kComplete);
  EXPECT_EQ(music.Cursor(), 2u);
  ASSERT_TRUE(notices_.WaitFor(2));
  EXPECT_EQ(LabelSequence(Since(mark), kWindow, kMinRun, ToneOf), (std::vector<int>{2}));

  // A stop is no completion, and drops one not yet taken.
  music.Start({files_[0]});
  music.Stop();
  EXPECT_EQ(music.FetchEvent(), MusicPlayer::kNoEvent);
}

TEST_F(MusicOutput, FilesThatCannotPlayAreSkipped) {
  MusicPlayer music([this] { notices_.Post(); });
  const std::filesystem::path missing = folder_ / "missing.mp3";
  const std::filesystem::path damaged = folder_ / "damaged.ogg";
  std::ofstream(damaged) << "not a sound";

  ::testing::internal::CaptureStderr();
  const std::uint64_t mark = DiskOutput::Mark();
  music.Start({missing, damaged, files_[2]});
  const std::string diagnostics = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(diagnostics.find("missing.mp3"), std::string::npos) << diagnostics;
  EXPECT_NE(diagnostics.find("damaged.ogg"), std::string::npos) << diagnostics;
  EXPECT_EQ(music.Cursor(), 3u);
  ASSERT_TRUE(notices_.WaitFor(1));
  EXPECT_EQ(LabelSequence(Since(mark), kWindow, kMinRun, ToneOf), (std::vector<int>{3}));

  // When none can play, one round of tries and nothing more.
  ::testing::internal::CaptureStderr();
  music.Start({missing, damaged});
  const std::string again = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(again.begin(), again.end(), '\n'), 2) << again;
}

// Each header the WAV reader refuses (a library would divide by some of them)
// costs one line naming its file; the show's next file plays.
TEST_F(MusicOutput, WavHeadersTheReaderRefusesAreSkippedWithALineEach) {
  MusicPlayer music([this] { notices_.Post(); });
  std::vector<std::filesystem::path> list;
  for (const RefusedWav& refused : RefusedWavHeaders()) list.push_back(Write(refused.name + ".wav", refused.bytes));
  list.push_back(files_[1]);

  ::testing::internal::CaptureStderr();
  const std::uint64_t mark = DiskOutput::Mark();
  music.Start(list);
  const std::string diagnostics = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(music.Cursor(), list.size()) << "the file after them plays";
  ASSERT_TRUE(notices_.WaitFor(1));
  EXPECT_EQ(LabelSequence(Since(mark), kWindow, kMinRun, ToneOf), (std::vector<int>{2}));

  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = diagnostics.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(diagnostics.substr(at, end - at));
  }
  ASSERT_EQ(lines.size(), list.size() - 1) << diagnostics;
  for (std::size_t i = 0; i + 1 < list.size(); ++i) {
    EXPECT_NE(lines[i].find(list[i].filename().string()), std::string::npos) << lines[i];
    EXPECT_NE(lines[i].find("WAV file:"), std::string::npos) << lines[i];
  }
}

// Every sample format of WAV and Ogg Vorbis plays, as the mixer decodes the
// forms our checks hand it: the tone is heard at its pitch.
TEST_F(MusicOutput, EveryCheckedFormPlays) {
  constexpr double kHz = 1000;
  const auto wav = [&](const WavShape& shape) { return WavBytes(shape, Tone(shape, kHz, 0.2, kAmplitude)); };
  const auto ogg = [&](const WavShape& shape, const std::vector<std::string>& comments) {
    return Joined(Paginate(EncodeVorbis(shape, Tone(shape, kHz, 0.2, kAmplitude), comments)));
  };
  const struct {
    std::string name;
    Bytes bytes;
  } cases[] = {
      {"u8.wav", wav({SampleFormat::Unsigned8, 1, 22050})},
      {"s16-stereo.wav", wav({SampleFormat::Signed16, 2, 44100})},
      {"s24.wav", wav({SampleFormat::Signed24, 1, 48000})},
      {"s32.wav", wav({SampleFormat::Signed32, 2, 32000})},
      {"f32-extensible.wav", wav({SampleFormat::Float32, 1, 44100, true})},
      {"six-channels.wav", wav({SampleFormat::Signed16, 6, 44100})},
      {"mono.ogg", ogg({SampleFormat::Float32, 1, 44100}, {})},
      // Comments the mixer would otherwise read (loop tags, short names).
      {"stereo-tagged.ogg", ogg({SampleFormat::Float32, 2, 22050}, {"LOOPSTART=0", "LOOP-END=1", "ABC=_x", "A"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = notices_.Count();
    MusicPlayer music([this] { notices_.Post(); });
    const std::uint64_t mark = DiskOutput::Mark();
    ::testing::internal::CaptureStderr();
    const bool played = music.Play(Write(c.name, c.bytes));
    const std::string diagnostics = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(played) << diagnostics;
    ASSERT_TRUE(notices_.WaitFor(before + 1));
    const auto start = DiskOutput::FindSound(mark, FramesOf(5));
    ASSERT_TRUE(start.has_value()) << "nothing was heard";
    const Frames heard = DiskOutput::Read(*start + FramesOf(0.02), FramesOf(0.1));
    EXPECT_NEAR(FrequencyHz(heard, Channel::Left), kHz, 20);
    EXPECT_GT(LevelDb(heard, Channel::Left), SineLevelDb(kAmplitude) - 12);
    (void)Quiet();
  }
}

// The volume is read when each file starts: the first at −20 dB, the second muted.
TEST_F(MusicOutput, VolumeIsReadAtEachStart) {
  std::int32_t setting = MusicVolumeLevel(50, false);
  MusicPlayer music([this] { notices_.Post(); }, [&] { return setting; });
  const std::uint64_t mark = DiskOutput::Mark();
  music.Start({files_[0], files_[1]});
  EXPECT_EQ(music.Volume(), -2000);
  ASSERT_TRUE(notices_.WaitFor(1));
  const std::uint64_t second = Quiet();
  const Frames first = DiskOutput::Read(mark, second - mark);

  setting = MusicVolumeLevel(50, true);
  Deliver(music);
  EXPECT_EQ(music.Volume(), kSilentLevel);
  ASSERT_TRUE(notices_.WaitFor(2));  // it played, unheard
  EXPECT_TRUE(IsSilent(Since(second)));

  // The mixer's music volume has 128 steps: −20 dB is 13 of them.
  Frames heard;
  for (const Frame& f : first) {
    if (f.left != 0) heard.push_back(f);
  }
  EXPECT_NEAR(LevelDb(heard, Channel::Left), SineLevelDb(kAmplitude) + 20 * std::log10(13.0 / 128), 0.5);
}

// Muted settings: neither the layers nor the music are heard.
TEST_F(MusicOutput, MuteSilencesEverything) {
  const FileLinkKey link{u"C:\\sounds\\loop.wav", 9};
  SoundStore store({{link, WavBytes(kShape, Tone(kShape, 1000, 0.1, kAmplitude))}});
  SoundDevice::SetOutputVolume(OutputVolumeLevel(100, true));
  MusicPlayer music([this] { notices_.Post(); }, [] { return MusicVolumeLevel(100, true); });
  const std::uint64_t mark = DiskOutput::Mark();
  const auto layer = WavLayer(link);
  auto object = layer->CreateObject(store.Screen());
  music.Start({files_[0]});
  ASSERT_TRUE(notices_.WaitFor(1));
  const Frames frames = DiskOutput::Read(mark, FramesOf(0.3));
  EXPECT_TRUE(IsSilent(frames));
  // Both played, unheard.
  const auto& copy = dynamic_cast<const DS_WAV_Constructor&>(dynamic_cast<DS_Sound&>(*object).SoundLayer());
  ASSERT_NE(copy.Buffer(), nullptr);
  EXPECT_TRUE(copy.Buffer()->IsPlaying());
}

}  // namespace
}  // namespace tl::test
