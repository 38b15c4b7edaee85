// Where things land on the screen: read-back order, pre-transformed pixels,
// culling, and the row-vector matrices of transformed vertices.

#include <gtest/gtest.h>

#include "tests/gpu/gpu_test_support.h"

namespace tl::gpu::test {
namespace {

constexpr Argb kBlack = 0xFF000000;
constexpr Argb kWhite = 0xFFFFFFFF;

// Every pixel of `picture` inside [x0, x1) × [y0, y1) is `inside`, every other is `outside`.
void ExpectRect(const Picture& picture, int x0, int y0, int x1, int y1, Argb inside, Argb outside) {
  int wrong = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
      const Argb want = in ? inside : outside;
      if (!Near(picture.At(x, y), want) && ++wrong <= 5)
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << Hex(picture.At(x, y)) << ", expected " << Hex(want);
    }
  EXPECT_EQ(wrong, 0) << "pixels outside [" << x0 << ", " << x1 << ") × [" << y0 << ", " << y1 << ")";
}

TEST_F(GpuTest, ClearFillsTheBackBufferAndReadsBackAsArgb) {
  const auto desc = device->GetBackBuffer()->Desc();
  EXPECT_EQ(desc.width, kWidth);
  EXPECT_EQ(desc.height, kHeight);
  const Viewport viewport = device->GetViewport();
  EXPECT_EQ(viewport.width, kWidth);
  EXPECT_EQ(viewport.height, kHeight);

  device->Clear(ClearFlags::Target, 0x80336699, 1.0f);
  const Picture picture = BackBuffer();
  ASSERT_EQ(picture.pixels.size(), static_cast<std::size_t>(kWidth * kHeight));
  EXPECT_EQ(picture.At(0, 0), 0x80336699u);
  EXPECT_EQ(picture.At(kWidth - 1, kHeight - 1), 0x80336699u);
}

struct RectCase {
  const char* name;
  int x0, y0, x1, y1;
};

class PreTransformedRect : public GpuTest, public ::testing::WithParamInterface<RectCase> {};

// A rectangle from (x0, y0) to (x1, y1) in pixel coordinates covers exactly the
// pixels x0..x1-1, y0..y1-1: pixel centres sit on integer coordinates and
// edges through them follow the top-left rule.
TEST_P(PreTransformedRect, CoversExactlyItsPixels) {
  const RectCase& c = GetParam();
  device->Clear(ClearFlags::Target | ClearFlags::ZBuffer, kBlack, 1.0f);
  device->SetTextureStageState(0, StageState::ColorArg1, TextureArg::Diffuse);
  device->SetTextureStageState(0, StageState::ColorOp, TextureOp::SelectArg1);
  device->SetTextureStageState(0, StageState::AlphaArg1, TextureArg::Diffuse);
  DrawStrip(kRhwColor, RhwRect(static_cast<float>(c.x0), static_cast<float>(c.y0), static_cast<float>(c.x1),
                               static_cast<float>(c.y1), kWhite));
  ExpectRect(BackBuffer(), c.x0, c.y0, c.x1, c.y1, kWhite, kBlack);
}

INSTANTIATE_TEST_SUITE_P(Gpu, PreTransformedRect,
                         ::testing::Values(RectCase{"TopLeftPixel", 0, 0, 1, 1},
                                           RectCase{"BottomRightPixel", 63, 47, 64, 48},
                                           RectCase{"InnerPixel", 10, 20, 11, 21}, RectCase{"Block", 5, 7, 9, 10},
                                           RectCase{"WholeTarget", 0, 0, 64, 48},
                                           RectCase{"BeyondTheTarget", -10, -10, 100, 100}),
                         [](const auto& param) { return std::string(param.param.name); });

enum class Winding { Clockwise, CounterClockwise };

struct CullCase {
  const char* name;
  Cull cull;
  Winding winding;
  bool transformed;  // through world, view and projection rather than pre-transformed
  bool drawn;
};

class Culling : public GpuTest, public ::testing::WithParamInterface<CullCase> {};

// The winding is judged on the screen (y down): a triangle whose corners run
// clockwise there is a front face.
TEST_P(Culling, RemovesTheWindingItNames) {
  const CullCase& c = GetParam();
  device->Clear(ClearFlags::Target | ClearFlags::ZBuffer, kBlack, 1.0f);
  device->SetRenderState(RenderState::CullMode, c.cull);
  device->SetRenderState(RenderState::Lighting, false);
  device->SetTextureStageState(0, StageState::ColorArg1, TextureArg::Diffuse);
  device->SetTextureStageState(0, StageState::ColorOp, TextureOp::SelectArg1);
  // (10, 10) → (50, 10) → (10, 40) runs clockwise on the screen.
  float xs[3] = {10, 50, 10}, ys[3] = {10, 10, 40};
  if (c.winding == Winding::CounterClockwise) std::swap(xs[1], xs[2]), std::swap(ys[1], ys[2]);
  if (c.transformed) {
    device->SetTransform(TransformType::Projection, PixelOrtho(kWidth, kHeight));
    std::vector<PosColor> v;
    for (int i = 0; i < 3; ++i) v.push_back({xs[i], ys[i], 0, kWhite});
    device->SetFVF(kPosColor);
    ASSERT_TRUE(device->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, Bytes(v), sizeof(PosColor)));
  } else {
    std::vector<RhwColor> v;
    for (int i = 0; i < 3; ++i) v.push_back({xs[i], ys[i], 0, 1, kWhite});
    device->SetFVF(kRhwColor);
    ASSERT_TRUE(device->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, Bytes(v), sizeof(RhwColor)));
  }
  EXPECT_EQ(BackBuffer().At(15, 15), c.drawn ? kWhite : kBlack);
}

