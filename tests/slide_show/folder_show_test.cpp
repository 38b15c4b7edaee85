// Shows of a folder's photos: which files are taken and in what order, the
// slides made for them, and the scene player playing them from the disk,
// upright and whole, past a broken file.

#include "show/folder_show.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "document/picture_preparer.h"
#include "host/scene_player.h"
#include "platform/gpu/headless.h"
#include "platform/gpu/picture_texture.h"
#include "scenes/ds_2d_light.h"
#include "show/slide_container.h"
#include "show/slide_show.h"
#include "tests/slide_show/photo_folder_fixture.h"
#include "tools/pack/commands.h"

namespace tl::test {
namespace {

namespace fs = std::filesystem;

// Within JPEG's blur of the colour asked for.
bool Near(std::uint32_t a, std::uint32_t b) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > 24) return false;
  }
  return true;
}

std::vector<std::string> Names(const FolderListing& listing, const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::path& picture : listing.pictures) names.push_back(picture.lexically_relative(folder).string());
  return names;
}

TEST(FolderPictures, TakesPicturesByNameAndSkipsWhatIsNoPictureWithOneLineEach) {
  const PhotoFolder photos("folder-list");
  ASSERT_EQ(::mkfifo((photos.Path() / "pipe.jpg").c_str(), 0600), 0);  // must not hold the start
  struct Case {
    const char* what;
    bool subfolders;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"the folder alone", false, {"a-landscape.jpg", "B-on-its-side.JPG"}},
      {"with its sub-folders", true, {"a-landscape.jpg", "B-on-its-side.JPG", "more/d-inside.png"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    FolderShowSettings settings;
    settings.folder = photos.Path();
    settings.includeSubfolders = c.subfolders;
    const FolderListing found = FindFolderPictures(settings, 0, [&](const std::string& line) { lines.push_back(line); });
    EXPECT_TRUE(found.folderFound) << c.what;
    EXPECT_EQ(Names(found, photos.Path()), c.expected) << c.what;
    // The broken JPEG and the FIFO; the text file is no picture by its name and passes unsaid.
    ASSERT_EQ(lines.size(), 2u) << c.what;
    const auto mentions = [&](const char* name) {
      return std::count_if(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(name) != std::string::npos; });
    };
    EXPECT_EQ(mentions("c-broken.jpg"), 1) << c.what;
    EXPECT_EQ(mentions("pipe.jpg"), 1) << c.what;
    EXPECT_EQ(mentions("notes.txt"), 0) << c.what;
  }
}

TEST(FolderPictures, ShuffledIsAPermutationThatTheSeedRepeats) {
  const PhotoFolder photos("folder-shuffle");
  FolderShowSettings settings;
  settings.folder = photos.Path();
  settings.includeSubfolders = true;
  const auto quiet = [](const std::string&) {};
  const FolderListing byName = FindFolderPictures(settings, 0, quiet);
  settings.order = PictureOrder::Shuffled;
  std::vector<std::vector<fs::path>> orders;
  for (std::uint32_t seed = 1; seed <= 8; ++seed) {
    const FolderListing shuffled = FindFolderPictures(settings, seed, quiet);
    EXPECT_EQ(FindFolderPictures(settings, seed, quiet).pictures, shuffled.pictures) << "seed " << seed;
    EXPECT_TRUE(std::is_permutation(shuffled.pictures.begin(), shuffled.pictures.end(), byName.pictures.begin(),
                                    byName.pictures.end()));
    orders.push_back(shuffled.pictures);
  }
  std::sort(orders.begin(), orders.end());
  EXPECT_GT(std::unique(orders.begin(), orders.end()) - orders.begin(), 1) << "eight seeds, one order";
}

TEST(FolderPictures, AFolderThatIsNotThereOrNotAFolderIsNotFound) {
  const PhotoFolder photos("folder-missing");
  for (const fs::path& folder : {photos.Path() / "gone", photos.Path() / "notes.txt", fs::path()}) {
    FolderShowSettings settings;
    settings.folder = folder;
    const FolderListing found = FindFolderPictures(settings, 0, [](const std::string&) {});
    EXPECT_FALSE(found.folderFound) << folder;
    EXPECT_TRUE(found.pictures.empty()) << folder;
  }
}

