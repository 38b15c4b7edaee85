// Photos prepared apart from the frame loop: only the current and the next
// slide hold their pictures, a broken picture shows black without stopping
// the show, two screens share one decode of each picture, and whatever size a
// picture is decoded at, what is placed on it lands on the same pixels.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "archive/iof_writer.h"
#include "document/picture_preparer.h"
#include "host/scene_player.h"
#include "layers/particles/stat_obj_constructor.h"
#include "platform/gpu/headless.h"
#include "scenes/ds_2d_light.h"
#include "show/slide_container.h"
#include "show/slide_show.h"
#include "tests/scenes/scene_test_support.h"
#include "tests/slide_show/slide_show_fixture.h"

namespace tl::test {
namespace {

constexpr int kWidth = 100;
constexpr int kHeight = 50;
// Four times the screen: fitted, it is decoded at a quarter of its size.
constexpr std::uint32_t kPictureWidth = 400;
constexpr std::uint32_t kPictureHeight = 200;
constexpr Argb kColors[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF};
const FileLinkKey kSpriteLink{u"sprite.png", 100};

FileLinkKey SlideLink(std::size_t index) {
  return FileLinkKey{u"slide" + FromUtf8(std::to_string(index)) + u".png", static_cast<std::int64_t>(index)};
}

Bytes OneColour(Argb color) {
  return PngOf(kPictureWidth, kPictureHeight, [color](std::uint32_t, std::uint32_t) { return color; });
}

// Slides of 1 s fade in, 1 s shown, 1 s fade out, picture N linked as "slideN.png".
std::unique_ptr<DS_SlideShow_Light> ThreeSecondSlides(std::size_t count) {
  return MakeShow(std::vector<SlideSpec>(count, SlideSpec{1, 1, 1}));
}

Bytes Archive(const DS_SlideShow_Light& show, const std::vector<StoredPicture>& pictures) {
  MemorySink sink;
  DS_IOF_W writer(sink);
  writer.WriteString(u"QLX v 4.0.0");
  show.Write(writer);
  Bytes archive = sink.Take();
  const Bytes store = StoreWithPictures(pictures);
  archive.insert(archive.end(), store.begin(), store.end());
  return archive;
}

class PhotoShowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setup.project = [this]() -> Expected<std::span<const std::uint8_t>> {
      return std::span<const std::uint8_t>(project);
    };
    setup.modules = [] { return ModuleSource{}; };
    setup.picturePosition = [] { return kPositionFit; };
    setup.diagnostic = [this](const std::string& line) { diagnostics.push_back(line); };
    setup.pictures = &pictures;
  }

  gpu::Device& NewScreen() {
    auto made = gpu::CreateHeadlessDevice(kWidth, kHeight);
    if (!made) throw std::runtime_error(made.error());
    devices.push_back(std::move(*made));
    return *devices.back();
  }
  // The loading image, then the load.
  static void Load(ScenePlayer& player, gpu::Device& device) {
    for (int step = 0; step < 2; ++step) {
      player.Select(&device);
      ASSERT_EQ(player.Step(0), kSuccess);
    }
  }
  static void Frame(ScenePlayer& player, gpu::Device& device, float time) {
    player.Select(&device);
    ASSERT_EQ(player.Step(time), kSuccess);
  }
  static Argb Centre(gpu::Device& device) {
    return device.GetBackBuffer()->ReadArgb()[static_cast<std::size_t>(kHeight / 2 * kWidth + kWidth / 2)];
  }

  PicturePreparer pictures;
  Bytes project;
  PlayerSetup setup;
  std::vector<std::string> diagnostics;
  // After the preparer: the players' devices go first.
  std::vector<std::unique_ptr<gpu::Device>> devices;
};