INSTANTIATE_TEST_SUITE_P(
    Gpu, Culling,
    ::testing::Values(
        CullCase{"NoneKeepsClockwise", Cull::None, Winding::Clockwise, false, true},
        CullCase{"NoneKeepsCounterClockwise", Cull::None, Winding::CounterClockwise, false, true},
        CullCase{"CcwKeepsClockwise", Cull::CounterClockwise, Winding::Clockwise, false, true},
        CullCase{"CcwRemovesCounterClockwise", Cull::CounterClockwise, Winding::CounterClockwise, false, false},
        CullCase{"CwRemovesClockwise", Cull::Clockwise, Winding::Clockwise, false, false},
        CullCase{"CwKeepsCounterClockwise", Cull::Clockwise, Winding::CounterClockwise, false, true},
        CullCase{"TransformedCcwKeepsClockwise", Cull::CounterClockwise, Winding::Clockwise, true, true},
        CullCase{"TransformedCcwRemovesCounterClockwise", Cull::CounterClockwise, Winding::CounterClockwise, true,
                 false},
        CullCase{"TransformedCwRemovesClockwise", Cull::Clockwise, Winding::Clockwise, true, false},
        CullCase{"TransformedCwKeepsCounterClockwise", Cull::Clockwise, Winding::CounterClockwise, true, true}),
    [](const auto& param) { return std::string(param.param.name); });

// Row vectors: the translation sits in row 3, and world × view applies the
// world first. A 4 × 4 quad at the origin, scaled by 2 in the world and moved
// by (10, 6) in the view, covers [10, 18) × [6, 14); the other order would put
// it at [20, 28) × [12, 20), a transposed upload nowhere near.
TEST_F(GpuTest, TransformsAreRowVectorsWithWorldFirst) {
  device->Clear(ClearFlags::Target | ClearFlags::ZBuffer, kBlack, 1.0f);
  device->SetRenderState(RenderState::Lighting, false);
  device->SetRenderState(RenderState::CullMode, Cull::None);
  device->SetTransform(TransformType::World, Scaling(2, 2, 1));
  device->SetTransform(TransformType::View, Translation(10, 6, 0));
  device->SetTransform(TransformType::Projection, PixelOrtho(kWidth, kHeight));
  device->SetTextureStageState(0, StageState::ColorArg1, TextureArg::Diffuse);
  device->SetTextureStageState(0, StageState::ColorOp, TextureOp::SelectArg1);
  const std::vector<PosColor> quad = {{0, 0, 0, kWhite}, {4, 0, 0, kWhite}, {0, 4, 0, kWhite}, {4, 4, 0, kWhite}};
  DrawStrip(kPosColor, quad);
  ExpectRect(BackBuffer(), 10, 6, 18, 14, kWhite, kBlack);
}

// Lighting is on by default; an unlit material with no lights is black.
TEST_F(GpuTest, TransformedVerticesAreLitByDefault) {
  device->Clear(ClearFlags::Target | ClearFlags::ZBuffer, 0xFF0000FF, 1.0f);
  device->SetTransform(TransformType::Projection, PixelOrtho(kWidth, kHeight));
  device->SetTextureStageState(0, StageState::ColorArg1, TextureArg::Diffuse);
  device->SetTextureStageState(0, StageState::ColorOp, TextureOp::SelectArg1);
  const std::vector<PosColor> quad = {{0, 0, 0, kWhite}, {64, 0, 0, kWhite}, {0, 48, 0, kWhite}, {64, 48, 0, kWhite}};
  DrawStrip(kPosColor, quad);
  EXPECT_EQ(BackBuffer().At(32, 24) & 0x00FFFFFF, 0u);
  device->SetRenderState(RenderState::Lighting, false);
  DrawStrip(kPosColor, quad);
  EXPECT_EQ(BackBuffer().At(32, 24), kWhite);
}

// z runs from 0 (near) to 1 (far), compared LESSEQUAL against the depth buffer
// by default.
TEST_F(GpuTest, DepthTestIsOnByDefaultWithZFromZeroToOne) {
  device->Clear(ClearFlags::Target | ClearFlags::ZBuffer, kBlack, 0.5f);
  device->SetTextureStageState(0, StageState::ColorArg1, TextureArg::Diffuse);
  device->SetTextureStageState(0, StageState::ColorOp, TextureOp::SelectArg1);
  std::vector<RhwColor> far = RhwRect(0, 0, 32, 48, 0xFFFF0000), near = RhwRect(32, 0, 64, 48, 0xFF00FF00);
  for (auto& v : far) v.z = 0.75f;
  for (auto& v : near) v.z = 0.25f;
  DrawStrip(kRhwColor, far);
  DrawStrip(kRhwColor, near);
  const Picture picture = BackBuffer();
  EXPECT_EQ(picture.At(10, 10), kBlack) << "behind the cleared depth of 0.5";
  EXPECT_EQ(picture.At(50, 10), 0xFF00FF00u);
}

}  // namespace
}  // namespace tl::gpu::test