TEST(FolderSlides, EachPictureGetsASlideWithTheTimesAndCameraAskedFor) {
  struct Case {
    std::uint32_t seconds, fade;
    bool motion;
    std::uint32_t expectedShow;
    std::int32_t expectedMotion;
    float expectedZoom;
  };
  const Case cases[] = {
      {10, 1, true, 8, 1, 1.1f},
      {10, 0, false, 10, 0, 1.0f},
      {3, 2, true, 0, 1, 1.1f},  // fades longer than the picture's time lengthen it
      {0, 1, false, 0, 0, 1.0f},  // a picture shows at least a second
  };
  const std::vector<FileLinkKey> links{{u"/photos/one.jpg", 1}, {u"/photos/two.png", 2}};
  for (const Case& c : cases) {
    FolderShowSettings settings;
    settings.secondsPerPicture = c.seconds;
    settings.fadeSeconds = c.fade;
    settings.cameraMotion = c.motion;
    const auto show = FolderSlides(links, settings);
    ASSERT_EQ(show->slides.size(), links.size());
    for (std::size_t i = 0; i < links.size(); ++i) {
      const DS_SlideContainer& slide = *show->slides[i];
      EXPECT_EQ(slide.fadeInSeconds.Value(), c.fade);
      EXPECT_EQ(slide.fadeOutSeconds.Value(), c.fade);
      EXPECT_EQ(slide.showSeconds.Value(), c.expectedShow) << c.seconds << " s, fades " << c.fade;
      ASSERT_NE(slide.scene, nullptr);
      EXPECT_EQ(slide.scene->PictureLink().Value(), links[i]);
      EXPECT_EQ(slide.scene->Camera().motion.Value(), c.expectedMotion);
      EXPECT_FLOAT_EQ(slide.scene->Camera().zoom.Derived(), c.expectedZoom);
      EXPECT_TRUE(slide.visualLayers.empty());
    }
  }
}

// The saver's scene player in folder mode on a headless device.
class FolderPlayerTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 160;
  static constexpr int kHeight = 90;

  void SetUp() override {
    auto made = gpu::CreateHeadlessDevice(kWidth, kHeight);
    ASSERT_TRUE(made) << made.error();
    device = std::move(*made);
    setup.modules = [] { return ModuleSource{}; };
    setup.picturePosition = [] { return 1; };  // Fit, the folder show's own default
    setup.diagnostic = [this](const std::string& line) { diagnostics.push_back(line); };
    setup.project = []() -> Expected<std::span<const std::uint8_t>> { return Error{"no project in this test"}; };
  }

  HResult Step(ScenePlayer& player, float time) {
    player.Select(device.get());
    return player.Step(time);
  }

  std::uint32_t PixelAt(int x, int y) const {
    return device->GetBackBuffer()->ReadArgb()[static_cast<std::size_t>(y * kWidth + x)];
  }

  // Fit: the 2:1 photo spans the whole width, 80 rows high, with 5-row bars.
  void ExpectUprightAndWhole(const std::string& what) const {
    struct Spot {
      int x, y;
      std::uint32_t color;
    };
    const Spot spots[] = {
        {4, 8, 0xFFFF0000},   {70, 40, 0xFFFF0000},   // red: top left, to the photo's left edge
        {90, 8, 0xFF00FF00},  {155, 40, 0xFF00FF00},  // green: top right, to its right edge
        {4, 52, 0xFF0000FF},  {155, 82, 0xFF0000FF},  // blue: the bottom half, to its bottom row
        {80, 1, 0xFF000000},  {80, 88, 0xFF000000},   // the bars above and below
    };
    for (const Spot& spot : spots) {
      EXPECT_TRUE(Near(PixelAt(spot.x, spot.y), spot.color))
          << what << ": at (" << spot.x << ", " << spot.y << ") " << std::hex << PixelAt(spot.x, spot.y)
          << " instead of " << spot.color;
    }
  }

  // The folder's photos, five seconds each, without fades or camera motion.
  void PlayStill(const PhotoFolder& photos) {
    FolderShowSettings folder;
    folder.folder = photos.Path();
    folder.secondsPerPicture = 5;
    folder.fadeSeconds = 0;
    folder.cameraMotion = false;
    setup.folder = folder;
  }

  // The loading image, then the load of the folder's two photos.
  void Load(ScenePlayer& player) {
    ASSERT_EQ(Step(player, 0), kSuccess);
    ASSERT_EQ(Step(player, 0.1f), kSuccess);
    ASSERT_TRUE(player.Loaded());
    ASSERT_EQ(player.Show()->slides.size(), 2u);
  }

  std::unique_ptr<gpu::Device> device;
  PlayerSetup setup;
  std::vector<std::string> diagnostics;
};

