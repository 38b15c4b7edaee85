// The target pair on a headless device: which surface is the render target
// after each operation, what a swap clears, and a pair that cannot be made.

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "drawing/target_pair.h"
#include "tests/scenes/scene_test_support.h"

namespace tl::test {
namespace {

class TargetPairTest : public SceneDeviceTest {
 protected:
  void SetUp() override {
    SceneDeviceTest::SetUp();
    if (IsSkipped()) return;
    backBuffer = device->GetRenderTarget(0);
    depth = device->GetDepthStencilSurface();
    ASSERT_TRUE(device->BeginScene());
  }
  void TearDown() override {
    if (device) device->EndScene();
    SceneDeviceTest::TearDown();
  }

  std::shared_ptr<gpu::Texture> TargetTexture() const { return device->GetRenderTarget(0)->ContainerTexture(); }
  static bool AllOf(gpu::Texture& texture, Argb color) {
    const std::vector<Argb> texels = texture.GetSurfaceLevel(0)->ReadArgb();
    for (const Argb texel : texels) {
      if (texel != color) return false;
    }
    return !texels.empty();
  }

  std::shared_ptr<gpu::Surface> backBuffer;
  std::shared_ptr<gpu::Surface> depth;
};

TEST_F(TargetPairTest, APlannedPairIsMadeByItsFirstBeginAndKeptWhenPlannedAgainAtItsSize) {
  TargetPair pair;
  pair.PlanPair(64, 32);
  EXPECT_FALSE(pair.IsUsable()) << "nothing made before it is drawn into";
  EXPECT_EQ(pair.Width(), 64u);
  pair.BeginPair(device.get());
  ASSERT_TRUE(pair.IsUsable());
  EXPECT_TRUE(pair.IsBegun());
  EXPECT_EQ(TargetTexture(), pair.Texture(0));
  EXPECT_EQ(pair.Texture(0)->LevelDesc(0).width, 64);
  EXPECT_EQ(pair.Texture(1)->LevelDesc(0).height, 32);
  pair.EndPair(device.get());
  const std::shared_ptr<gpu::Texture> first = pair.Texture(0);

  pair.PlanPair(64, 32);
  EXPECT_EQ(pair.Texture(0), first) << "the same size keeps the textures";
  pair.PlanPair(32, 32);
  EXPECT_FALSE(pair.IsUsable()) << "another size lets them go";
  pair.BeginPair(device.get());
  ASSERT_TRUE(pair.IsUsable());
  EXPECT_EQ(pair.Texture(0)->LevelDesc(0).width, 32);
  pair.EndPair(device.get());

  pair.PlanPair(16, 16);
  pair.ReleasePair();
  pair.BeginPair(device.get());
  EXPECT_FALSE(pair.IsUsable()) << "released, it is not made until planned or created again";
  EXPECT_EQ(device->GetRenderTarget(0), backBuffer);
}

TEST_F(TargetPairTest, MakesTwoRenderTargetsOfTheGivenSize) {
  TargetPair pair;
  EXPECT_FALSE(pair.IsUsable());
  pair.CreatePair(device.get(), 64, 32);
  ASSERT_TRUE(pair.IsUsable());
  EXPECT_EQ(pair.Width(), 64u);
  EXPECT_EQ(pair.Height(), 32u);
  EXPECT_NE(pair.Texture(0), pair.Texture(1));
  for (int i = 0; i < 2; ++i) {
    const gpu::Texture& texture = *pair.Texture(i);
    EXPECT_EQ(texture.LevelCount(), 1);
    EXPECT_EQ(texture.GetUsage(), gpu::Usage::RenderTarget);
    EXPECT_EQ(texture.LevelDesc(0).width, 64);
    EXPECT_EQ(texture.LevelDesc(0).height, 32);
    EXPECT_EQ(texture.LevelDesc(0).format, gpu::Format::A8R8G8B8);
  }
  EXPECT_EQ(pair.CurrentTexture(), pair.Texture(0));

  pair.ReleasePair();
  EXPECT_FALSE(pair.IsUsable());
  EXPECT_EQ(pair.CurrentTexture(), nullptr);
}

TEST_F(TargetPairTest, DrawsIntoEachTextureInTurnAndRestoresTheBackBuffer) {
  TargetPair pair;
  pair.CreatePair(device.get(), kWidth, kHeight);
  pair.BeginPair(device.get());
  EXPECT_TRUE(pair.IsBegun());
  EXPECT_EQ(TargetTexture(), pair.Texture(0));
  EXPECT_EQ(device->GetDepthStencilSurface(), nullptr) << "no depth surface offscreen";
  device->Clear(gpu::ClearFlags::Target, 0xFF3366CC, 1.0f);

  const std::shared_ptr<gpu::Texture> drawn = pair.SwapPair(device.get());
  EXPECT_EQ(drawn, pair.Texture(0));
  EXPECT_EQ(pair.CurrentIndex(), 1);
  EXPECT_EQ(TargetTexture(), pair.Texture(1));
  EXPECT_TRUE(AllOf(*pair.Texture(1), 0xFF000000)) << "the new target starts opaque black";
  EXPECT_TRUE(AllOf(*drawn, 0xFF3366CC)) << "the old one keeps what was drawn";

  EXPECT_EQ(pair.SwapPair(device.get()), pair.Texture(1));
  EXPECT_EQ(TargetTexture(), pair.Texture(0));
  EXPECT_TRUE(AllOf(*pair.Texture(0), 0xFF000000));

  pair.EndPair(device.get());
  EXPECT_FALSE(pair.IsBegun());
  EXPECT_EQ(device->GetRenderTarget(0), backBuffer);
  EXPECT_EQ(device->GetDepthStencilSurface(), depth);
  EXPECT_TRUE(misuses.empty()) << misuses.front();
}

TEST_F(TargetPairTest, APairThatCannotBeMadeLeavesTheTargetAlone) {
  const gpu::Caps caps = device->GetCaps();
  struct Case {
    const char* name;
    std::uint32_t width, height;
  };
  const Case cases[] = {{"never made", 0, 0},
                        {"zero size", 0, 16},
                        {"too wide", static_cast<std::uint32_t>(caps.maxTextureWidth) + 1, 16},
                        {"beyond int", 0x80000000u, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TargetPair pair;
    if (c.width != 0 || c.height != 0) pair.CreatePair(device.get(), c.width, c.height);
    EXPECT_FALSE(pair.IsUsable());
    pair.BeginPair(device.get());
    EXPECT_FALSE(pair.IsBegun());
    EXPECT_EQ(pair.SwapPair(device.get()), nullptr);
    pair.EndPair(device.get());
    EXPECT_EQ(device->GetRenderTarget(0), backBuffer);
    EXPECT_EQ(device->GetDepthStencilSurface(), depth);
  }
}

TEST_F(TargetPairTest, ASwapOutsideBeginAndEndOnlyMovesOn) {
  TargetPair pair;
  pair.CreatePair(device.get(), 16, 16);
  EXPECT_EQ(pair.SwapPair(device.get()), pair.Texture(0));
  EXPECT_EQ(pair.CurrentTexture(), pair.Texture(1));
  EXPECT_EQ(device->GetRenderTarget(0), backBuffer);
  // The next Begin draws into the texture the swap moved to.
  pair.BeginPair(device.get());
  EXPECT_EQ(TargetTexture(), pair.Texture(1));
  pair.EndPair(device.get());
}

}  // namespace
}  // namespace tl::test
