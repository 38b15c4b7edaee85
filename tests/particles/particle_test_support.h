#pragma once
// Shared pieces of the particle tests: a particle layer that leaves its
// particles where a test puts them, pictures stored in a resource store
// (still or animated), and a fixture whose screen has a headless device and
// that store.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/item.h"
#include "document/doc_res_gpu.h"
#include "document/doc_res_manager.h"
#include "document/file_link.h"
#include "layers/particles/particle_system_ctrl.h"
#include "layers/particles/sprite_array_obj.h"
#include "platform/gpu/device.h"
#include "tests/layers/layer_test_support.h"

namespace tl::test {

using gpu::Argb;

// A particle layer whose particles keep the common set-up (centre (100, 100),
// unit axes, full texture) and move by step × velocity.
class StillParticles final : public DS_ParticleSystemCtrl {
 public:
  static constexpr char16_t kClassName[] = u"DS_TestStillParticles";
  StillParticles() = default;
  StillParticles(const StillParticles&) = default;
  void Write(DS_IOF_Virtual& stream) const override {
    WriteItemHeader(stream, kClassName, 1);
    WriteLevel(stream);
  }
  std::unique_ptr<DS_ParticleSystemCtrl> Clone() const override { return std::make_unique<StillParticles>(*this); }
  void MoveParticle(ParticleRecord& particle) override {
    particle.posX += step * particle.velX;
    particle.posY += step * particle.velY;
  }
};

// The run-time object of `layer` with the layer's type at hand.
template <class L>
struct MadeObject {
  std::unique_ptr<DS_SpriteArrayObj> object;
  L& layer() const { return static_cast<L&>(object->Props()); }
};
template <class L>
MadeObject<L> MakeObject(const L& layer, ScreenContext& screen) {
  std::unique_ptr<DS_ABObj> made = layer.CreateObject(screen);
  auto* sprites = dynamic_cast<DS_SpriteArrayObj*>(made.get());
  EXPECT_NE(sprites, nullptr);
  made.release();
  return MadeObject<L>{std::unique_ptr<DS_SpriteArrayObj>(sprites)};
}

// A PNG of width × height whose pixel (x, y) is colorAt(x, y).
Bytes PngOf(std::uint32_t width, std::uint32_t height,
            const std::function<Argb(std::uint32_t, std::uint32_t)>& colorAt);

// One picture of a resource store: one PNG per frame, and the seconds each
// frame shows (stored only for more than one frame).
struct StoredPicture {
  FileLinkKey link;
  std::vector<Bytes> frames;
  std::vector<float> durations;
};
// A file of a resource store's other files (an effect, a sound), one record.
struct StoredFile {
  FileLinkKey link;
  Bytes bytes;
};
// The archive form of a resource store holding the pictures and other files.
Bytes StoreWithPictures(const std::vector<StoredPicture>& pictures, const std::vector<StoredFile>& files = {});

// Whether pixel (x, y) lies within one pixel of the box around one of the
// drawn sprites' quads (a parallelogram for god rays and grass).
bool InsideASprite(const DS_SpriteArrayObj& sprites, int x, int y);

// An effect with the techniques and parameters of a glow effect: it gathers
// the glow with maximum blending ("Blend_Max": Texture1 × vertex colour, its
// colour weighted by its alpha), screens ("Blend_Screen") or mixes
// ("Blend_Normal") it in BlendColor over the picture so far (Texture1 the
// picture, Texture2 the glow), and adds the sprites ("Common").
std::string GlowTestEffect();

// A screen with a headless device, and a resource store over it.
class ParticleDeviceTest : public ::testing::Test {
 protected:
  explicit ParticleDeviceTest(int width = 128, int height = 96) : width_(width), height_(height) {}
  void SetUp() override;
  void TearDown() override;

  // Reads `storeBytes` into the screen's resource store.
  void UseStore(const Bytes& storeBytes);
  // The scene size the screen's layers place their particles in.
  void SetSceneSize(std::uint32_t width, std::uint32_t height) {
    screen.metrics.pictureWidth = width;
    screen.metrics.pictureHeight = height;
  }

  int width_;
  int height_;
  ScreenContext screen;
  std::unique_ptr<gpu::Device> device;
  std::unique_ptr<GpuDocResDevice> adaptor;
  std::unique_ptr<DS_DocResManager> store;
  std::vector<std::string> misuses;
  std::vector<std::string> diagnostics;
};

// The vertices the batch holds now (read through a lock of its buffer).
std::vector<DX_V::PCT> VerticesOf(ParticleGeomArray& batch);
std::vector<std::uint16_t> IndicesOf(ParticleGeomArray& batch);

}  // namespace tl::test
