// The slide show: which slide is current and how dark its fade is over time,
// what it draws, and how a project archive is loaded or refused.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "archive/iof_writer.h"
#include "document/doc_res_device.h"
#include "document/doc_res_gpu.h"
#include "drawing/screen_context.h"
#include "drawing/screen_view.h"
#include "platform/gpu/headless.h"
#include "scenes/ds_2d_light.h"
#include "show/audio_file.h"
#include "show/load_project.h"
#include "show/project_classes.h"
#include "show/slide_container.h"
#include "show/slide_show.h"
#include "tests/slide_show/slide_show_fixture.h"

namespace tl::test {
namespace {

// A 64 × 48 output puts the centre pixel read below at index 24 × 64 + 32 = 1568.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

class SlideShowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = gpu::CreateHeadlessDevice(kWidth, kHeight);
    ASSERT_TRUE(made) << made.error();
    device = std::move(*made);
    screen.device = device.get();
    resourceDevice = std::make_unique<GpuDocResDevice>(*device);
  }
  // screen.store points into project.resources (set in Play), so the pointer is cleared before the
  // project that owns the store is released.
  void TearDown() override {
    screen.store = nullptr;
    project = {};
  }

  // Loads and prepares `slides` in picture position 2 (the picture fills the output).
  DS_SlideShow_Light& Play(const std::vector<SlideSpec>& slides) {
    archive = ProjectArchive(*MakeShow(slides), slides);
    // The project classes are registered before loading, because the loader resolves each item by
    // its class name and refuses names it does not know.
    RegisterProjectClasses();
    auto loaded = LoadProject(archive, *resourceDevice, ModuleSource{}, [](const std::string&) {});
    EXPECT_TRUE(loaded) << loaded.error();
    project = std::move(*loaded);
    // The screen draws from the loaded project's own resource store; it stays valid only while
    // `project` holds it.
    screen.store = project.resources.get();
    project.show->Prepare(screen);
    project.show->SetPicturePosition(screen, 2);
    return *project.show;
  }

  // Each call advances the show to `time` before drawing, so the pixel reflects the slide and fade
  // at that moment.
  std::uint32_t CentrePixelAt(DS_SlideShow_Light& show, float time) {
    show.Advance(screen, time);
    EXPECT_TRUE(device->BeginScene());
    show.Render(screen);
    device->EndScene();
    return device->GetBackBuffer()->ReadArgb()[static_cast<std::size_t>(kHeight / 2 * kWidth + kWidth / 2)];
  }

  std::unique_ptr<gpu::Device> device;
  std::unique_ptr<GpuDocResDevice> resourceDevice;
  ScreenContext screen;
  Bytes archive;
  LoadedProject project;
};

// FadeFactor 0 shows the picture fully and 1 is black. A slide's start is the first frame after
// the switch. Slide 1 starts at the 11.25 frame and holds until 11.25 + 1 + 10 + 1 = 23.25. The
// 23.5 frame switches back to slide 0, whose fade-in then reaches 0.5 at 24.0.
TEST_F(SlideShowTest, TwoSlidesFadeThroughBlackAndFollowEachOtherInTurn) {
  DS_SlideShow_Light& show = Play({{1, 10, 1}, {1, 10, 1}});
  struct Frame {
    float time;
    std::size_t slide;
    float fade;
  };
  // The first slide starts without a fade-in; exactly A + S + B after a
  // slide's start it stays, and the first frame after it switches.
  const Frame frames[] = {
      {0.0f, 0, 0.0f},   {5.0f, 0, 0.0f},   {10.0f, 0, 0.0f},  {10.5f, 0, 0.5f},  {11.0f, 0, 1.0f},
      {11.25f, 1, 1.0f}, {11.75f, 1, 0.5f}, {12.25f, 1, 0.0f}, {23.25f, 1, 1.0f}, {23.5f, 0, 1.0f},
      {24.0f, 0, 0.5f},  {35.5f, 0, 1.0f},  {35.75f, 1, 1.0f},
  };
  for (const Frame& frame : frames) {
    show.Advance(screen, frame.time);
    EXPECT_EQ(show.CurrentSlideIndex(), frame.slide) << "at " << frame.time;
    EXPECT_NEAR(show.FadeFactor(), frame.fade, 1e-5) << "at " << frame.time;
  }
}

