// View and projection builders: their elements, worked out by hand from the
// documented layouts, and where they send points of the view volume.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "tests/math/math_test_support.h"

namespace tl {
namespace {

constexpr float kHalfRoot2 = 0.70710678f;
constexpr float kRoot2 = 1.4142136f;

TEST(MathProjectionBuilders, MatchDocumentedLayouts) {
  struct Case {
    const char* name;
    Matrix actual;
    Matrix expected;
  };
  const Case cases[] = {
      // z = (0,0,1), x = up × z = (1,0,0), y = z × x = (0,1,0); row 3 = -(x·eye, y·eye, z·eye).
      {"LookAtLHFromFront", MatrixLookAtLH({0, 0, -1}, {0, 0, 0}, {0, 1, 0}),
       Matrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 1, 1}}}},
      // z = (1,0,1)/√2, x = up × z = (1,0,-1)/√2, y = (0,1,0), eye (2,1,0).
      {"LookAtLHOblique", MatrixLookAtLH({2, 1, 0}, {3, 1, 1}, {0, 1, 0}),
       Matrix{
           {{kHalfRoot2, 0, kHalfRoot2, 0}, {0, 1, 0, 0}, {-kHalfRoot2, 0, kHalfRoot2, 0}, {-kRoot2, -1, -kRoot2, 1}}}},
      // y scale = cot(π/8) = 2.4142136, x scale = y scale ÷ (16/9) = 1.3579951,
      // zf/(zf-zn) = 3000/2999 = 1.0003334, -zn·zf/(zf-zn) = -1.0003334.
      {"PerspectiveFovLH", MatrixPerspectiveFovLH(kPi / 4, 16.0f / 9.0f, 1, 3000),
       Matrix{{{1.3579951f, 0, 0, 0}, {0, 2.4142136f, 0, 0}, {0, 0, 1.0003334f, 1}, {0, 0, -1.0003334f, 0}}}},
      // 2/1280, 2/(0-720), 1/10000; row 3: 1280/-1280, 720/720, -5000/-10000.
      {"OrthoOffCenterLHPixels", MatrixOrthoOffCenterLH(0, 1280, 720, 0, -5000, 5000),
       Matrix{{{0.0015625f, 0, 0, 0}, {0, -0.0027777778f, 0, 0}, {0, 0, 0.0001f, 0}, {-1, 1, 0.5f, 1}}}},
      // f = 400, g = 300: 2/800, 2/600, 1/(-1-2000); row 3: 0, 0, -1/(-1-2000).
      {"OrthoOffCenterRHCentred", MatrixOrthoOffCenterRH(-400, 400, -300, 300, -1, 2000),
       Matrix{{{0.0025f, 0, 0, 0}, {0, 0.0033333333f, 0, 0}, {0, 0, -0.00049975012f, 0}, {0, 0, 0.00049975012f, 1}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(MatrixNear(c.actual, c.expected));
  }
}

TEST(MathProjectionMapping, SendsViewVolumeToClipSpace) {
  struct Case {
    const char* name;
    Matrix m;
    Vector3 point;
    Vector3 clip;
  };
  const Matrix pixels = MatrixOrthoOffCenterLH(0, 1280, 720, 0, -5000, 5000);
  const Matrix water = MatrixOrthoOffCenterRH(-400, 400, -300, 300, -1, 2000);
  const Matrix perspective = MatrixPerspectiveFovLH(kPi / 4, 16.0f / 9.0f, 1, 3000);
  const float tanHalfFov = 0.41421356f;  // tan(π/8)
  const Matrix oblique = MatrixLookAtLH({2, 1, 0}, {3, 1, 1}, {0, 1, 0});
  const Case cases[] = {
      {"pixel top-left", pixels, {0, 0, 0}, {-1, 1, 0.5f}},
      {"pixel bottom-right", pixels, {1280, 720, 0}, {1, -1, 0.5f}},
      {"pixel centre, near", pixels, {640, 360, -5000}, {0, 0, 0}},
      {"pixel bottom-left, far", pixels, {0, 720, 5000}, {-1, -1, 1}},
      {"right-handed near corner", water, {400, 300, 1}, {1, 1, 0}},
      {"right-handed far corner", water, {-400, -300, -2000}, {-1, -1, 1}},
      {"right-handed middle depth", water, {0, 0, -999.5f}, {0, 0, 0.5f}},
      {"perspective near centre", perspective, {0, 0, 1}, {0, 0, 0}},
      {"perspective far centre", perspective, {0, 0, 3000}, {0, 0, 1}},
      {"perspective top edge", perspective, {0, 10 * tanHalfFov, 10}, {0, 1, 0.9003001f}},
      {"perspective right edge", perspective, {10 * tanHalfFov * 16 / 9, 0, 10}, {1, 0, 0.9003001f}},
      {"look-at eye to origin", oblique, {2, 1, 0}, {0, 0, 0}},
      {"look-at target ahead", oblique, {3, 1, 1}, {0, 0, kRoot2}},
      {"look-at up stays up", oblique, {2, 2, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Vector3Near(Vec3TransformCoord(c.point, c.m), c.clip, {1e-6f, 1e-6f}));
  }
}

// Eye on the target, or up along the view direction, leaves axes that cannot
// be formed; they come out zero rather than NaN.
TEST(MathProjectionMapping, DegenerateLookAtStaysFinite) {
  EXPECT_TRUE(MatrixNear(MatrixLookAtLH({1, 2, 3}, {1, 2, 3}, {0, 1, 0}),
                         Matrix{{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}}}));
  // z = (0,1,0) from the view direction, x and y cannot be formed.
  EXPECT_TRUE(MatrixNear(MatrixLookAtLH({0, 0, 0}, {0, 5, 0}, {0, 1, 0}),
                         Matrix{{{0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}}}));
}

}  // namespace
}  // namespace tl