TEST_F(FolderPlayerTest, PlaysEveryPhotoUprightAndWholeSkippingTheBrokenFileWithOneLine) {
  const PhotoFolder photos("folder-player");
  PlayStill(photos);
  ScenePlayer player(setup);
  ASSERT_NO_FATAL_FAILURE(Load(player));
  ASSERT_EQ(Step(player, 0.2f), kSuccess);
  ASSERT_TRUE(gpu::SaveSurfacePng(*device->GetBackBuffer(), "folder_show_landscape.png"));
  ExpectUprightAndWhole("the landscape photo");

  ASSERT_EQ(Step(player, 6), kSuccess);
  EXPECT_EQ(player.Show()->CurrentSlideIndex(), 1u);
  ASSERT_TRUE(gpu::SaveSurfacePng(*device->GetBackBuffer(), "folder_show_turned.png"));
  ExpectUprightAndWhole("the photo taken on its side");
  // Its picture reads as the upright size, which the fit goes by.
  const TextureSet& turned = player.ResourceManager()->GetTextureSet(player.Show()->slides[1]->scene->PictureLink().Value());
  EXPECT_EQ(turned.width, static_cast<int>(kPhotoWidth));
  EXPECT_EQ(turned.height, static_cast<int>(kPhotoHeight));

  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_NE(diagnostics[0].find("c-broken.jpg"), std::string::npos) << diagnostics[0];
}

// On a screen smaller than the photos, each photo is decoded on the worker at
// the size the screen shows it and turned upright there; the layout keeps the
// photo's own upright size.
TEST_F(FolderPlayerTest, PhotosLargerThanTheScreenAreDecodedSmallerOnTheWorkerAndUpright) {
  constexpr std::uint32_t kSmallWidth = kPhotoWidth / 2;
  constexpr std::uint32_t kSmallHeight = kPhotoHeight / 2;
  auto made = gpu::CreateHeadlessDevice(kSmallWidth, kSmallHeight);
  ASSERT_TRUE(made) << made.error();
  device = std::move(*made);
  PicturePreparer pictures;
  setup.pictures = &pictures;
  const PhotoFolder photos("folder-reduced");
  PlayStill(photos);
  ScenePlayer player(setup);
  ASSERT_NO_FATAL_FAILURE(Load(player));

  struct Spot {
    std::uint32_t x, y;
  };
  // Inside the red, green and blue blocks, away from their edges.
  const Spot spots[] = {{4, 3}, {kSmallWidth - 5, 3}, {4, kSmallHeight - 4}, {kSmallWidth / 2, kSmallHeight - 3}};
  const struct {
    const char* what;
    float time;
    const char* png;
  } slides[] = {{"the landscape photo", 0.2f, "folder_reduced_landscape.png"},
                {"the photo taken on its side", 6, "folder_reduced_turned.png"}};
  for (std::size_t index = 0; index < std::size(slides); ++index) {
    const auto& slide = slides[index];
    ASSERT_EQ(Step(player, slide.time), kSuccess);
    ASSERT_EQ(player.Show()->CurrentSlideIndex(), index) << slide.what;
    DS_2D_Light& scene = *player.Show()->slides[index]->scene;
    ASSERT_TRUE(scene.PreparesPictureApart()) << slide.what;
    EXPECT_EQ(scene.PictureWidth(), kPhotoWidth) << slide.what << ": laid out at the photo's own upright size";
    EXPECT_EQ(scene.PictureHeight(), kPhotoHeight) << slide.what;
    EXPECT_EQ(player.Screen().metrics.pictureWidth, kPhotoWidth) << slide.what;
    EXPECT_EQ(player.Screen().metrics.pictureHeight, kPhotoHeight) << slide.what;
    const std::shared_ptr<gpu::Texture>& texture = scene.BackgroundQuad().picture.texture;
    ASSERT_NE(texture, nullptr) << slide.what;
    const gpu::SurfaceDesc decoded = texture->LevelDesc(0);
    EXPECT_EQ(decoded.width, static_cast<int>(kSmallWidth)) << slide.what << ": decoded at the screen's size";
    EXPECT_EQ(decoded.height, static_cast<int>(kSmallHeight)) << slide.what;
    // The texture's own texels and the screen's pixels: upright.
    const std::vector<std::uint32_t> texels = texture->GetSurfaceLevel(0)->ReadArgb();
    const std::vector<std::uint32_t> screen = device->GetBackBuffer()->ReadArgb();
    ASSERT_EQ(texels.size(), std::size_t{kSmallWidth} * kSmallHeight) << slide.what;
    ASSERT_EQ(screen.size(), texels.size()) << slide.what;
    ASSERT_TRUE(gpu::SaveSurfacePng(*device->GetBackBuffer(), slide.png));
    for (const Spot& spot : spots) {
      // Where the full-size photo has the same colour.
      const std::uint32_t expected = PhotoColorAt(spot.x * 2, spot.y * 2);
      const std::size_t at = std::size_t{spot.y} * kSmallWidth + spot.x;
      EXPECT_TRUE(Near(texels[at], expected)) << slide.what << ": texel (" << spot.x << ", " << spot.y << ") "
                                              << std::hex << texels[at] << " instead of " << expected;
      EXPECT_TRUE(Near(screen[at], expected)) << slide.what << ": pixel (" << spot.x << ", " << spot.y << ") "
                                              << std::hex << screen[at] << " instead of " << expected;
    }
  }
  EXPECT_GE(pictures.DecodesQueued(), 2u);
  EXPECT_FALSE(player.ResourceManager()->TextureSets().contains(player.Show()->slides[0]->scene->PictureLink().Value()))
      << "the store decoded no photo";
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_NE(diagnostics[0].find("c-broken.jpg"), std::string::npos) << diagnostics[0];
}

