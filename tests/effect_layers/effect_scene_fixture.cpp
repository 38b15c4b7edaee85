/*
 * Builds effect-layer test scenes on a headless OpenGL device. MakeScene writes a store archive
 * holding the full-size scene picture, any extra pictures and the mask pictures, reads it back
 * into a store, and sets up a 2D scene that shows that picture stretched. SetUp must run before
 * MakeScene, because the store reads through the adaptor made there. Place turns layers into
 * objects, and DrawFrame advances and renders them after the scene. Frame then reads the back
 * buffer. TearDown saves a failing test's back buffer, then releases the objects, the scene and
 * the store, in that order.
 */
#include "tests/effect_layers/effect_scene_fixture.h"

#include <cstdio>
#include <filesystem>

#include "archive/iof_reader.h"
#include "archive/iof_writer.h"
#include "archive/item.h"
#include "archive/resource_buffer.h"
#include "drawing/screen_view.h"
#include "platform/gpu/headless.h"

namespace tl::test {

const FileLinkKey EffectSceneTest::kPictureLink{u"scene.png", 1};

// The mask is the scene's size, so it lies over the picture pixel for pixel: opaque white inside,
// fully clear outside.
Bytes MaskPng(const std::function<bool(std::uint32_t, std::uint32_t)>& inside) {
  return PngOf(EffectSceneTest::kWidth, EffectSceneTest::kHeight,
               [&](std::uint32_t x, std::uint32_t y) { return inside(x, y) ? 0xFFFFFFFFu : 0x00000000u; });
}

Argb EffectSceneTest::PictureColor(std::uint32_t x, std::uint32_t y) {
  // Colour varies with position, so moved pixels show; pixel (10, 20) gets 15 and 40 in its two
  // varying channels.
  return gpu::MakeArgb(0xFF, x * 3 / 2, y * 2, 0x60);
}

void EffectSceneTest::SetUp() {
  auto made = gpu::CreateHeadlessDevice(kWidth, kHeight);
  // GTEST_SKIP only returns from this SetUp, so derived fixtures check IsSkipped before going on.
  if (!made) GTEST_SKIP() << "no headless OpenGL device: " << made.error();
  device = std::move(*made);
  // DrawFrame fails the test if any misuse message arrives during a frame.
  device->SetMisuseHandler([this](std::string_view message) { misuses.emplace_back(message); });
  screen.device = device.get();
  adaptor = std::make_unique<GpuDocResDevice>(*device);
}

void EffectSceneTest::TearDown() {
  if (device && HasFailure()) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
      // Parameterised test names contain '/', which would otherwise make the saved name a folder
      // path.
      if (c == '/') c = '_';
    }
    if (gpu::test::WritePng(gpu::test::ReadPicture(*device->GetBackBuffer()), name + ".png"))
      std::fprintf(stderr, "saved the output as %s.png\n", name.c_str());
  }
  // Objects and scene go before the store that screen points at.
  objects.clear();
  scene.reset();
  screen.store = nullptr;
  store.reset();
}

void EffectSceneTest::MakeScene(const std::vector<Mask>& masks, const std::vector<MorePicture>& more) {
  StoredTables tables;
  auto record = [](const ds_string& name, const Bytes& png) {
    EmbeddedFile file;
    file.name = name;
    file.bytes = png;
    return file;
  };
  tables.pictures.push_back({kPictureLink, {record(kPictureLink.path, PngOf(kWidth, kHeight, PictureColor))}});
  for (const MorePicture& picture : more) {
    StoredTables::LinkRecords entry{picture.link, {}};
    // Each frame becomes one record under the same link; durations are written only when seconds
    // are given.
    for (const Bytes& frame : picture.frames) entry.records.push_back(record(picture.link.path, frame));
    tables.pictures.push_back(std::move(entry));
    if (!picture.seconds.empty()) tables.durations.push_back({picture.link, picture.seconds});
  }
  for (const Mask& mask : masks) {
    StoredTables::GuidPicture entry;
    entry.guid = mask.guid;
    entry.name = u"mask.png";
    entry.flag = true;
    entry.picture.bytes = mask.png;
    entry.picture.name = u"mask.png";
    tables.guidPictures.push_back(std::move(entry));
  }
  MemorySink sink;
  DS_IOF_W out(sink);
  WriteItemHeader(out, DS_DocResManager::kClassName, DS_DocResManager::kVersion);
  DS_DocResManager::WriteTables(out, tables, DS_DocResManager::kVersion);
  const Bytes bytes = sink.Take();

  ResourceBuffer buffer(bytes);
  DS_IOF_ResourceReader reader(buffer);
  ModuleSource modules;
  // Modules are searched in the stock module's folder, so layers find their stock effects.
  modules.folders = {std::filesystem::path(TL_SHELFPACK).parent_path()};
  store = DS_DocResManager::Read(reader, *adaptor, std::move(modules),
                                 [this](const std::string& message) { diagnostics.push_back(message); });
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

std::shared_ptr<DS_BrushObj> EffectSceneTest::Place(const DS_FX_Constructor& layer) {
  std::unique_ptr<DS_ABObj> made = layer.CreateObject(screen);
  auto* brush = dynamic_cast<DS_BrushObj*>(made.get());
  EXPECT_NE(brush, nullptr);
  // Ownership moves from the base-typed unique_ptr to a shared_ptr of the derived type.
  made.release();
  std::shared_ptr<DS_BrushObj> object(brush);
  objects.push_back(object);
  return object;
}

void EffectSceneTest::DrawFrame(float time) {
  EXPECT_TRUE(device->BeginScene());
  scene->Advance(screen, time);
  for (const auto& object : objects) object->Advance(screen, time);
  scene->RenderSlide(screen, objects);
  scene->FinishFrame(screen);
  EXPECT_TRUE(device->EndScene());
  EXPECT_TRUE(misuses.empty()) << misuses.front();
}

gpu::test::Picture EffectSceneTest::Frame(float time) {
  DrawFrame(time);
  return gpu::test::ReadPicture(*device->GetBackBuffer());
}

}  // namespace tl::test