// With one slide, times past its fade-out window (11.5, 12.5) and far beyond it still give slide 0
// with no fade.
TEST_F(SlideShowTest, OneSlideNeverChangesNorFades) {
  DS_SlideShow_Light& show = Play({{1, 10, 1}});
  for (const float time : {0.0f, 11.5f, 12.5f, 1000.0f}) {
    show.Advance(screen, time);
    EXPECT_EQ(show.CurrentSlideIndex(), 0u);
    EXPECT_EQ(show.FadeFactor(), 0.0f);
  }
}

// With zero-second fades, the fade factor must stay 0 and never be NaN. The slide still holds at
// exactly S = 2 seconds and switches on the next frame, at 2.5.
TEST_F(SlideShowTest, ZeroLengthFadesSwitchStraightToTheNextSlide) {
  DS_SlideShow_Light& show = Play({{0, 2, 0}, {0, 2, 0}});
  const float times[] = {0.0f, 1.0f, 2.0f, 2.5f, 3.0f};
  const std::size_t slides[] = {0, 0, 0, 1, 1};
  for (std::size_t i = 0; i < std::size(times); ++i) {
    show.Advance(screen, times[i]);
    EXPECT_EQ(show.CurrentSlideIndex(), slides[i]) << "at " << times[i];
    EXPECT_EQ(show.FadeFactor(), 0.0f) << "at " << times[i];
    EXPECT_FALSE(std::isnan(show.FadeFactor()));
  }
}

// Red and blue pictures make the fade measurable on one channel: the dimmed red must drop while
// green and blue stay 0.
TEST_F(SlideShowTest, DrawsTheCurrentPictureUnderItsFade) {
  DS_SlideShow_Light& show = Play({{1, 10, 1, 0xFFFF0000}, {1, 10, 1, 0xFF0000FF}});
  EXPECT_EQ(CentrePixelAt(show, 0.0f), 0xFFFF0000u);
  EXPECT_EQ(CentrePixelAt(show, 5.0f), 0xFFFF0000u);
  // Half way through the fade to black.
  const std::uint32_t dimmed = CentrePixelAt(show, 10.5f);
  // At 10.5 the fade is 0.5, so the red byte is about 255 × 0.5 ≈ 128; the tolerance of 3 allows
  // for rounding in the blend.
  EXPECT_NEAR(static_cast<int>((dimmed >> 16) & 0xFF), 128, 3);
  EXPECT_EQ(dimmed & 0xFFFF, 0u);
  // At 11.25 the new slide has fade factor 1.0, so its first frame is pure black rather than blue.
  EXPECT_EQ(CentrePixelAt(show, 11.25f), 0xFF000000u);  // the next slide starts black
  EXPECT_EQ(CentrePixelAt(show, 12.5f), 0xFF0000FFu);
}

// Blending is switched off before every frame. A fading frame must draw exactly one more time than
// a plain one, yet blending must be on after every frame, whether or not the fade quad was drawn.
TEST_F(SlideShowTest, ATransparentFadeQuadIsNotDrawnButStillLeavesBlendingOn) {
  DS_SlideShow_Light& show = Play({{1, 10, 1, 0xFFFF0000}, {1, 10, 1, 0xFF0000FF}});
  struct Moment {
    float time;
    bool fading;
  } const moments[] = {{0.0f, false}, {5.0f, false}, {10.5f, true}, {11.25f, true}, {12.5f, false}};
  std::uint32_t plainDraws = 0;
  for (const Moment& moment : moments) {
    SCOPED_TRACE(moment.time);
    device->SetRenderState(gpu::RenderState::AlphaBlendEnable, false);
    CentrePixelAt(show, moment.time);
    // The draw count is taken before Present, which ends the frame.
    const std::uint32_t draws = device->CurrentFrameStats().draws;
    ASSERT_TRUE(device->Present());
    // The first moment (time 0) is not fading, so its count is the baseline for the rest.
    if (plainDraws == 0) plainDraws = draws;
    EXPECT_EQ(draws, plainDraws + (moment.fading ? 1u : 0u));
    EXPECT_EQ(device->GetRenderState(gpu::RenderState::AlphaBlendEnable), 1u);
  }
}

// A gradient picture under 150 zoom gives the camera something visible to move across. Camera
// motion 1 must change the frame between 1 s and 9 s, and motion 0 must not.
TEST_F(SlideShowTest, AMovingCameraMovesThePictureAndAStillOneDoesNot) {
  const auto frameAt = [this](DS_SlideShow_Light& show, float time) {
    show.Advance(screen, time);
    EXPECT_TRUE(device->BeginScene());
    show.Render(screen);
    device->EndScene();
    return device->GetBackBuffer()->ReadArgb();
  };
  DS_SlideShow_Light& moving = Play({{0, 100, 0, 0xFF000000, true, 1, 150}});
  const auto movingFirst = frameAt(moving, 1.0f);
  EXPECT_NE(frameAt(moving, 9.0f), movingFirst);
  // The first project is released before the second is loaded into the same fixture.
  project = {};
  DS_SlideShow_Light& still = Play({{0, 100, 0, 0xFF000000, true, 0, 150}});
  const auto stillFirst = frameAt(still, 1.0f);
  EXPECT_EQ(frameAt(still, 9.0f), stillFirst);
}

