// The next slide's photo sent to the device a row band a frame: a slide that
// starts before its upload is done shows the whole picture, a slide let go
// half-way through comes back whole, and the next photo is written into the
// texture of one let go instead of a new one.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "document/picture_preparer.h"
#include "host/scene_player.h"
#include "platform/gpu/headless.h"
#include "scenes/ds_2d_light.h"
#include "show/slide_container.h"
#include "show/slide_show.h"
#include "tests/slide_show/slide_show_fixture.h"

namespace tl::test {
namespace {

constexpr int kWidth = 100;
constexpr int kHeight = 50;
// The fixture's pictures: 32 × 18, smaller than the screen, so decoded at that size.
constexpr std::uint32_t kPictureWidth = 32;
constexpr std::uint32_t kPictureHeight = 18;
constexpr std::uint32_t kColors[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};

// Slides of 1 s fade in, 1 s shown, 1 s fade out, each a gradient over its own colour.
std::vector<SlideSpec> GradientSlides() {
  std::vector<SlideSpec> slides;
  for (const std::uint32_t color : kColors) slides.push_back({1, 1, 1, color, true});
  return slides;
}

// The fixture's gradient at (x, y) over `color`.
gpu::Argb GradientAt(std::uint32_t color, std::uint32_t x, std::uint32_t y) {
  return (color & 0xFFFF0000u) | (y * 14 & 0xFFu) << 8 | (x * 8 & 0xFFu);
}

class PictureUploadShowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto specs = GradientSlides();
    project = ProjectArchive(*MakeShow(specs), specs);
    setup.project = [this]() -> Expected<std::span<const std::uint8_t>> {
      return std::span<const std::uint8_t>(project);
    };
    setup.modules = [] { return ModuleSource{}; };
    setup.picturePosition = [] { return kPositionFit; };
    setup.diagnostic = [](const std::string&) {};
    setup.pictures = &pictures;
    auto made = gpu::CreateHeadlessDevice(kWidth, kHeight);
    ASSERT_TRUE(made) << made.error();
    device = std::move(*made);
    player = std::make_unique<ScenePlayer>(setup);
    for (int step = 0; step < 2; ++step) Frame(0);
    ASSERT_NE(player->Show(), nullptr);
    show = player->Show();
  }

  void Frame(float time) {
    player->Select(device.get());
    ASSERT_EQ(player->Step(time), kSuccess);
  }
  DS_2D_Light& Scene(std::size_t slide) const { return *show->slides[slide]->scene; }

  // Frames a millisecond of show time apart from `time` on, until the slide's
  // upload has begun; the show time reached.
  float FramesUntilUploading(std::size_t slide, float time) {
    for (int frame = 0; frame < 2000 && !Scene(slide).UploadsPicture(); ++frame) {
      time += 0.001f;
      Frame(time);
      // The worker decodes meanwhile.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(Scene(slide).UploadsPicture());
    return time;
  }

  // Every texel of the slide's texture is its picture's.
  void ExpectWholePicture(std::size_t slide) const {
    const std::shared_ptr<gpu::Texture>& texture = Scene(slide).BackgroundQuad().picture.texture;
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->LevelDesc(0).width, static_cast<int>(kPictureWidth));
    ASSERT_EQ(texture->LevelDesc(0).height, static_cast<int>(kPictureHeight));
    const std::vector<gpu::Argb> texels = texture->GetSurfaceLevel(0)->ReadArgb();
    int wrong = 0;
    for (std::uint32_t y = 0; y < kPictureHeight; ++y) {
      for (std::uint32_t x = 0; x < kPictureWidth; ++x) {
        if (texels[y * kPictureWidth + x] != GradientAt(kColors[slide], x, y)) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << "texels of slide " << slide << " that are not its picture's";
  }
  // The screen's pixel at (x, y): this slide's colour in red and alpha, and a gradient.
  gpu::Argb Pixel(int x, int y) const {
    return device->GetBackBuffer()->ReadArgb()[static_cast<std::size_t>(y * kWidth + x)];
  }

  PicturePreparer pictures;
  Bytes project;
  PlayerSetup setup;
  std::unique_ptr<gpu::Device> device;
  std::unique_ptr<ScenePlayer> player;
  DS_SlideShow_Light* show = nullptr;
};

TEST_F(PictureUploadShowTest, ASlideThatStartsBeforeItsUploadIsDoneShowsTheWholePicture) {
  show->pictureBytesPerFrame = 1;  // a row a frame: 18 frames for a picture
  const float time = FramesUntilUploading(1, 0);
  ASSERT_LT(time, 2.0f);
  Frame(time + 0.001f);
  EXPECT_TRUE(Scene(1).UploadsPicture()) << "still rows to send";
  EXPECT_EQ(Scene(1).BackgroundQuad().picture.texture, nullptr) << "no half-sent picture is the slide's";

  Frame(3.01f);  // slide 1 becomes current: the first slide shows without its fade-in
  ASSERT_EQ(show->CurrentSlideIndex(), 1u);
  EXPECT_FALSE(Scene(1).UploadsPicture());
  ExpectWholePicture(1);
  // The bottom rows arrive last: on the screen they carry the picture's bottom.
  Frame(4.5f);
  ASSERT_EQ(show->FadeFactor(), 0.0f);
  EXPECT_EQ(Pixel(kWidth / 2, kHeight - 2) & 0xFFFF0000u, kColors[1] & 0xFFFF0000u);
  EXPECT_GT((Pixel(kWidth / 2, kHeight - 2) >> 8) & 0xFF, 0xC0u) << "the gradient's last rows";
}

TEST_F(PictureUploadShowTest, ASlideLetGoHalfWayThroughItsUploadComesBackWhole) {
  show->pictureBytesPerFrame = 1;
  const float time = FramesUntilUploading(1, 0);
  const std::shared_ptr<gpu::Texture> halfSent = Scene(1).DropPicture();
  EXPECT_NE(halfSent, nullptr) << "the texture it was writing, for another picture of its shape";
  EXPECT_FALSE(Scene(1).HoldsPicture());
  EXPECT_FALSE(Scene(1).UploadsPicture());
  // The first slide shows without its fade-in: slide 1 becomes current 2 s in.
  for (float later = time + 0.1f; later < 1.95f; later += 0.1f) {
    Frame(later);
    EXPECT_FALSE(Scene(1).HoldsPicture()) << "nothing asks for it again before it becomes current";
  }
  Frame(2.05f);
  ASSERT_EQ(show->CurrentSlideIndex(), 1u);
  ExpectWholePicture(1);
}

TEST_F(PictureUploadShowTest, TheNextPhotoIsWrittenIntoTheTextureOfOneLetGo) {
  Frame(0);
  const std::shared_ptr<gpu::Texture> first = Scene(0).BackgroundQuad().picture.texture;
  ASSERT_NE(first, nullptr);
  // Slide 1 becomes current 2 s in (the first slide shows without its fade-in)
  // and slide 0 lets its picture go; slide 2's is sent while slide 1 shows.
  for (float time = 0.1f; time < 4.5f; time += 0.1f) Frame(time);
  ASSERT_EQ(show->CurrentSlideIndex(), 1u);
  EXPECT_FALSE(Scene(0).HoldsPicture());
  EXPECT_EQ(Scene(2).BackgroundQuad().picture.texture, first) << "written over, not made anew";
  ExpectWholePicture(2);
  ExpectWholePicture(1);
}

}  // namespace
}  // namespace tl::test