TEST_F(PhotoShowTest, OnlyTheCurrentAndTheNextSlideHoldTheirPictures) {
  constexpr std::size_t kSlides = 5;
  const auto show = ThreeSecondSlides(kSlides);
  std::vector<StoredPicture> stored;
  for (std::size_t i = 0; i < kSlides; ++i) stored.push_back({SlideLink(i), OneColour(kColors[i])});
  project = Archive(*show, stored);
  gpu::Device& device = NewScreen();
  ScenePlayer player(setup);
  Load(player, device);
  ASSERT_NE(player.Show(), nullptr);
  const DS_SlideShow_Light& played = *player.Show();
  for (const auto& slide : played.slides) {
    ASSERT_TRUE(slide->scene->PreparesPictureApart());
    EXPECT_FALSE(slide->scene->HoldsPicture()) << "preparing the slides reads no pixels";
  }

  // Twice round the show, in quarter seconds.
  std::set<std::size_t> shown;
  for (int quarter = 0; quarter <= 2 * 4 * 3 * static_cast<int>(kSlides); ++quarter) {
    const float time = 0.25f * static_cast<float>(quarter);
    Frame(player, device, time);
    const std::size_t current = played.CurrentSlideIndex();
    const std::size_t next = (current + 1) % kSlides;
    std::size_t holding = 0;
    for (std::size_t i = 0; i < kSlides; ++i) {
      if (!played.slides[i]->scene->HoldsPicture()) continue;
      ++holding;
      EXPECT_TRUE(i == current || i == next) << "slide " << i << " holds its picture at " << time << " s";
    }
    EXPECT_LE(holding, 2u) << time;
    EXPECT_LE(pictures.PicturesHeld(), 2u) << time;
    EXPECT_TRUE(played.slides[current]->scene->HoldsPicture()) << time;
    // Half way through the slide's showing, no fade: the picture itself.
    if (played.FadeFactor() == 0.0f) {
      EXPECT_EQ(Centre(device), kColors[current]) << time;
      shown.insert(current);
    }
  }
  EXPECT_EQ(shown.size(), kSlides);
  // Each slide's picture decoded once a round, and the third round's first asked for.
  EXPECT_EQ(pictures.DecodesQueued(), 2 * kSlides + 1);
  for (std::size_t i = 0; i < kSlides; ++i) {
    EXPECT_FALSE(player.ResourceManager()->TextureSets().contains(SlideLink(i))) << "the store decoded no photo";
  }
  EXPECT_TRUE(diagnostics.empty());
}

TEST_F(PhotoShowTest, ABrokenPictureShowsBlackAndTheShowGoesOn) {
  const auto show = ThreeSecondSlides(4);
  const Bytes good = OneColour(kColors[0]);
  // Its header reads (so the slide is laid out) but its pixels do not decode.
  const Bytes cutShort(good.begin(), good.begin() + 60);
  const Bytes noPicture(200, 0x5A);
  project = Archive(*show, {{SlideLink(0), good},
                            {SlideLink(1), cutShort},
                            {SlideLink(2), noPicture},
                            {SlideLink(3), OneColour(kColors[3])}});
  gpu::Device& device = NewScreen();
  ScenePlayer player(setup);
  Load(player, device);
  ASSERT_NE(player.Show(), nullptr);
  const DS_SlideShow_Light& played = *player.Show();
  EXPECT_TRUE(played.slides[1]->scene->PreparesPictureApart());
  EXPECT_FALSE(played.slides[2]->scene->PreparesPictureApart()) << "no size to lay it out with: the store's way";

  // What each slide shows while it is not fading, once round the show.
  std::map<std::size_t, std::set<Argb>> seen;
  for (int quarter = 0; quarter <= 4 * 3 * 4; ++quarter) {
    Frame(player, device, 0.25f * static_cast<float>(quarter));
    if (played.FadeFactor() == 0.0f) seen[played.CurrentSlideIndex()].insert(Centre(device));
  }
  const std::map<std::size_t, std::set<Argb>> expected{
      {0, {kColors[0]}}, {1, {0xFF000000}}, {2, {0xFF000000}}, {3, {kColors[3]}}};
  EXPECT_EQ(seen, expected);
}