// ---- Loading --------------------------------------------------------------------------------

TEST_F(SlideShowTest, LoadsTheSlidesFieldsAndTheirPicturesFromTheStore) {
  DS_SlideShow_Light& show = Play({{2, 7, 3}, {1, 10, 1}});
  ASSERT_EQ(show.slides.size(), 2u);
  const DS_SlideContainer& first = *show.slides[0];
  EXPECT_EQ(first.fadeInSeconds.Value(), 2u);
  EXPECT_EQ(first.showSeconds.Value(), 7u);
  EXPECT_EQ(first.fadeOutSeconds.Value(), 3u);
  EXPECT_EQ(first.name.Value(), u"Slide 0");
  ASSERT_TRUE(first.scene);
  EXPECT_EQ(first.scene->PictureLink().Path(), u"slide0.png");
  // A width of 32 matches the fixture's 32 × 18 pictures, which shows the scene's picture came
  // from the appended store.
  EXPECT_EQ(first.scene->PictureWidth(), 32u);
}

// Writes a show that declares one slide and gives that slide its four numbers and name, then ends
// right after the header of a scene of class `sceneClass`. The loader therefore meets the class
// name before it meets the missing data.
Bytes ShowHeaderThenSlideWithScene(std::u16string_view sceneClass) {
  MemorySink sink;
  DS_IOF_W writer(sink);
  writer.WriteString(u"QLX v 4.0.0");
  WriteItemHeader(writer, u"DS_SlideShow_Light", 1);
  writer.WriteULong(1);
  WriteItemHeader(writer, u"DS_SlideContainer", 2);
  for (const std::uint32_t value : {1u, 1u, 10u, 0u}) writer.WriteUInt(value);
  writer.WriteString(u"Slide 0");
  WriteItemHeader(writer, ds_string(sceneClass), 3);
  return sink.Take();
}

TEST(LoadProjectTest, RefusesWhatCannotBePlayedAndSaysWhere) {
  RegisterProjectClasses();
  DecodeOnlyDocResDevice device;
  auto load = [&](const Bytes& bytes) { return LoadProject(bytes, device, ModuleSource{}, [](const std::string&) {}); };

  // An unknown scene class must be refused by name, and the message must say where in the data it
  // was found.
  const Bytes unknown = ShowHeaderThenSlideWithScene(u"DS_NoSuchScene");
  auto refused = load(unknown);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("unknown class name \"DS_NoSuchScene\""), std::string::npos) << refused.error();
  EXPECT_NE(refused.error().find("offset"), std::string::npos);

  // A show with no slides is written correctly, but it is refused because there is nothing to
  // play.
  const std::vector<SlideSpec> none;
  auto empty = load(ProjectArchive(*MakeShow(none), none));
  ASSERT_FALSE(empty);
  EXPECT_NE(empty.error().find("no slide"), std::string::npos) << empty.error();

  EXPECT_FALSE(load(Bytes{}));
}

// Every prefix from 0 to size − 1 bytes is tried, including cuts inside the appended picture
// store. The store, and not only the show, must therefore be complete before anything loads.
TEST(LoadProjectTest, EveryTruncationIsRefusedAndOnlyTheWholeArchiveLoads) {
  RegisterProjectClasses();
  DecodeOnlyDocResDevice device;
  const std::vector<SlideSpec> slides{{1, 10, 1}, {1, 10, 1}};
  const Bytes whole = ProjectArchive(*MakeShow(slides), slides);
  for (std::size_t size = 0; size < whole.size(); ++size) {
    const std::span<const std::uint8_t> cut(whole.data(), size);
    auto loaded = LoadProject(cut, device, ModuleSource{}, [](const std::string&) {});
    ASSERT_FALSE(loaded) << "a project cut to " << size << " of " << whole.size() << " bytes loaded";
  }
  EXPECT_TRUE(LoadProject(whole, device, ModuleSource{}, [](const std::string&) {}));
}

