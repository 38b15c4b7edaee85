/*
 * Builds the inputs and checks that the particle tests share. PngOf encodes a picture from a
 * colour function, and StoreWithPictures writes the archive bytes of a resource store in four
 * counted sections. ParticleDeviceTest::SetUp makes the headless device and its adaptor, UseStore
 * reads such bytes into a store and points the screen at it, and TearDown detaches the store and
 * fails the test if the device reported any misuse. InsideASprite, VerticesOf and IndicesOf read
 * back the drawn sprites and a batch's buffers, and GlowTestEffect returns an effect text.
 */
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

// Pixels are written row by row, four bytes each, low byte first. ARGB 0xAARRGGBB becomes B, G, R,
// A in memory, at a pitch of width × 4 with no padding.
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

// For each sprite the box's half size on an axis is the sum of the absolute parts of the two
// scaled axes on it, plus one pixel of slack. A pixel is judged by its centre, x + 0.5. Half
// extents 10 and 5 with unit axes give reaches 11 and 6, so pixel 110 lies inside a sprite at x
// 100, since 110.5 − 100 = 10.5 ≤ 11.
bool InsideASprite(const DS_SpriteArrayObj& sprites, int x, int y) {
  // Only the first FilledSprites records are tested.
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

// The sections go in order: pictures with one file record per frame, then durations for only the
// pictures that have some, then other files, then an empty last count. Each section starts with
// its count, and each entry starts with the link's path and stamp.
Bytes StoreWithPictures(const std::vector<StoredPicture>& pictures, const std::vector<StoredFile>& files) {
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
    // The count is written before its entries, so a separate pass counts the animated pictures
    // first.
    for (const StoredPicture& picture : pictures) animated += picture.durations.empty() ? 0u : 1u;
    out.WriteULong(animated);
    for (const StoredPicture& picture : pictures) {
      if (picture.durations.empty()) continue;
      out.WriteString(picture.link.path);
      out.WriteInt64(picture.link.stamp);
      out.WriteULong(static_cast<std::uint32_t>(picture.durations.size()));
      for (const float seconds : picture.durations) out.WriteFloat(seconds);
    }
    // 3. Other files.
    out.WriteULong(static_cast<std::uint32_t>(files.size()));
    for (const StoredFile& file : files) {
      out.WriteString(file.link.path);
      out.WriteInt64(file.link.stamp);
      // An other file always carries exactly one record.
      out.WriteULong(1);
      EmbeddedFile record;
      record.name = file.link.path;
      record.bytes = file.bytes;
      out.WriteFileRecord(record);
    }
    // 4. No GUID pictures.
    out.WriteULong(0);
  });
}

// The device is made at the fixture's size. If none can be made, GTEST_SKIP returns at once and
// device, screen and adaptor stay unset.
void ParticleDeviceTest::SetUp() {
  auto made = gpu::CreateHeadlessDevice(width_, height_);
  if (!made) GTEST_SKIP() << "no headless OpenGL device: " << made.error();
  device = std::move(*made);
  // Device misuse messages are collected rather than raised; TearDown fails on any of them and
  // shows the first.
  device->SetMisuseHandler([this](std::string_view message) { misuses.emplace_back(message); });
  screen.device = device.get();
  adaptor = std::make_unique<GpuDocResDevice>(*device);
}

void ParticleDeviceTest::TearDown() {
  // The screen's pointer into the store is cleared before the members holding the store go away.
  screen.store = nullptr;
  // The streamed message is built only when the check fails, so front() is read only on a
  // non-empty list.
  EXPECT_TRUE(misuses.empty()) << misuses.front();
}

void ParticleDeviceTest::UseStore(const Bytes& storeBytes) {
  ResourceBuffer buffer(storeBytes);
  DS_IOF_ResourceReader reader(buffer);
  ModuleSource modules;
  // The store gets no resource module of its own, and any request for one yields this error.
  modules.openOwn = []() -> Expected<std::unique_ptr<res::ResourceModule>> {
    return Error{"no resources of its own in this test"};
  };
  store = DS_DocResManager::Read(reader, *adaptor, modules,
                                 [this](const std::string& message) { diagnostics.push_back(message); });
  screen.store = store.get();
}

// The locked range is copied into a vector and the buffer is unlocked before returning, so the
// result stays valid after the batch changes.
std::vector<DX_V::PCT> VerticesOf(ParticleGeomArray& batch) {
  const std::span<DX_V::PCT> locked = batch.LockVertices();
  std::vector<DX_V::PCT> vertices(locked.begin(), locked.end());
  batch.UnlockVertices();
  return vertices;
}

// Same lock, copy and unlock as VerticesOf, for the 16-bit index buffer.
std::vector<std::uint16_t> IndicesOf(ParticleGeomArray& batch) {
  const std::span<std::uint16_t> locked = batch.LockIndices();
  std::vector<std::uint16_t> indices(locked.begin(), locked.end());
  batch.UnlockIndices();
  return indices;
}

// Texture1 is declared with an empty value of white and Texture2 with transparent. Common adds
// each sprite to the target weighted by its alpha (srcblend srcalpha, destblend one).
std::string GlowTestEffect() {
  return R"(tessaloom-effect 1
float4 BlendColor 1 1 1 1
texture Texture1
  sampler Texture1Sampler
  minfilter linear
  magfilter linear
  addressu clamp
  addressv clamp
  empty white
end
texture Texture2
  sampler Texture2Sampler
  minfilter linear
  magfilter linear
  addressu clamp
  addressv clamp
  empty transparent
end
fragment Shape
void main() { fragColor = texture(Texture1Sampler, vTex0.xy) * vDiffuse; }
end
fragment Gather
void main() {
  vec4 c = texture(Texture1Sampler, vTex0.xy) * vDiffuse;
  fragColor = vec4(c.rgb * c.a, c.a);
}
end
fragment Screen
void main() {
  vec3 below = texture(Texture1Sampler, vTex0.xy).rgb;
  vec3 glow = texture(Texture2Sampler, vTex0.xy).rgb * BlendColor.rgb * BlendColor.a;
  fragColor = vec4(1.0 - (1.0 - below) * (1.0 - glow), 1.0);
}
end
fragment Normal
void main() {
  vec3 below = texture(Texture1Sampler, vTex0.xy).rgb;
  float glow = texture(Texture2Sampler, vTex0.xy).a * BlendColor.a;
  fragColor = vec4(mix(below, BlendColor.rgb, clamp(glow, 0.0, 1.0)), 1.0);
}
end
technique Blend_Max
  pass
    alphablend on
    srcblend one
    destblend one
    blendop max
    cull none
    zenable off
    fragment Gather
  end
end
technique Blend_Screen
  pass
    alphablend off
    cull none
    zenable off
    fragment Screen
  end
end
technique Blend_Normal
  pass
    alphablend off
    cull none
    zenable off
    fragment Normal
  end
end
technique Common
  pass
    alphablend on
    srcblend srcalpha
    destblend one
    blendop add
    cull none
    zenable off
    fragment Shape
  end
end
)";
}

}  // namespace tl::test
