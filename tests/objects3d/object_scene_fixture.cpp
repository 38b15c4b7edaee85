/*
 * A GoogleTest fixture that draws 3D layers on a headless OpenGL device and reads the result back.
 * SetUp creates the device, skipping the test if none is available, and records every misuse the
 * device reports. MakeScene writes an in-memory resource archive holding a plain picture and any
 * extra ones, reads it back into a store, and builds a 2D scene showing that picture stretched
 * over the frame. Place creates a layer's object and keeps it for drawing, DrawFrame advances the
 * scene and then each object to the same time before rendering them, and TearDown saves the
 * picture on failure before releasing objects, scene and store in that order.
 */
#include "tests/objects3d/object_scene_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "archive/iof_reader.h"
#include "archive/iof_writer.h"
#include "archive/item.h"
#include "archive/resource_buffer.h"
#include "drawing/screen_view.h"
#include "platform/gpu/headless.h"

namespace tl::test {

const FileLinkKey ObjectSceneTest::kPictureLink{u"scene.png", 1};

Bytes PlainPng(std::uint32_t width, std::uint32_t height, Argb color) {
  return PngOf(width, height, [color](std::uint32_t, std::uint32_t) { return color; });
}

// Returns the largest difference over the four 8-bit channels, from 0 to 255. For example, colours
// differing only in green, 0x20 against 0x25, give 5.
int ColorDistance(Argb a, Argb b) {
  int largest = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    largest =
        std::max(largest, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  }
  return largest;
}

void ObjectSceneTest::SetUp() {
  auto made = gpu::CreateHeadlessDevice(kWidth, kHeight);
  // Skipping here also skips the test body. `device` stays null, which makes TearDown skip saving.
  if (!made) GTEST_SKIP() << "no headless OpenGL device: " << made.error();
  device = std::move(*made);
  // Messages are only collected here; DrawFrame fails the test when any are present.
  device->SetMisuseHandler([this](std::string_view message) { misuses.emplace_back(message); });
  screen.device = device.get();
  adaptor = std::make_unique<GpuDocResDevice>(*device);
}

void ObjectSceneTest::TearDown() {
  if (device && HasFailure()) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterised test names contain '/', which would otherwise act as a folder separator in the
    // file name.
    std::replace(name.begin(), name.end(), '/', '_');
    Save(name);
  }
  // Objects go first, then the scene. The screen's store pointer is cleared before the store it
  // points to is released.
  objects.clear();
  scene.reset();
  screen.store = nullptr;
  store.reset();
}

void ObjectSceneTest::Save(const std::string& name) const {
  if (gpu::test::WritePng(gpu::test::ReadPicture(*device->GetBackBuffer()), name + ".png"))
    std::fprintf(stderr, "saved the output as %s.png\n", name.c_str());
}

void ObjectSceneTest::MakeScene(const std::vector<MorePicture>& more) {
  StoredTables tables;
  auto record = [](const ds_string& name, const Bytes& png) {
    EmbeddedFile file;
    file.name = name;
    file.bytes = png;
    return file;
  };
  // The main picture is a single colour at the scene's full size, registered under kPictureLink.
  tables.pictures.push_back({kPictureLink, {record(kPictureLink.path, PlainPng(kWidth, kHeight, kPictureColor))}});
  for (const MorePicture& picture : more)
    tables.pictures.push_back({picture.link, {record(picture.link.path, picture.png)}});
  MemorySink sink;
  DS_IOF_W out(sink);
  WriteItemHeader(out, DS_DocResManager::kClassName, DS_DocResManager::kVersion);
  DS_DocResManager::WriteTables(out, tables, DS_DocResManager::kVersion);
  // The archive is an item header followed by the resource tables, in the store's current version.
  const Bytes bytes = sink.Take();

  ResourceBuffer buffer(bytes);
  DS_IOF_ResourceReader reader(buffer);
  ModuleSource modules;
  // Modules are looked for in the folder that holds the path given by TL_SHELFPACK.
  modules.folders = {std::filesystem::path(TL_SHELFPACK).parent_path()};
  store = DS_DocResManager::Read(reader, *adaptor, std::move(modules),
                                 [this](const std::string& message) { diagnostics.push_back(message); });
  // A failed assertion here returns from MakeScene only, leaving the scene unbuilt.
  ASSERT_NE(store, nullptr);
  screen.store = store.get();

  scene = std::make_unique<DS_2D_Light>();
  scene->PictureLink().SetValue(kPictureLink);
  scene->Camera().motion.SetValue(0);
  scene->SetPicturePosition(screen, kPositionStretch);
  scene->CreateDeviceResources(screen);
  scene->Resize(screen, 1, 1);
  scene->Resize(screen, kWidth, kHeight);
  scene->ArmCamera();
  scene->RestoreDeviceResources(screen);
}

std::shared_ptr<DS_ABObj> ObjectSceneTest::Place(const DS_ABObj_Constructor& layer) {
  std::shared_ptr<DS_ABObj> object = layer.CreateObject(screen);
  EXPECT_NE(object, nullptr);
  objects.push_back(object);
  return object;
}

void ObjectSceneTest::DrawFrame(float time) {
  EXPECT_TRUE(device->BeginScene());
  scene->Advance(screen, time);
  // The scene is advanced before the objects, and all of them get the same absolute time.
  for (const auto& object : objects) object->Advance(screen, time);
  scene->RenderSlide(screen, objects);
  scene->FinishFrame(screen);
  EXPECT_TRUE(device->EndScene());
  // The message is streamed only when the check fails, so front() is read only when the list is
  // not empty.
  EXPECT_TRUE(misuses.empty()) << misuses.front();
}

gpu::test::Picture ObjectSceneTest::Frame(float time) {
  // Draws one frame and returns the back buffer's pixels.
  DrawFrame(time);
  return gpu::test::ReadPicture(*device->GetBackBuffer());
}

}  // namespace tl::test
