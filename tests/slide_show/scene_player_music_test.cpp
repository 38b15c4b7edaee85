// The music of a loaded show as the saver starts it (the scene player's load,
// each entry made playable, the player started on their paths), heard through
// SDL's file-writing audio driver: entries that must not reach the mixer are
// skipped with one line each, and the show plays on.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "host/scene_player.h"
#include "platform/gpu/headless.h"
#include "show/audio_file.h"
#include "show/slide_show.h"
#include "sound/music_player.h"
#include "sound/sound_device.h"
#include "tests/slide_show/slide_show_fixture.h"
#include "tests/sound/disk_output.h"
#include "tests/sound/wav_fixtures.h"

namespace tl::test {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 48;
constexpr int kHeight = 32;
constexpr std::uint32_t kSlideColour = 0xFF30A050;
constexpr double kToneHz = 1500;
const WavShape kShape{SampleFormat::Signed16, 1, 44100};

std::shared_ptr<DS_AudioFile> Entry(const std::string& storedPath, Bytes bytes) {
  auto entry = std::make_shared<DS_AudioFile>();
  entry->label = u"Music";
  entry->file.name = FromUtf8(storedPath);
  entry->file.bytes = std::move(bytes);
  return entry;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(text.substr(at, end - at));
  }
  return lines;
}

class ShowMusic : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SoundDevice::IsOpen());
    auto made = gpu::CreateHeadlessDevice(kWidth, kHeight);
    ASSERT_TRUE(made) << made.error();
    device_ = std::move(*made);
    setup_.modules = [] { return ModuleSource{}; };
    setup_.diagnostic = [this](const std::string& line) { loadDiagnostics_.push_back(line); };
    setup_.project = [this]() -> Expected<std::span<const std::uint8_t>> {
      return std::span<const std::uint8_t>(project_);
    };
    // What the saver does with a loaded show (CVevazScreensaver::StartSound).
    setup_.onLoaded = [this](DS_SlideShow_Light& show) {
      std::vector<fs::path> files;
      for (const auto& file : show.audioFiles) files.push_back(file->PlayablePath());
      music_.Start(std::move(files));
    };
  }

  void MakeProject(std::vector<std::shared_ptr<DS_AudioFile>> entries) {
    const std::vector<SlideSpec> slides{{0, 30, 0, kSlideColour}};
    auto show = MakeShow(slides);
    show->audioFiles = std::move(entries);
    project_ = ProjectArchive(*show, slides);
  }

  std::uint32_t CentrePixel() const {
    return device_->GetBackBuffer()->ReadArgb()[static_cast<std::size_t>(kHeight / 2 * kWidth + kWidth / 2)];
  }

  void Completed() {
    const std::lock_guard lock(mutex_);
    ++completions_;
    changed_.notify_all();
  }
  bool WaitForCompletion() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [this] { return completions_ > 0; });
  }

  std::unique_ptr<gpu::Device> device_;
  Bytes project_;
  PlayerSetup setup_;
  std::vector<std::string> loadDiagnostics_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int completions_ = 0;
  MusicPlayer music_{[this] { Completed(); }};
};