// The first frame of a show of the folder (its defaults: fades, a drifting
// camera, each slide starting from the centre) against the first frame of the
// project the packer makes of the same folder; reversed, the turned photo
// comes first.
TEST_F(FolderPlayerTest, ThePackersProjectOfAFolderPlaysAsTheFolderDoes) {
  const PhotoFolder photos("folder-packed");
  const fs::path archivePath = photos.Path() / "more" / "show.dds";
  std::ostringstream said;
  ASSERT_EQ(pack::RunFolder(photos.Path(), archivePath, said), 0) << said.str();
  std::ifstream in(archivePath, std::ios::binary);
  const std::vector<std::uint8_t> archive((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  for (const bool reversed : {false, true}) {
    const auto firstFrame = [&](bool fromFolder) {
      PlayerSetup played = setup;
      if (fromFolder) {
        FolderShowSettings folder;
        folder.folder = photos.Path();
        played.folder = folder;
      } else {
        played.project = [&]() -> Expected<std::span<const std::uint8_t>> { return std::span(archive); };
      }
      ScenePlayer player(played);
      player.SetReverseOrder(reversed);
      EXPECT_EQ(Step(player, 0), kSuccess);
      EXPECT_EQ(Step(player, 0.1f), kSuccess);
      EXPECT_EQ(Step(player, 0.2f), kSuccess);
      const std::string name = std::string(fromFolder ? "folder" : "packed") + (reversed ? "_turned" : "_landscape");
      EXPECT_TRUE(gpu::SaveSurfacePng(*device->GetBackBuffer(), "default_" + name + ".png"));
      return device->GetBackBuffer()->ReadArgb();
    };
    const std::vector<std::uint32_t> folder = firstFrame(true);
    const std::vector<std::uint32_t> packed = firstFrame(false);
    ASSERT_EQ(folder.size(), packed.size());
    int differing = 0;
    for (std::size_t i = 0; i < folder.size(); ++i) {
      for (int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>(folder[i] >> shift & 0xFF) - static_cast<int>(packed[i] >> shift & 0xFF)) > 8) {
          ++differing;
          break;
        }
      }
    }
    EXPECT_EQ(differing, 0) << (reversed ? "the turned photo" : "the landscape photo");
    // Zoomed a little for the drift: the colours are where the upright photo has them.
    const std::uint32_t topLeft = folder[static_cast<std::size_t>(20 * kWidth + 30)];
    EXPECT_GT(topLeft >> 16 & 0xFF, 200u) << std::hex << topLeft;
    EXPECT_LT(topLeft >> 8 & 0xFF, 60u) << std::hex << topLeft;
  }
  // The broken file was left out, with one line.
  EXPECT_NE(said.str().find("c-broken.jpg"), std::string::npos) << said.str();
}

TEST_F(FolderPlayerTest, AFolderMissingOrWithoutPicturesFailsWithItsOwnCode) {
  const PhotoFolder photos("folder-player-none");
  fs::create_directories(photos.Path() / "empty");
  struct Case {
    fs::path folder;
    HResult code;
  };
  const Case cases[] = {
      {photos.Path() / "gone", ErrPictureFolderMissing},
      {photos.Path() / "empty", ErrNoPicturesInFolder},
  };
  for (const Case& c : cases) {
    diagnostics.clear();
    FolderShowSettings folder;
    folder.folder = c.folder;
    setup.folder = folder;
    ScenePlayer player(setup);
    ASSERT_EQ(Step(player, 0), kSuccess);
    EXPECT_EQ(Step(player, 0.1f), c.code) << c.folder;
    EXPECT_EQ(player.Show(), nullptr);
    EXPECT_EQ(diagnostics.size(), 1u) << c.folder;
    // Later frames try nothing again.
    EXPECT_EQ(Step(player, 1), kSuccess);
  }
}

}  // namespace
}  // namespace tl::test
