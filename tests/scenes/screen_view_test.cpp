// The screen view without a device: the fit of a picture for each picture
// position (where its pixels land, the bars, the ratios), and the camera.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "drawing/screen_view.h"
#include "platform/math/matrix.h"

namespace tl {
namespace {

struct Point2 {
  float x = 0, y = 0;
};

// Where picture point (x, y) lands in target pixels under `m` (picture to
// clip space, as the view and projection of a tw × th fit make it).
Point2 ToTarget(const Matrix& m, float x, float y, float tw, float th) {
  // Treats the point as a row vector times m, with the translation in row 3, and assumes w is 1.
  // It then maps clip x from −1…1 to 0…tw and flips y, because clip y grows upward while pixel
  // rows grow downward. For example, cx = −1 gives 0 and cy = 1 gives row 0.
  const float cx = x * m.m[0][0] + y * m.m[1][0] + m.m[3][0];
  const float cy = x * m.m[0][1] + y * m.m[1][1] + m.m[3][1];
  return {(cx + 1) * 0.5f * tw, (1 - cy) * 0.5f * th};
}

// A quad's extent.
struct Extent {
  float left = 0, top = 0, right = 0, bottom = 0;
};
Extent ExtentOf(const BarQuad& quad) {
  // Starting from the first vertex means min and max need no sentinel values.
  Extent e{quad[0].x, quad[0].y, quad[0].x, quad[0].y};
  for (const DX_V::TLC& v : quad) {
    e.left = std::min(e.left, v.x);
    e.right = std::max(e.right, v.x);
    e.top = std::min(e.top, v.y);
    e.bottom = std::max(e.bottom, v.y);
  }
  return e;
}

struct FitCase {
  const char* name;
  PictureSize picture;
  std::int32_t position;
  // The image matrix: scale and offset of the contained rectangle.
  float imageScale, imageX, imageY;
  // Left, right, top and bottom bars.
  Extent bars[4];
  // In every case this equals 1 ÷ imageScale: 1600 ÷ 1280 = 1.25, 1600 ÷ 1024 = 1.5625 and 640 ÷
  // 1280 = 0.5.
  float pixelRatio;
  // The output's size over the contained rectangle's size on each axis: 1024 ÷ 720 for the wide
  // picture and 1280 ÷ 576 for the tall one.
  float ratioX, ratioY;
  // Compared with 1 ÷ inverseFill. Fit leaves both at 1, Stretch scales only the short axis, and
  // Fill scales both axes by that axis's ratio.
  float fillX, fillY;
  // Where the picture's top-left corner and its centre land.
  Point2 corner, centre;
};

// Lets gtest print a failing case by its name.
std::ostream& operator<<(std::ostream& out, const FitCase& c) { return out << c.name; }

// The output size used by every Fit call in this file, so ToTarget maps clip space onto it.
constexpr float kTw = 1280, kTh = 1024;
constexpr float kTall = 1024.0f / 720.0f;  // output height ÷ letterboxed height

// A 1600 × 900 picture on a 1280 × 1024 output letterboxes to 1280 × 720 at
// (0, 152); a 900 × 1600 one pillarboxes to 576 × 1024 at (352, 0).
const FitCase kFitCases[] = {
    {"WideFit",
     {1600, 900},
     kPositionFit,
     0.8f,
     0,
     152,
     {{0, 0, 0, 720}, {1280, 0, 1280, 720}, {0, 0, 1280, 153}, {0, 872, 1280, 1025}},
     1.25f,
     1,
     kTall,
     1,
     1,
     {0, 152},
     {640, 512}},
    // The picture covers the output exactly and loses its aspect.
    {"WideStretch",
     {1600, 900},
     kPositionStretch,
     0.8f,
     0,
     152,
     {{0, 0, 0, 720}, {1280, 0, 1280, 720}, {0, 0, 1280, 153}, {0, 872, 1280, 1025}},
     1.25f,
     1,
     kTall,
     1,
     kTall,
     {0, 0},
     {640, 512}},
    // The aspect is kept and about 1125 of the 1600 columns show, centred.
    {"WideFill",
     {1600, 900},
     kPositionFill,
     0.8f,
     0,
     152,
     {{0, 0, 0, 720}, {1280, 0, 1280, 720}, {0, 0, 1280, 153}, {0, 872, 1280, 1025}},
     1.25f,
     1,
     kTall,
     kTall,
     kTall,
     {-(1600 * kTall * 0.8f - 1280) / 2, 0},
     {640, 512}},
    {"TallFit",
     {900, 1600},
     kPositionFit,
     0.64f,
     352,
     0,
     {{0, 0, 353, 1024}, {928, 0, 1281, 1024}, {0, 0, 576, 0}, {0, 1024, 576, 1024}},
     1.5625f,
     1280.0f / 576.0f,
     1,
     1,
     1,
     {352, 0},
     {640, 512}},
    {"TallFill",
     {900, 1600},
     kPositionFill,
     0.64f,
     352,
     0,
     {{0, 0, 353, 1024}, {928, 0, 1281, 1024}, {0, 0, 576, 0}, {0, 1024, 576, 1024}},
     1.5625f,
     1280.0f / 576.0f,
     1,
     1280.0f / 576.0f,
     1280.0f / 576.0f,
     {0, -(1600 * 0.64f * 1280.0f / 576.0f - 1024) / 2},
     {640, 512}},
    // Matching aspects: no bars at all.
    {"SameAspect",
     {640, 512},
     kPositionFit,
     2,
     0,
     0,
     {{0, 0, 0, 1024}, {1280, 0, 1280, 1024}, {0, 0, 1280, 0}, {0, 1024, 1280, 1024}},
     0.5f,
     1,
     1,
     1,
     1,
     {0, 0},
     {640, 512}},
};

class FitTest : public ::testing::TestWithParam<FitCase> {};

// For WideFill the filled width is 1600 × 0.8 × 1.4222 ≈ 1820.4, so the corner lands at −(1820.4 −
// 1280) ÷ 2 ≈ −270.2. TallFill likewise puts it at y ≈ −625.8.
TEST_P(FitTest, PlacesThePictureTheBarsAndTheRatios) {
  const FitCase& c = GetParam();
  ScreenView view;
  view.Fit(nullptr, 1280, 1024, c.picture, c.position, false);

  EXPECT_EQ(view.position, c.position);
  EXPECT_EQ(view.pictureWidth, c.picture.width);
  EXPECT_EQ(view.pictureHeight, c.picture.height);
  EXPECT_FLOAT_EQ(view.imageMatrix.m[0][0], c.imageScale);
  EXPECT_FLOAT_EQ(view.imageMatrix.m[1][1], c.imageScale);
  EXPECT_FLOAT_EQ(view.imageMatrix.m[3][0], c.imageX);
  EXPECT_FLOAT_EQ(view.imageMatrix.m[3][1], c.imageY);
  const char* barNames[] = {"left", "right", "top", "bottom"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(barNames[i]);
    const Extent e = ExtentOf(view.bars[static_cast<std::size_t>(i)]);
    EXPECT_FLOAT_EQ(e.left, c.bars[i].left);
    EXPECT_FLOAT_EQ(e.top, c.bars[i].top);
    EXPECT_FLOAT_EQ(e.right, c.bars[i].right);
    EXPECT_FLOAT_EQ(e.bottom, c.bars[i].bottom);
    // Each bar's colour is checked on its first vertex only.
    EXPECT_EQ(view.bars[static_cast<std::size_t>(i)][0].color, kBarColor);
  }
  EXPECT_FLOAT_EQ(view.pixelRatio, c.pixelRatio);
  EXPECT_FLOAT_EQ(view.ratioX, c.ratioX);
  EXPECT_FLOAT_EQ(view.ratioY, c.ratioY);
  // The view keeps only the inverses of the fill, so they are inverted back before being compared
  // with the table.
  EXPECT_FLOAT_EQ(1 / view.inverseFillX, c.fillX);
  EXPECT_FLOAT_EQ(1 / view.inverseFillY, c.fillY);

  // An identity object matrix leaves the view and projection of the picture alone.
  const Matrix toClip = view.ObjectViewProjection(MatrixIdentity());
  const auto W = static_cast<float>(c.picture.width), H = static_cast<float>(c.picture.height);
  const Point2 corner = ToTarget(toClip, 0, 0, kTw, kTh);
  EXPECT_NEAR(corner.x, c.corner.x, 0.01);
  EXPECT_NEAR(corner.y, c.corner.y, 0.01);
  const Point2 centre = ToTarget(toClip, W / 2, H / 2, kTw, kTh);
  EXPECT_NEAR(centre.x, c.centre.x, 0.01);
  EXPECT_NEAR(centre.y, c.centre.y, 0.01);
}

// Each instance is named after its case, so the names must stay valid test identifiers.
INSTANTIATE_TEST_SUITE_P(Positions, FitTest, ::testing::ValuesIn(kFitCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(ScreenViewTest, StretchCoversTheOutputAndFillShowsTheMiddleColumns) {
  ScreenView view;
  view.Fit(nullptr, 1280, 1024, {1600, 900}, kPositionStretch, false);
  const Point2 far = ToTarget(view.ObjectViewProjection(MatrixIdentity()), 1600, 900, kTw, kTh);
  EXPECT_NEAR(far.x, 1280, 0.01);
  EXPECT_NEAR(far.y, 1024, 0.01);

  view.Fit(nullptr, 1280, 1024, {1600, 900}, kPositionFill, false);
  const Matrix toClip = view.ObjectViewProjection(MatrixIdentity());
  // The picture columns that land on the output's left and right edges.
  const float perColumn = ToTarget(toClip, 1, 0, kTw, kTh).x - ToTarget(toClip, 0, 0, kTw, kTh).x;
  const float firstColumn = -ToTarget(toClip, 0, 0, kTw, kTh).x / perColumn;
  EXPECT_NEAR(1280 / perColumn, 1125, 0.5);
  EXPECT_NEAR(firstColumn, (1600 - 1125) / 2.0f, 0.5);
  EXPECT_NEAR(view.PlacementOffsetX(), -firstColumn, 0.5) << "translation ÷ scale of the fill";
}

TEST(ScreenViewTest, AZeroSizeFitsAsOnePixelInsteadOfDividingByZero) {
  ScreenView view;
  // Zero output and zero picture. Only finiteness is checked, not any particular value.
  view.Fit(nullptr, 0, 0, {0, 0}, kPositionStretch, false);
  EXPECT_EQ(view.pictureWidth, 0u);
  for (const float value : {view.pixelRatio, view.ratioX, view.ratioY, view.inverseFillX, view.inverseFillY,
                            view.imageMatrix.m[0][0], view.projection.m[0][0]}) {
    EXPECT_TRUE(std::isfinite(value));
  }
}

TEST(ScreenViewTest, ToTargetKeepsTheTargetsPixelsAndTheOffscreenPositionLeavesTheCameraOut) {
  ScreenView view;
  view.Fit(nullptr, 512, 512, {1600, 900}, kPositionOffscreen, true);
  // Like Stretch: the picture covers the target.
  const Point2 far = ToTarget(view.ObjectViewProjection(MatrixIdentity()), 1600, 900, 512, 512);
  EXPECT_NEAR(far.x, 512, 0.01);
  EXPECT_NEAR(far.y, 512, 0.01);
  const Matrix withoutCamera = view.ObjectViewProjection(MatrixIdentity());
  // In the offscreen position a zoom-2, panned camera leaves the object's projection unchanged.
  view.SetCamera(2, 0.5f, -0.5f);
  EXPECT_EQ(view.ObjectViewProjection(MatrixIdentity()), withoutCamera);
  // The picture's own matrix carries the fill only in this position.
  EXPECT_EQ(view.PictureViewProjection(), withoutCamera);

  view.Fit(nullptr, 512, 512, {1600, 900}, kPositionFit, true);
  // Refitting keeps the zoom-2 camera set above. It is the only difference, because SetCamera(1,
  // 0, 0) alone makes the two projections equal.
  EXPECT_NE(view.ObjectViewProjection(MatrixIdentity()), view.PictureViewProjection());
  view.SetCamera(1, 0, 0);
  EXPECT_EQ(view.ObjectViewProjection(MatrixIdentity()), view.PictureViewProjection());
}

TEST(ScreenViewTest, ZoomOneIsTheIdentityForEveryPan) {
  ScreenView view;
  view.Fit(nullptr, 1280, 1024, {1600, 900}, kPositionFit, false);
  for (const float pan : {-1.0f, -0.3f, 0.0f, 0.7f, 1.0f}) {
    // Zoom 1 gives an identity camera whatever the pan, including the extremes ±1.
    view.SetCamera(1, pan, -pan);
    EXPECT_EQ(view.cameraMatrix, MatrixIdentity()) << "pan " << pan;
  }
}

TEST(ScreenViewTest, PanKeepsItsEdgeOfThePictureInPlace) {
  ScreenView view;
  view.Fit(nullptr, 1280, 1024, {1600, 900}, kPositionFit, false);
  const auto land = [&](float x, float y) {
    const Matrix& c = view.cameraMatrix;
    // Reads only the camera's scale and translation terms, so this check ignores any other matrix
    // entries.
    return Point2{x * c.m[0][0] + c.m[3][0], y * c.m[1][1] + c.m[3][1]};
  };
  view.SetCamera(1.5f, -1, -1);  // the top-left corner stays
  EXPECT_NEAR(land(0, 0).x, 0, 1e-3);
  EXPECT_NEAR(land(0, 0).y, 0, 1e-3);
  view.SetCamera(1.5f, 1, 1);  // the bottom-right corner stays
  EXPECT_NEAR(land(1600, 900).x, 1600, 1e-3);
  EXPECT_NEAR(land(1600, 900).y, 900, 1e-3);
  view.SetCamera(1.5f, 0, 0);  // the centre stays
  EXPECT_NEAR(land(800, 450).x, 800, 1e-3);
  EXPECT_NEAR(land(800, 450).y, 450, 1e-3);
  // In general x lands at z·x + (pan + 1)·(1 − z)·W ÷ 2.
  view.SetCamera(2, 0.5f, 0);
  // With z = 2 and pan 0.5, x = 100 lands at 200 + 1.5 × (−1) × 800 = −1000.
  EXPECT_NEAR(land(100, 0).x, 2 * 100 + 1.5f * -1 * 1600 / 2, 1e-2);
  // The placement offset is that translation divided by the zoom: −1200 ÷ 2 = −600.
  EXPECT_NEAR(view.PlacementOffsetX(), 1.5f * -0.5f * 1600 / 2, 1e-2);
}

TEST(ScreenViewTest, AZeroZoomLeavesThePictureUnzoomed) {
  ScreenView view;
  view.Fit(nullptr, 1280, 1024, {1600, 900}, kPositionFit, false);
  // A zoom of 0 is taken as no zoom, even with the extreme pans −1 and 1.
  view.SetCamera(0, -1, 1);
  EXPECT_EQ(view.cameraMatrix, MatrixIdentity());
}

TEST(ScreenViewTest, BarsStartEmptyAndCreateBarsCoversTheBackBuffer) {
  ScreenView view;
  // A fresh view starts in the Fit position with every bar of zero size.
  EXPECT_EQ(view.position, kPositionFit);
  for (const BarQuad& bar : view.bars) {
    const Extent e = ExtentOf(bar);
    EXPECT_EQ(e.right - e.left, 0);
    EXPECT_EQ(e.bottom - e.top, 0);
  }
  // CreateBars makes all four bars cover the whole 800 × 600 back buffer, each in kBarColor,
  // checked here on the last vertex.
  view.CreateBars({800, 600});
  for (const BarQuad& bar : view.bars) {
    const Extent e = ExtentOf(bar);
    EXPECT_EQ(e.left, 0);
    EXPECT_EQ(e.top, 0);
    EXPECT_EQ(e.right, 800);
    EXPECT_EQ(e.bottom, 600);
    EXPECT_EQ(bar[3].color, kBarColor);
  }
}

}  // namespace
}  // namespace tl