// Every header the WAV reader refuses, embedded as music (the first: no
// channels, on which the mixer's own reader divides by zero), then a file
// that plays.
TEST_F(ShowMusic, RefusedWavHeadersCostALineEachAndTheShowPlaysOn) {
  const std::vector<RefusedWav> refused = RefusedWavHeaders();
  ASSERT_EQ(refused.front().name, "no-channels");
  std::vector<std::shared_ptr<DS_AudioFile>> entries;
  for (const RefusedWav& wav : refused) entries.push_back(Entry("C:\\Music\\" + wav.name + ".wav", wav.bytes));
  entries.push_back(Entry("C:\\Music\\tone.wav", WavBytes(kShape, Tone(kShape, kToneHz, 0.2))));
  MakeProject(std::move(entries));

  ScenePlayer player(setup_);
  player.Select(device_.get());
  ASSERT_EQ(player.Step(0), kSuccess);
  const std::uint64_t mark = DiskOutput::Mark();
  ::testing::internal::CaptureStderr();
  player.Select(device_.get());
  const HResult load = player.Step(0.1f);
  const std::string diagnostics = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(load, kSuccess);
  EXPECT_TRUE(loadDiagnostics_.empty());

  // One line for each refused file, naming it, in the show's order.
  const std::vector<std::string> lines = Lines(diagnostics);
  ASSERT_EQ(lines.size(), refused.size()) << diagnostics;
  for (std::size_t i = 0; i < refused.size(); ++i) {
    EXPECT_NE(lines[i].find(refused[i].name + ".wav"), std::string::npos) << lines[i];
    EXPECT_NE(lines[i].find("music: cannot play"), std::string::npos) << lines[i];
  }
  EXPECT_EQ(music_.Cursor(), refused.size() + 1) << "the last file plays";

  // The show plays on, and so does the music.
  for (const float time : {0.2f, 1.0f, 2.0f}) {
    player.Select(device_.get());
    ASSERT_EQ(player.Step(time), kSuccess);
    EXPECT_EQ(CentrePixel(), kSlideColour);
  }
  ASSERT_TRUE(WaitForCompletion());
  const auto heard = DiskOutput::FindSound(mark, FramesOf(10));
  ASSERT_TRUE(heard.has_value()) << "the music was not heard";
  EXPECT_NEAR(FrequencyHz(DiskOutput::Read(*heard + FramesOf(0.02), FramesOf(0.1)), Channel::Left), kToneHz, 20);
}

// Entries without bytes are played from the path they name. One naming a FIFO
// (which would block an open for reading), /dev/zero (endless), a folder, or
// a link to /dev/zero is skipped at once. The load runs in a child process
// that an alarm ends, so a wait fails the test instead of hanging it.
TEST_F(ShowMusic, PathsThatAreNoRegularFilesAreSkippedAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const fs::path folder = fs::temp_directory_path() / ("tl-show-music-" + std::to_string(::getpid()));
  fs::create_directories(folder / "folder.wav");
  ASSERT_EQ(::mkfifo((folder / "fifo.ogg").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", folder / "zero.wav");
  const std::vector<std::string> skipped = {(folder / "fifo.ogg").string(), "/dev/zero",
                                            (folder / "folder.wav").string(), (folder / "zero.wav").string()};
  std::vector<std::shared_ptr<DS_AudioFile>> entries;
  for (const std::string& path : skipped) entries.push_back(Entry(path, {}));
  entries.push_back(Entry("C:\\Music\\tone.wav", WavBytes(kShape, Tone(kShape, kToneHz, 0.1))));
  MakeProject(std::move(entries));

  const auto loadAndPlay = [&] {
    ::alarm(60);
    ScenePlayer player(setup_);
    ::testing::internal::CaptureStderr();
    for (const float time : {0.0f, 0.1f, 0.2f}) {
      player.Select(device_.get());
      player.Step(time);
    }
    const std::string diagnostics = ::testing::internal::GetCapturedStderr();
    std::string problems;
    const std::vector<std::string> lines = Lines(diagnostics);
    if (lines.size() != skipped.size()) problems += "expected one line per skipped entry\n";
    for (std::size_t i = 0; i < std::min(lines.size(), skipped.size()); ++i) {
      if (lines[i].find(skipped[i]) == std::string::npos) problems += "line " + std::to_string(i) + " names another\n";
    }
    if (music_.Cursor() != skipped.size() + 1) problems += "the playable entry did not play\n";
    if (CentrePixel() != kSlideColour) problems += "the show did not play\n";
    if (!problems.empty()) std::cerr << problems << diagnostics;
    std::cerr.flush();
    // The child ends here: it cleans up after itself first.
    music_.Release();
    DiskOutput::Close();
    fs::remove_all(folder);
    std::_Exit(problems.empty() ? 0 : 1);
  };
  EXPECT_EXIT(loadAndPlay(), ::testing::ExitedWithCode(0), "");
  fs::remove_all(folder);
}

}  // namespace
}  // namespace tl::test