// The show claims 0xFFFFFFFF slides but no slide data follows. Loading must fail with a message
// that the data ends, instead of going on with the claimed count.
TEST(LoadProjectTest, AHugeSlideCountEndsWithTheData) {
  RegisterProjectClasses();
  MemorySink sink;
  DS_IOF_W writer(sink);
  writer.WriteString(u"QLX v 4.0.0");
  WriteItemHeader(writer, u"DS_SlideShow_Light", 1);
  writer.WriteULong(0xFFFFFFFFu);
  DecodeOnlyDocResDevice device;
  auto loaded = LoadProject(sink.Bytes(), device, ModuleSource{}, [](const std::string&) {});
  ASSERT_FALSE(loaded);
  EXPECT_NE(loaded.error().find("ends"), std::string::npos) << loaded.error();
}

// ---- Audio files ----------------------------------------------------------------------------

TEST(AudioFileTest, PlayableFileNamesNeverLeaveTheFolder) {
  // Only the last component survives, after either separator. A trailing separator, a ".."
  // component or an empty name gives "audio", and control characters such as tab and 0x01 are
  // dropped.
  const struct {
    std::u16string stored;
    std::string name;
  } cases[] = {
      {u"C:\\Music\\song.mp3", "song.mp3"},
      {u"/home/a/tune.ogg", "tune.ogg"},
      {u"plain.wav", "plain.wav"},
      {u"C:\\x\\..", "audio"},
      {u"a\\b/", "audio"},
      {u"", "audio"},
      {u"..\\..\\etc\\passwd", "passwd"},
      {u"C:\\a\tb\x01.wav", "ab.wav"},
  };
  for (const auto& item : cases) EXPECT_EQ(PlayableFileName(item.stored), item.name) << ToUtf8(item.stored);
}

TEST(AudioFileTest, AnExistingPathIsUsedAndOtherwiseTheBytesAreWrittenOut) {
  // The process id keeps concurrent test runs from sharing a folder.
  const auto folder = std::filesystem::temp_directory_path() / ("tl-audio-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto existing = folder / "existing.wav";
  std::ofstream(existing) << "RIFF";

  DS_AudioFile present;
  present.file.name = FromUtf8(existing.string());
  present.file.bytes = {1, 2, 3};
  // The stored name is an existing file, so that path is played and nothing is written to "out",
  // which does not exist yet.
  present.MakePlayable(folder / "out");
  EXPECT_TRUE(present.file.bytes.empty()) << "the embedded bytes of a file that exists are dropped";
  EXPECT_EQ(present.PlayablePath(), existing);

  // The output folder is created before the embedded case, which writes its bytes there under the
  // stored name's last component.
  std::filesystem::create_directories(folder / "out");
  DS_AudioFile embedded;
  embedded.file.name = u"C:\\Authoring\\theme.ogg";
  embedded.file.bytes = {7, 8, 9};
  embedded.MakePlayable(folder / "out");
  EXPECT_EQ(embedded.PlayablePath(), folder / "out" / "theme.ogg");
  EXPECT_TRUE(embedded.file.bytes.empty());
  std::ifstream written(folder / "out" / "theme.ogg", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), std::string("\x07\x08\x09"));

  // A second screen's copy of the same file plays the one already written;
  // other bytes of the same name get a file of their own, which a third
  // screen's copy of them shares in turn.
  DS_AudioFile again;
  again.file.name = u"C:\\Authoring\\theme.ogg";
  again.file.bytes = {7, 8, 9};
  again.MakePlayable(folder / "out");
  EXPECT_EQ(again.PlayablePath(), folder / "out" / "theme.ogg");
  EXPECT_TRUE(again.file.bytes.empty());
  for (const int copy : {1, 2}) {
    DS_AudioFile other;
    other.file.name = u"D:\\Other\\theme.ogg";
    // These bytes are a prefix of the first file's, so a match requires the whole content and not
    // just its start. Both loop copies must share the one "theme-1.ogg".
    other.file.bytes = {7, 8};  // the start of the first file's bytes
    other.MakePlayable(folder / "out");
    EXPECT_EQ(other.PlayablePath(), folder / "out" / "theme-1.ogg") << "copy " << copy;
  }
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder / "out")) files += entry.is_regular_file();
  // Only "theme.ogg" and "theme-1.ogg" are in "out": the repeated copies reused files instead of
  // writing new ones.
  EXPECT_EQ(files, 2u);

  DS_AudioFile nothing;
  nothing.file.name = u"C:\\none.wav";
  nothing.MakePlayable(folder / "out");
  EXPECT_EQ(nothing.file.name, u"C:\\none.wav") << "a file without bytes is left as it is";
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tl::test
