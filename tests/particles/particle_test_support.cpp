#include "tests/particles/particle_test_support.h"

#include <cmath>
#include <span>

#include "archive/iof_reader.h"
#include "archive/iof_writer.h"
#include "archive/resource_buffer.h"
#include "platform/gpu/headless.h"
#include "platform/image/decoded_image.h"
#include "platform/image/png_encode.h"

namespace tl::test {

Bytes PngOf(std::uint32_t width, std::uint32_t height,
            const std::function<Argb(std::uint32_t, std::uint32_t)>& colorAt) {
  DecodedImage image;
  image.width = width;
  image.height = height;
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

bool InsideASprite(const DS_SpriteArrayObj& sprites, int x, int y) {
  for (std::size_t i = 0; i < sprites.FilledSprites(); ++i) {
    const ParticleRecord& p = sprites.particles[i];
    const float reachX = std::fabs(p.halfWidth * p.axisU.x) + std::fabs(p.halfHeight * p.axisV.x) + 1.0f;
    const float reachY = std::fabs(p.halfWidth * p.axisU.y) + std::fabs(p.halfHeight * p.axisV.y) + 1.0f;
    if (std::fabs(static_cast<float>(x) + 0.5f - p.posX) <= reachX &&
        std::fabs(static_cast<float>(y) + 0.5f - p.posY) <= reachY)
      return true;
  }
  return false;
}

Bytes StoreWithPictures(const std::vector<StoredPicture>& pictures) {
  return WriteBytes([&](DS_IOF_W& out) {
    WriteItemHeader(out, u"DS_DocResManager", 3);
    // 1. Loaded pictures: a file record per frame.
    out.WriteULong(static_cast<std::uint32_t>(pictures.size()));
    for (const StoredPicture& picture : pictures) {
      out.WriteString(picture.link.path);
      out.WriteInt64(picture.link.stamp);
      out.WriteULong(static_cast<std::uint32_t>(picture.frames.size()));
      for (const Bytes& frame : picture.frames) {
        EmbeddedFile record;
        record.name = picture.link.path;
        record.bytes = frame;
        out.WriteFileRecord(record);
      }
    }
    // 2. Frame durations of the animated ones.
    std::uint32_t animated = 0;
    for (const StoredPicture& picture : pictures) animated += picture.durations.empty() ? 0u : 1u;
    out.WriteULong(animated);
    for (const StoredPicture& picture : pictures) {
      if (picture.durations.empty()) continue;
      out.WriteString(picture.link.path);
      out.WriteInt64(picture.link.stamp);
      out.WriteULong(static_cast<std::uint32_t>(picture.durations.size()));
      for (const float seconds : picture.durations) out.WriteFloat(seconds);
    }
    // 3. and 4. No other files, no GUID pictures.
    out.WriteULong(0);
    out.WriteULong(0);
  });
}

void ParticleDeviceTest::SetUp() {
  auto made = gpu::CreateHeadlessDevice(width_, height_);
  if (!made) GTEST_SKIP() << "no headless OpenGL device: " << made.error();
  device = std::move(*made);
  device->SetMisuseHandler([this](std::string_view message) { misuses.emplace_back(message); });
  screen.device = device.get();
  adaptor = std::make_unique<GpuDocResDevice>(*device);
}

void ParticleDeviceTest::TearDown() {
  screen.store = nullptr;
  EXPECT_TRUE(misuses.empty()) << misuses.front();
}

void ParticleDeviceTest::UseStore(const Bytes& storeBytes) {
  ResourceBuffer buffer(storeBytes);
  DS_IOF_ResourceReader reader(buffer);
  ModuleSource modules;
  modules.openOwn = []() -> Expected<std::unique_ptr<res::ResourceModule>> {
    return Error{"no resources of its own in this test"};
  };
  store = DS_DocResManager::Read(reader, *adaptor, modules,
                                 [this](const std::string& message) { diagnostics.push_back(message); });
  screen.store = store.get();
}

std::vector<DX_V::PCT> VerticesOf(ParticleGeomArray& batch) {
  const std::span<DX_V::PCT> locked = batch.LockVertices();
  std::vector<DX_V::PCT> vertices(locked.begin(), locked.end());
  batch.UnlockVertices();
  return vertices;
}

std::vector<std::uint16_t> IndicesOf(ParticleGeomArray& batch) {
  const std::span<std::uint16_t> locked = batch.LockIndices();
  std::vector<std::uint16_t> indices(locked.begin(), locked.end());
  batch.UnlockIndices();
  return indices;
}

}  // namespace tl::test
