/*
 * Builds the inputs the scene tests share: an item's stored bytes through a memory sink, a PNG
 * made from a per-pixel colour function, and the archive bytes of a resource store that embeds
 * pictures. SceneDeviceTest's SetUp opens a headless device, skipping the test when none can be
 * made, and collects the device's misuse reports. UseStore then reads store bytes into the
 * screen's store. TearDown saves a failed test's back buffer as a PNG and unlinks the store from
 * the screen.
 */
#include "tests/scenes/scene_test_support.h"

#include <cstdio>

#include "archive/iof_reader.h"
#include "archive/iof_writer.h"
#include "archive/item.h"
#include "drawing/picture_metrics.h"
#include "drawing/screen_view.h"
#include "platform/gpu/headless.h"
#include "platform/image/png_encode.h"

namespace tl::test {

Bytes Written(const DS_IOF_Item& item) {
  MemorySink sink;
  DS_IOF_W writer(sink);
  item.Write(writer);
  return sink.Take();
}

Bytes PngOf(std::uint32_t width, std::uint32_t height,
            const std::function<Argb(std::uint32_t, std::uint32_t)>& colorAt) {
  DecodedImage image;
  image.width = width;
  image.height = height;
  // Four bytes a pixel. The loop below pushes each 0xAARRGGBB colour low byte first, so a pixel's
  // bytes run blue, green, red, alpha.
  image.pitch = width * 4;
  image.hasAlpha = true;
  image.frames.resize(1);
  auto& pixels = image.frames[0].pixels;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const Argb color = colorAt(x, y);
      for (int shift : {0, 8, 16, 24}) pixels.push_back(static_cast<std::uint8_t>(color >> shift));
    }
  }
  return *EncodePng(image);
}

Bytes StoreWithPictures(const std::vector<StoredPicture>& pictures,
                        const std::vector<StoredGuidPicture>& guidPictures) {
  StoredTables tables;
  // Pictures: each link with one file record.
  for (const StoredPicture& picture : pictures) {
    EmbeddedFile record;
    record.name = picture.link.path;
    record.bytes = picture.png;
    // Each link gets a one-element list of file records, named after the link's path.
    tables.pictures.push_back({picture.link, {record}});
  }
  for (const StoredGuidPicture& picture : guidPictures) {
    tables.guidPictures.push_back({picture.guid, u"", true, EmbeddedBlob{picture.file, u"picture"}});
  }
  MemorySink sink;
  DS_IOF_W out(sink);
  // The header and the tables are written with the same kVersion.
  WriteItemHeader(out, DS_DocResManager::kClassName, DS_DocResManager::kVersion);
  DS_DocResManager::WriteTables(out, tables, DS_DocResManager::kVersion);
  return sink.Take();
}

void SceneDeviceTest::SetUp() {
  auto made = gpu::CreateHeadlessDevice(kWidth, kHeight);
  // A skip inside SetUp leaves device null, which TearDown checks before reading the back buffer.
  if (!made) GTEST_SKIP() << "no headless OpenGL device: " << made.error();
  device = std::move(*made);
  device->SetMisuseHandler([this](std::string_view message) { misuses.emplace_back(message); });
  screen.device = device.get();
  adaptor = std::make_unique<GpuDocResDevice>(*device);
}

void SceneDeviceTest::TearDown() {
  // Only failed tests that have a device save their output. Slashes from parameterised names
  // become underscores, so "Suite/Fit.Case/0" is saved as "Suite_Fit.Case_0.png".
  if (device && HasFailure()) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    if (gpu::test::WritePng(BackBuffer(), name + ".png"))
      std::fprintf(stderr, "saved the output as %s.png\n", name.c_str());
  }
  // The fixture's members are destroyed after TearDown, and screen, declared first, outlives
  // store; clearing the link keeps the screen from pointing at a destroyed store.
  screen.store = nullptr;
}

void SceneDeviceTest::UseStore(const Bytes& storeBytes) {
  ResourceBuffer buffer(storeBytes);
  DS_IOF_ResourceReader reader(buffer);
  ModuleSource modules;
  // The store gets no module of its own: openOwn always answers with an error.
  modules.openOwn = []() -> Expected<std::unique_ptr<res::ResourceModule>> {
    return Error{"no resources of its own in this test"};
  };
  store = DS_DocResManager::Read(reader, *adaptor, modules,
                                 [this](const std::string& message) { diagnostics.push_back(message); });
  screen.store = store.get();
}

gpu::test::Picture SceneDeviceTest::BackBuffer() const { return gpu::test::ReadPicture(*device->GetBackBuffer()); }

}  // namespace tl::test
