// The stock waves effect, loaded from where the build puts it, against its
// formula: with (u, v) the quad's coordinates and m the mask's alpha,
//   φ = frequency·(u·direction.x + v·direction.y) + time,  d = amplitude·m,
//   colour = Background at (u, v) + direction_n·sin φ·d,  alpha = 1 if d > 0, else d.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/gpu_effects/effect_test_support.h"

namespace tl::gpu::test {
namespace {

std::string ReadStockEffect(const std::string& name) {
  std::ifstream file(std::string(TL_EFFECTS_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

struct Waves {
  float direction[2] = {-1.0f, 0.5f};
  float directionN[2] = {0.6f, 0.8f};
  float frequency = 20.0f;
  float amplitude = 0.1f;
  float time = 0.7f;
};

// The background: texel (i, j) is red 4i, green 5j, blue 0x80, so that a
// linear lookup tells where it read (red 4·(s·64 − ½) at coordinate s).
std::vector<Argb> BackgroundTexels() {
  std::vector<Argb> texels;
  for (int j = 0; j < GpuEffectTest::kTargetHeight; ++j)
    for (int i = 0; i < GpuEffectTest::kTargetWidth; ++i)
      texels.push_back(MakeArgb(0xFF, static_cast<std::uint32_t>(4 * i), static_cast<std::uint32_t>(5 * j), 0x80));
  return texels;
}

// The mask: opaque left of column 24, half (128) up to column 40, clear from there.
constexpr int kHalfFrom = 24, kClearFrom = 40;
std::vector<Argb> MaskTexels() {
  std::vector<Argb> texels;
  for (int j = 0; j < GpuEffectTest::kTargetHeight; ++j)
    for (int i = 0; i < GpuEffectTest::kTargetWidth; ++i)
      texels.push_back(i < kHalfFrom ? 0xFF000000u : i < kClearFrom ? 0x80000000u : 0x00000000u);
  return texels;
}
float MaskAt(int x) { return x < kHalfFrom ? 1.0f : x < kClearFrom ? 128.0f / 255.0f : 0.0f; }

// What pixel (x, y) of a quad over the whole target shows (pixel centres sit
// at coordinates x / width, y / height).
Argb Expected(const Waves& w, int x, int y) {
  const float u = static_cast<float>(x) / GpuEffectTest::kTargetWidth,
              v = static_cast<float>(y) / GpuEffectTest::kTargetHeight;
  const float phase = w.frequency * (u * w.direction[0] + v * w.direction[1]) + w.time;
  const float d = w.amplitude * MaskAt(x);
  const float s = u + w.directionN[0] * std::sin(phase) * d, t = v + w.directionN[1] * std::sin(phase) * d;
  const float red = 4 * (s * GpuEffectTest::kTargetWidth - 0.5f), green = 5 * (t * GpuEffectTest::kTargetHeight - 0.5f);
  return FromFloats(red / 255, green / 255, 128.0f / 255, d > 0 ? 1.0f : d);
}

class GpuEffectWaves : public GpuEffectTest {
 protected:
  void SetUp() override {
    GpuEffectTest::SetUp();
    if (!device) return;
    const std::string file = ReadStockEffect("waves.effect");
    ASSERT_FALSE(file.empty()) << "no waves.effect in " << TL_EFFECTS_DIR;
    waves = Load(file);
    ASSERT_NE(waves, nullptr);
    device->SetRenderState(RenderState::Lighting, false);
    device->SetRenderState(RenderState::ZEnable, false);
    UsePixelTransforms(kWidth, kHeight);
  }

  // Sets the parameters as the waves layer does, and the two textures.
  void Prepare(const Waves& w, bool withMask) {
    waves->SetFloatArray("direction", w.direction);
    waves->SetFloatArray("direction_n", w.directionN);
    waves->SetFloat("frequency", w.frequency);
    waves->SetFloat("amplitude", w.amplitude);
    waves->SetFloat("time", w.time);
    const float scale[2] = {kWidth / static_cast<float>(kHeight), 1.0f};
    waves->SetFloatArray("Scale", scale);  // set on every effect; the waves do not declare it
    waves->SetTexture("Background", MakeTexture(kWidth, kHeight, BackgroundTexels()));
    waves->SetTexture("Mask", withMask ? MakeTexture(kWidth, kHeight, MaskTexels()) : nullptr);
  }

  void DrawEffectQuad() {
    DrawPasses(*waves, [&] { DrawWorldQuad(0, 0, kWidth, kHeight); });
  }

  std::shared_ptr<Effect> waves;
};

// Sampled pixels: each reads the mask inside one of its three parts, and the
// background at least two texels from its edges.
constexpr int kColumns[] = {5, 12, 22, 26, 31, 38, 42, 50, 58};
constexpr int kRows[] = {5, 14, 23, 31, 42};

TEST_F(GpuEffectWaves, DeclaresTheNamesTheLayersSet) {
  float values[4] = {};
  EXPECT_EQ(waves->GetFloatArray("direction", values), 2u);
  EXPECT_EQ(waves->GetFloatArray("direction_n", values), 2u);
  EXPECT_EQ(waves->GetFloatArray("frequency", values), 1u);
  EXPECT_EQ(waves->GetFloatArray("amplitude", values), 1u);
  EXPECT_EQ(waves->GetFloatArray("time", values), 1u);
  EXPECT_EQ(waves->GetFloatArray("Scale", values), 0u);
  EXPECT_TRUE(waves->SetTechnique("MainFX"));
  EXPECT_TRUE(waves->SetTechnique("Main"));
  EXPECT_EQ(waves->Begin(), 1);
  waves->End();
}

TEST_F(GpuEffectWaves, MainMovesThePictureWhereTheMaskIsSetAndLeavesTheRest) {
  const Waves w;
  Prepare(w, true);
  ASSERT_TRUE(waves->SetTechnique("Main"));
  const Argb under = 0xFF102030;
  device->Clear(ClearFlags::Target, under, 1.0f);
  DrawEffectQuad();

  const Picture picture = BackBuffer();
  int moved = 0;
  for (int y : kRows) {
    for (int x : kColumns) {
      // Blended source-alpha over the target: alpha 1 replaces it, alpha 0 keeps it.
      const Argb want = MaskAt(x) > 0 ? Expected(w, x, y) : under;
      EXPECT_PRED3(Near, picture.At(x, y), want, 2) << "pixel " << x << ", " << y;
      Waves still = w;
      still.amplitude = 0;
      if (MaskAt(x) > 0 && !Near(Expected(w, x, y), Expected(still, x, y) | 0xFF000000u, 4)) ++moved;
    }
  }
  EXPECT_GE(moved, 10) << "the chosen values should move the picture visibly";
  EXPECT_TRUE(misuses.empty());
}

TEST_F(GpuEffectWaves, MainFxWritesTheWholeQuadUnmovedWhereTheMaskIsClear) {
  const Waves w;
  Prepare(w, true);
  ASSERT_TRUE(waves->SetTechnique("MainFX"));
  device->Clear(ClearFlags::Target, 0xFF102030, 1.0f);
  DrawEffectQuad();

  const Picture picture = BackBuffer();
  for (int y : kRows)
    for (int x : kColumns) EXPECT_PRED3(Near, picture.At(x, y), Expected(w, x, y), 2) << "pixel " << x << ", " << y;
  // Where the mask is clear: the picture itself, alpha 0.
  EXPECT_PRED3(Near, picture.At(50, 20),
               MakeArgb(0, 4 * 50 - 2, static_cast<std::uint32_t>(std::lround(5 * 19.5)), 0x80), 2);
}

TEST_F(GpuEffectWaves, TheWavesFollowTime) {
  Waves w;
  w.time = 2.0f;
  w.direction[0] = 0.3f;
  w.direction[1] = -1.0f;
  Prepare(w, true);
  ASSERT_TRUE(waves->SetTechnique("MainFX"));
  DrawEffectQuad();
  const Picture picture = BackBuffer();
  for (int y : kRows)
    for (int x : {5, 22, 31}) EXPECT_PRED3(Near, picture.At(x, y), Expected(w, x, y), 2) << "pixel " << x << ", " << y;
}

TEST_F(GpuEffectWaves, WithoutAMaskMainChangesNothing) {
  Prepare(Waves{}, false);
  ASSERT_TRUE(waves->SetTechnique("Main"));
  device->Clear(ClearFlags::Target, 0xFF102030, 1.0f);
  DrawEffectQuad();
  const Picture picture = BackBuffer();
  for (int y : kRows)
    for (int x : kColumns) EXPECT_EQ(picture.At(x, y), 0xFF102030u) << "pixel " << x << ", " << y;
}

}  // namespace
}  // namespace tl::gpu::test
