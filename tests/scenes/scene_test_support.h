#pragma once
// Shared pieces of the scene tests: pictures as PNG bytes, a resource store
// that embeds one, and a fixture whose screen has a headless device and a
// fresh view and picture record.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "archive/guid.h"
#include "archive/iof_reader.h"
#include "archive/item.h"
#include "archive/resource_buffer.h"
#include "document/doc_res_gpu.h"
#include "document/doc_res_manager.h"
#include "document/file_link.h"
#include "drawing/screen_context.h"
#include "platform/gpu/device.h"
#include "tests/gpu/gpu_test_support.h"

namespace tl::test {

using Bytes = std::vector<std::uint8_t>;
using gpu::Argb;

// An item's stored form, its header first, as its Write makes it.
Bytes Written(const DS_IOF_Item& item);

// Reads a scene's stored form (its header first); the fault flag says whether
// the reader met the end of the data.
template <class Scene>
std::unique_ptr<Scene> ReadStored(std::span<const std::uint8_t> bytes, bool* fault = nullptr) {
  ResourceBuffer buffer(bytes);
  DS_IOF_ResourceReader reader(buffer);
  auto scene = std::make_unique<Scene>();
  scene->ReadItem(reader, ReadItemHeader(reader).version);
  if (fault != nullptr) *fault = reader.Fault().has_value();
  return scene;
}

// A PNG of width × height whose pixel (x, y) is colorAt(x, y).
Bytes PngOf(std::uint32_t width, std::uint32_t height,
            const std::function<Argb(std::uint32_t, std::uint32_t)>& colorAt);

// The archive form of a resource store holding each PNG as the picture of its link.
struct StoredPicture {
  FileLinkKey link;
  Bytes png;
};
// A picture among the store's GUID pictures (effect masks, the lake's ripples).
struct StoredGuidPicture {
  Guid guid;
  Bytes file;
};
Bytes StoreWithPictures(const std::vector<StoredPicture>& pictures,
                        const std::vector<StoredGuidPicture>& guidPictures = {});

class SceneDeviceTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 128;
  static constexpr int kHeight = 96;

  void SetUp() override;
  void TearDown() override;

  // Reads `storeBytes` into the screen's resource store.
  void UseStore(const Bytes& storeBytes);
  gpu::test::Picture BackBuffer() const;

  ScreenContext screen;
  std::unique_ptr<gpu::Device> device;
  std::unique_ptr<GpuDocResDevice> adaptor;
  std::unique_ptr<DS_DocResManager> store;
  std::vector<std::string> misuses;
  std::vector<std::string> diagnostics;
};

}  // namespace tl::test
