// The scene's stored form (versions 0 to 3, through the scene registry) and
// the parts of the scene that need no device: the picture position and the
// layout it publishes.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "archive/factory.h"
#include "archive/iof_reader.h"
#include "archive/iof_writer.h"
#include "archive/item.h"
#include "drawing/picture_metrics.h"
#include "drawing/screen_view.h"
#include "scenes/ds_2d_light.h"
#include "scenes/scene_kinds.h"

namespace tl {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Written after every scene, to show that the scene read exactly its own bytes.
constexpr std::uint32_t kSentinel = 0x5CE7E0FFu;

struct CameraFields {
  std::int32_t motion;
  std::uint32_t zoom, speed;
};

struct SceneForm {
  const char* name;
  std::uint32_t version;
  std::optional<FileLinkKey> link;
  std::optional<CameraFields> camera;
};

std::ostream& operator<<(std::ostream& out, const SceneForm& form) { return out << form.name; }

Bytes SceneBytes(const SceneForm& form, bool sentinel = true) {
  MemorySink sink;
  DS_IOF_W out(sink);
  WriteItemHeader(out, u"DS_2D_Light", form.version);
  if (form.link) {
    out.WriteString(form.link->path);
    out.WriteInt64(form.link->stamp);
  }
  if (form.camera) {
    WriteItemHeader(out, u"DSM_Camera", 1);
    out.WriteInt(form.camera->motion);
    out.WriteUInt(form.camera->zoom);
    out.WriteUInt(form.camera->speed);
  }
  if (sentinel) out.WriteULong(kSentinel);
  return sink.Take();
}

const FileLinkKey kDefaultLink{u"shelfpack.dll", 5};
const FileLinkKey kDiskLink{u"C:\\Pictures\\Harbour at dusk.jpg", 133'283'712'000'000'000};

const SceneForm kForms[] = {
    {"Version0", 0, std::nullopt, std::nullopt},
    {"Version1", 1, std::nullopt, std::nullopt},
    {"Version2", 2, kDiskLink, std::nullopt},
    {"Version3", 3, kDiskLink, CameraFields{1, 150, 25}},
    // An empty stored path leaves the path as it was: the default module's.
    {"Version3EmptyPath", 3, FileLinkKey{u"", 107}, CameraFields{0, 120, 50}},
};

// The link a scene holds after reading `form`.
FileLinkKey ExpectedLink(const SceneForm& form) {
  FileLinkKey link = form.link.value_or(kDefaultLink);
  if (link.path.empty()) link.path = kDefaultLink.path;
  return link;
}

class SceneReadTest : public ::testing::TestWithParam<SceneForm> {};

TEST_P(SceneReadTest, ReadsTheFieldsOfItsVersionThroughTheRegistry) {
  RegisterSceneKinds();
  const SceneForm& form = GetParam();
  const Bytes bytes = SceneBytes(form);
  ResourceBuffer buffer(bytes);
  DS_IOF_ResourceReader reader(buffer);
  const std::unique_ptr<DS_2D_Light> scene = ReadScene(reader);
  ASSERT_NE(scene, nullptr) << "DS_2D_Light is registered";
  EXPECT_FALSE(reader.Fault().has_value());
  std::uint32_t next = 0;
  reader.ReadULong(next);
  EXPECT_EQ(next, kSentinel);

  EXPECT_EQ(scene->PictureLink().Value(), ExpectedLink(form));
  const CameraFields camera = form.camera.value_or(CameraFields{0, 120, 50});
  EXPECT_EQ(scene->Camera().motion.Value(), camera.motion);
  EXPECT_EQ(scene->Camera().zoom.Value(), camera.zoom);
  EXPECT_FLOAT_EQ(scene->Camera().zoom.Derived(), static_cast<float>(camera.zoom) * 0.01f);
  EXPECT_EQ(scene->Camera().speed.Value(), camera.speed);
  EXPECT_FLOAT_EQ(scene->Camera().speed.Derived(), static_cast<float>(camera.speed) * 0.02f);
  EXPECT_FALSE(scene->IsCameraArmed());
  EXPECT_EQ(scene->PictureWidth(), 0u) << "reading loads no picture";
}

TEST_P(SceneReadTest, WriteGivesTheVersionThreeFormOfWhatWasRead) {
  RegisterSceneKinds();
  const SceneForm& form = GetParam();
  const Bytes bytes = SceneBytes(form);
  ResourceBuffer buffer(bytes);
  DS_IOF_ResourceReader reader(buffer);
  const std::unique_ptr<DS_2D_Light> scene = ReadScene(reader);
  ASSERT_NE(scene, nullptr);

  MemorySink sink;
  DS_IOF_W out(sink);
  scene->Write(out);
  const SceneForm written{"", 3, ExpectedLink(form), form.camera.value_or(CameraFields{0, 120, 50})};
  EXPECT_EQ(sink.Bytes(), SceneBytes(written, false));
}

INSTANTIATE_TEST_SUITE_P(Forms, SceneReadTest, ::testing::ValuesIn(kForms),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(SceneReadTruncatedTest, ACutCameraKeepsItsDefaultsAndTheFaultIsKept) {
  RegisterSceneKinds();
  Bytes bytes = SceneBytes({"", 3, kDiskLink, CameraFields{1, 300, 10}}, false);
  bytes.resize(bytes.size() - 5);
  ResourceBuffer buffer(bytes);
  DS_IOF_ResourceReader reader(buffer);
  const std::unique_ptr<DS_2D_Light> scene = ReadScene(reader);
  ASSERT_NE(scene, nullptr);
  EXPECT_TRUE(reader.Fault().has_value());
  EXPECT_EQ(scene->PictureLink().Value(), kDiskLink);
  EXPECT_EQ(scene->Camera().motion.Value(), 1);
  EXPECT_EQ(scene->Camera().zoom.Value(), 120u);
  EXPECT_EQ(scene->Camera().speed.Value(), 50u);
}

// A special scene with a layout of its own.
class OwnLayoutScene final : public DS_2D_Light {
 public:
  void Resize(ScreenContext& screen, std::uint32_t width, std::uint32_t height) override {
    ++ownResizes;
    DS_2D_Light::Resize(screen, width, height);
  }
  int ownResizes = 0;
};

// A screen without a device.
class SceneLayoutTest : public ::testing::Test {
 protected:
  ScreenContext screen;
};

TEST_F(SceneLayoutTest, APictureThatCannotBeLoadedIsBlackAtTheDefaultSizeWithoutADevice) {
  DS_2D_Light scene;
  ::testing::internal::CaptureStderr();
  scene.CreateDeviceResources(screen);
  const std::string diagnostic = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(diagnostic.find("shelfpack.dll"), std::string::npos) << diagnostic;
  EXPECT_EQ(scene.PictureWidth(), 1280u);
  EXPECT_EQ(scene.PictureHeight(), 720u);
  EXPECT_FLOAT_EQ(scene.BackgroundQuad().picture.aspect, 720.0f / 1280.0f);
}

TEST_F(SceneLayoutTest, SetPicturePositionRunsThisScenesResizeNotTheOverride) {
  OwnLayoutScene scene;
  ::testing::internal::CaptureStderr();
  scene.CreateDeviceResources(screen);  // 1280 × 720 black without a device
  ::testing::internal::GetCapturedStderr();
  scene.Resize(screen, 1280, 1024);
  ASSERT_EQ(scene.ownResizes, 1);

  scene.SetPicturePosition(screen, kPositionFill);
  EXPECT_EQ(scene.ownResizes, 1);
  EXPECT_EQ(scene.PicturePosition(), kPositionFill);
  EXPECT_EQ(screen.view.position, kPositionFill);
  EXPECT_EQ(scene.TargetWidth(), 1280u);
  EXPECT_EQ(screen.metrics.pictureWidth, 1280u);
  EXPECT_EQ(screen.metrics.pictureHeight, 720u);
  // The contained quad of a 16:9 picture in 1280 × 1024: 1280 × 720 at y 152.
  const auto& quad = screen.metrics.fittedQuad;
  EXPECT_FLOAT_EQ(quad[0].x, 0);
  EXPECT_FLOAT_EQ(quad[0].y, 872);
  EXPECT_FLOAT_EQ(quad[1].y, 152);
  EXPECT_FLOAT_EQ(quad[3].x, 1280);
  EXPECT_FLOAT_EQ(quad[3].v, 0);
  EXPECT_FLOAT_EQ(quad[2].u, 1);
}

TEST_F(SceneLayoutTest, PushesNestAndEachPopReturnsToTheLayoutBeforeItsPush) {
  DS_2D_Light scene;
  ::testing::internal::CaptureStderr();
  scene.CreateDeviceResources(screen);
  ::testing::internal::GetCapturedStderr();
  scene.Resize(screen, 1280, 1024);
  TargetPair glow, inner;
  glow.CreatePair(nullptr, 512, 512);  // no device: only the size is kept
  inner.CreatePair(nullptr, 128, 128);

  scene.PushTarget(screen, glow, kPositionOffscreen);
  EXPECT_EQ(scene.TargetWidth(), 512u);
  EXPECT_EQ(screen.view.position, kPositionOffscreen);
  scene.PushTarget(screen, inner, kPositionStretch);
  EXPECT_EQ(scene.TargetWidth(), 128u);
  EXPECT_EQ(screen.view.position, kPositionStretch);

  scene.PopTarget(screen);
  EXPECT_EQ(scene.TargetWidth(), 512u);
  EXPECT_EQ(screen.view.position, kPositionOffscreen);
  scene.PopTarget(screen);
  EXPECT_EQ(scene.TargetWidth(), 1280u);
  EXPECT_EQ(scene.TargetHeight(), 1024u);
  EXPECT_EQ(screen.view.position, kPositionFit);

  const ScreenView before = screen.view;
  scene.PopTarget(screen);  // nothing pushed: nothing changes
  EXPECT_EQ(scene.TargetWidth(), 1280u);
  EXPECT_EQ(screen.view.imageMatrix, before.imageMatrix);
  EXPECT_EQ(screen.view.position, before.position);
}

}  // namespace
}  // namespace tl
