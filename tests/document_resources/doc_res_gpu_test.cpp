// The store on a real (headless) device: textures of the pictures' own size,
// a full mip chain for the program's own pictures, and mesh buffers of the
// caller's stride.

#include <gtest/gtest.h>

#include <cstring>

#include "archive/iof_reader.h"
#include "document/doc_res_gpu.h"
#include "platform/gpu/effect.h"
#include "platform/gpu/headless.h"
#include "platform/resources/module_folders.h"
#include "tests/document_resources/doc_res_fixtures.h"
#include "tests/mesh/x_fixtures.h"

namespace tl::test {
namespace {

// Each test gets a 64 × 64 headless device and a store adaptor over it; adaptor is declared after
// device, so it is destroyed first.
class DocResGpuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = gpu::CreateHeadlessDevice(64, 64);
    // GTEST_SKIP in SetUp skips the test body when no OpenGL device can be made.
    if (!made) GTEST_SKIP() << "no OpenGL device: " << made.error();
    device = std::move(*made);
    adaptor = std::make_unique<GpuDocResDevice>(*device);
  }

  // Reads a store whose own resources are the built TL_SAVER_RESOURCES_PACK and whose modules come
  // from folders; diagnostics are dropped.
  std::unique_ptr<DS_DocResManager> Read(const Bytes& bytes, std::vector<std::filesystem::path> folders = {}) {
    ResourceBuffer buffer(bytes);
    DS_IOF_ResourceReader reader(buffer);
    ModuleSource modules;
    modules.folders = std::move(folders);
    modules.openOwn = [] { return res::ResourceModule::OpenPack(TL_SAVER_RESOURCES_PACK); };
    return DS_DocResManager::Read(reader, *adaptor, modules, [](const std::string&) {});
  }

  std::unique_ptr<gpu::Device> device;
  std::unique_ptr<GpuDocResDevice> adaptor;
};

TEST_F(DocResGpuTest, PicturesBecomeTexturesOfTheirOwnSize) {
  StoreSpec spec;
  spec.pictures = {{{u"dusk.png", 1}, {DiskRecord("dusk.png", Png(16, 9, 0xFF204080))}}};
  const auto store = Read(StoreBytes(spec));
  const TextureSet& set = store->GetTextureSet({u"dusk.png", 1});
  ASSERT_EQ(set.textures.size(), 1u);
  const auto& texture = set.textures[0].texture;
  ASSERT_TRUE(texture);
  // A picture from the archive gets a single level, unlike the program's own loading image below.
  EXPECT_EQ(texture->LevelCount(), 1);
  EXPECT_EQ(texture->LevelDesc(0).width, 16);
  EXPECT_EQ(texture->LevelDesc(0).height, 9);
  // The first pixel read back must be exactly the colour given to Png.
  EXPECT_EQ(texture->GetSurfaceLevel(0)->ReadArgb().at(0), 0xFF204080u);

  const TextureRef loading = store->TextureCache().OwnTexture(5);
  ASSERT_TRUE(loading.texture);
  // 512 halves nine times to reach 1, so the chain has 9 + 1 = 10 levels.
  EXPECT_EQ(loading.texture->LevelCount(), 10) << "512 × 512 down to 1 × 1";
}

TEST_F(DocResGpuTest, MeshBuffersHoldTheVerticesAtTheCallersStride) {
  StoreSpec spec;
  spec.others = {{{u"pyramid.x", 1}, {DiskRecord("pyramid.x", PyramidText())}},
                 {{u"wide.x", 2}, {DiskRecord("wide.x", PyramidText())}}};
  const auto store = Read(StoreBytes(spec));
  const MeshData& mesh = store->GetMesh({u"pyramid.x", 1}, 32);
  ASSERT_EQ(mesh.vertexCount, 5u);
  ASSERT_TRUE(mesh.vertexBuffer && mesh.indexBuffer);
  EXPECT_EQ(mesh.vertexBuffer->Size(), 5u * 32u);
  // Six triangular faces of three 16-bit indices each: 6 × 3 × 2 = 36 bytes.
  EXPECT_EQ(mesh.indexBuffer->Size(), 6u * 3u * 2u);
  const auto indices = mesh.indexBuffer->Lock();
  for (const std::uint16_t index : indices) EXPECT_LT(index, 5u);
  mesh.indexBuffer->Unlock();

  // A wider stride keeps each vertex's 32 bytes at the start of its slot.
  const MeshData& wide = store->GetMesh({u"wide.x", 2}, 40);
  ASSERT_EQ(wide.vertexBuffer->Size(), 5u * 40u);
  const auto narrowBytes = mesh.vertexBuffer->Lock();
  // The bytes are copied so they can still be compared after this buffer is unlocked.
  std::vector<std::byte> narrow(narrowBytes.begin(), narrowBytes.end());
  mesh.vertexBuffer->Unlock();
  const auto wideBytes = wide.vertexBuffer->Lock();
  for (std::size_t v = 0; v < 5; ++v) {
    EXPECT_EQ(std::memcmp(wideBytes.data() + v * 40, narrow.data() + v * 32, 32), 0) << v;
    // The eight bytes after each vertex's 32 must be zero.
    for (std::size_t pad = 32; pad < 40; ++pad) EXPECT_EQ(wideBytes[v * 40 + pad], std::byte{0});
  }
  wide.vertexBuffer->Unlock();
}

TEST_F(DocResGpuTest, EffectsComeFromTheStockModuleOfTheBuild) {
  // Waves (77) embedded as an effect compiled for another system, and a link
  // with nothing embedded: both become the stock pack's waves.
  StoreSpec spec;
  spec.others = {{{u"shelfpack.dll", 77}, {ModuleRecord("shelfpack.dll", 77, ForeignEffect())}}};
  const auto store = Read(StoreBytes(spec), res::DefaultModuleFolders());
  const auto embedded = store->GetEffect({u"shelfpack.dll", 77});
  // A different path that names a module file of the same name with the same id; the store still
  // gives the stock effect, but as a separate object.
  const auto linked = store->GetEffect({u"C:\\Program Files\\Tool\\shelfpack.dll", 77});
  for (const auto& effect : {embedded, linked}) {
    ASSERT_TRUE(effect) << "build the tl_stock_resources target";
    float frequency = 0;
    ASSERT_EQ(effect->GetFloatArray("frequency", std::span(&frequency, 1)), 1u);
    // Both must carry the stock pack's value, which shows that neither kept the foreign bytes.
    EXPECT_NEAR(frequency, 38.461538f, 1e-4f);
  }
  EXPECT_NE(embedded, linked) << "two links, two effects";

  // Around a device reset, the effect cannot begin until it is reset.
  store->DeviceLost();
  // Between DeviceLost and DeviceReset, Begin reports no passes; End is called only when Begin
  // reported some.
  EXPECT_EQ(embedded->Begin(), 0);
  store->DeviceReset();
  const int passes = embedded->Begin();
  EXPECT_GT(passes, 0);
  if (passes > 0) embedded->End();
}

}  // namespace
}  // namespace tl::test