TEST_F(PhotoShowTest, TwoScreensDecodeEachPictureOnce) {
  const auto show = ThreeSecondSlides(3);
  project = Archive(*show, {{SlideLink(0), OneColour(kColors[0])},
                            {SlideLink(1), OneColour(kColors[1])},
                            {SlideLink(2), OneColour(kColors[2])}});
  gpu::Device& first = NewScreen();
  gpu::Device& second = NewScreen();
  ScenePlayer one(setup);
  ScenePlayer two(setup);
  Load(one, first);
  Load(two, second);

  Frame(one, first, 0);
  Frame(two, second, 0);
  EXPECT_EQ(pictures.DecodesQueued(), 2u) << "the first and the next slide, once for both screens";
  EXPECT_EQ(Centre(first), kColors[0]);
  EXPECT_EQ(Centre(second), kColors[0]);

  for (float time = 0.25f; time <= 3.5f; time += 0.25f) {
    Frame(one, first, time);
    Frame(two, second, time);
  }
  EXPECT_EQ(pictures.DecodesQueued(), 3u);
  EXPECT_EQ(Centre(first), kColors[1]);
  EXPECT_EQ(Centre(second), kColors[1]);
}

// A white sprite at picture pixels (200, 100) on a grey picture.
std::unique_ptr<DS_SlideShow_Light> SpriteOverPicture() {
  auto show = ThreeSecondSlides(1);
  auto layer = std::make_unique<DS_StatObjConstructor>();
  layer->count.SetValue(1);
  layer->size.SetValue(101);
  layer->spriteImage.SetValue(kSpriteLink);
  layer->placeRect.extraX.SetValue(200);
  layer->placeRect.extraY.SetValue(100);
  show->slides[0]->visualLayers.push_back(std::move(layer));
  return show;
}

TEST_F(PhotoShowTest, WhatIsPlacedOnAPictureLandsOnTheSamePixelsHoweverLargeItWasDecoded) {
  project = Archive(*SpriteOverPicture(), {{SlideLink(0), OneColour(0xFF404040)},
                                           {kSpriteLink, PngOf(16, 8, [](std::uint32_t, std::uint32_t) {
                                              return 0xFFFFFFFFu;
                                            })}});
  const auto frameWith = [this](PicturePreparer* preparer, std::uint32_t& textureWidth) {
    PlayerSetup chosen = setup;
    chosen.pictures = preparer;
    gpu::Device& device = NewScreen();
    ScenePlayer player(chosen);
    Load(player, device);
    Frame(player, device, 0.5f);
    DS_2D_Light& scene = *player.Show()->slides[0]->scene;
    EXPECT_EQ(scene.PictureWidth(), kPictureWidth) << "layout in the picture's own pixels";
    textureWidth = static_cast<std::uint32_t>(scene.BackgroundQuad().drawTexture->LevelDesc(0).width);
    return device.GetBackBuffer()->ReadArgb();
  };
  std::uint32_t smallWidth = 0;
  std::uint32_t fullWidth = 0;
  const std::vector<Argb> small = frameWith(&pictures, smallWidth);
  const std::vector<Argb> full = frameWith(nullptr, fullWidth);
  EXPECT_EQ(smallWidth, kPictureWidth / 4) << "fitted on the screen: a quarter of its size";
  EXPECT_EQ(fullWidth, kPictureWidth);
  EXPECT_EQ(small, full);
  // The sprite is there: white at the picture's centre, the picture's grey at its corner.
  EXPECT_EQ(small[static_cast<std::size_t>(kHeight / 2 * kWidth + kWidth / 2)], 0xFFFFFFFFu);
  EXPECT_EQ(small[static_cast<std::size_t>(2 * kWidth + 2)], 0xFF404040u);
}

}  // namespace
}  // namespace tl::test
