#include "platform/math/matrix.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/math/vector.h"
#include "tests/math/math_test_support.h"

namespace tl {
namespace {

// Expected values below are worked out by hand from the documented element
// layouts, with cos 30° = 0.8660254 and sin 30° = 0.5.
constexpr float kCos30 = 0.8660254f;
constexpr float kSin30 = 0.5f;

TEST(MathMatrixBuilders, MatchDocumentedLayouts) {
  struct Case {
    const char* name;
    Matrix actual;
    Matrix expected;
  };
  const Case cases[] = {
      {"Identity", MatrixIdentity(), Matrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}},
      {"Translation", MatrixTranslation(2, -3, 4), Matrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {2, -3, 4, 1}}}},
      {"Scaling", MatrixScaling(2, 3, -1), Matrix{{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}}}},
      {"RotationX", MatrixRotationX(kPi / 6),
       Matrix{{{1, 0, 0, 0}, {0, kCos30, kSin30, 0}, {0, -kSin30, kCos30, 0}, {0, 0, 0, 1}}}},
      {"RotationY", MatrixRotationY(kPi / 6),
       Matrix{{{kCos30, 0, -kSin30, 0}, {0, 1, 0, 0}, {kSin30, 0, kCos30, 0}, {0, 0, 0, 1}}}},
      {"RotationZ", MatrixRotationZ(kPi / 6),
       Matrix{{{kCos30, kSin30, 0, 0}, {-kSin30, kCos30, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}},
      {"Transpose", MatrixTranspose(Matrix{{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}}),
       Matrix{{{1, 5, 9, 13}, {2, 6, 10, 14}, {3, 7, 11, 15}, {4, 8, 12, 16}}}},
      // Integer matrices, so the product is exact: row i of a times column j of b.
      {"Multiply",
       MatrixMultiply(Matrix{{{1, 2, 0, 1}, {0, 1, 3, 0}, {2, 0, 1, 1}, {1, 1, 0, 2}}},
                      Matrix{{{2, 0, 1, 0}, {1, 3, 0, 1}, {0, 1, 2, 0}, {1, 0, 0, 1}}}),
       Matrix{{{5, 6, 1, 3}, {1, 6, 6, 1}, {5, 1, 4, 1}, {5, 3, 1, 3}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(MatrixNear(c.actual, c.expected));
  }
}

// A quarter turn sends one axis onto the next, as the left-handed builders do.
TEST(MathMatrixRotation, QuarterTurnsMoveAxesLeftHanded) {
  struct Case {
    const char* name;
    Matrix rotation;
    Vector3 from;
    Vector3 to;
  };
  const Case cases[] = {
      {"X: +y to +z", MatrixRotationX(kPi / 2), {0, 1, 0}, {0, 0, 1}},
      {"Y: +z to +x", MatrixRotationY(kPi / 2), {0, 0, 1}, {1, 0, 0}},
      {"Z: +x to +y", MatrixRotationZ(kPi / 2), {1, 0, 0}, {0, 1, 0}},
      {"Z negative: +x to -y", MatrixRotationZ(-kPi / 2), {1, 0, 0}, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Vector3Near(Vec3TransformCoord(c.from, c.rotation), c.to));
  }
}

// Row vectors: in a × b, a acts first. Moving x = 1 by 10 and then turning a
// quarter about z ends on the y axis; turning first leaves the move along x.
TEST(MathMatrixOrder, LeftOperandActsFirst) {
  const Matrix move = MatrixTranslation(10, 0, 0);
  const Matrix turn = MatrixRotationZ(kPi / 2);
  const Vector3 p{1, 0, 0};
  EXPECT_TRUE(Vector3Near(Vec3TransformCoord(p, move * turn), {0, 11, 0}, {1e-6f, 1e-5f}));
  EXPECT_TRUE(Vector3Near(Vec3TransformCoord(p, turn * move), {10, 1, 0}, {1e-6f, 1e-5f}));
}

TEST(MathMatrixOrder, TransformingByProductEqualsTransformingInTurn) {
  struct Case {
    const char* name;
    Matrix a;
    Matrix b;
  };
  const Case cases[] = {
      {"translate, rotate", MatrixTranslation(1, 2, 3), MatrixRotationY(0.7f)},
      {"rotate, scale", MatrixRotationX(-1.2f), MatrixScaling(2, -1, 0.5f)},
      {"view, projection", MatrixLookAtLH({3, 4, -5}, {0, 0, 0}, {0, 1, 0}),
       MatrixPerspectiveFovLH(kPi / 4, 16.0f / 9.0f, 1, 3000)},
      {"general", Matrix{{{1, 2, 0, 1}, {0, 1, 3, 0}, {2, 0, 1, 1}, {1, 1, 0, 2}}},
       Matrix{{{2, 0, 1, 0}, {1, 3, 0, 1}, {0, 1, 2, 0}, {1, 0, 0, 1}}}},
  };
  const Vector4 p{1.5f, -2, 3, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Vector4Near(Vec4Transform(p, c.a * c.b), Vec4Transform(Vec4Transform(p, c.a), c.b), {1e-5f, 1e-5f}));
  }
}

// Bit for bit: the device uploads world × view as it comes out of here.
TEST(MathMatrixMultiply, SumsEachElementFromPositiveZeroInOrder) {
  struct Case {
    const char* name;
    float row[4];
    float column[4];
    float expected;
  };
  const Case cases[] = {
      // 1e8 + 1 rounds back to 1e8: only k = 0, 1, 2, 3 in turn ends at 1 (pairs or reversed give 0).
      {"left to right", {1e8f, 1, -1e8f, 1}, {1, 1, 1, 1}, 1.0f},
      // Each product is -0; added to +0 they stay +0.
      {"all products -0", {0, 0, 0, 0}, {-1, -2, -3, -4}, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Matrix a, b;
    for (int k = 0; k < 4; ++k) {
      a.m[0][k] = c.row[k];
      b.m[k][0] = c.column[k];
    }
    EXPECT_EQ(std::bit_cast<std::uint32_t>(MatrixMultiply(a, b).m[0][0]), std::bit_cast<std::uint32_t>(c.expected));
  }
}

TEST(MathMatrixInverse, GeneralMatrixHasExactInverseAndDeterminant) {
  const Matrix a{{{1, 2, 0, 1}, {0, 1, 3, 0}, {2, 0, 1, 1}, {1, 1, 0, 2}}};
  EXPECT_FLOAT_EQ(MatrixDeterminant(a), 16.0f);
  const std::optional<Matrix> inverse = MatrixInverse(a);
  ASSERT_TRUE(inverse.has_value());
  // The adjugate divided by 16, worked out by cofactors.
  const Matrix expected{{{5 / 16.0f, -3 / 16.0f, 9 / 16.0f, -7 / 16.0f},
                         {9 / 16.0f, 1 / 16.0f, -3 / 16.0f, -3 / 16.0f},
                         {-3 / 16.0f, 5 / 16.0f, 1 / 16.0f, 1 / 16.0f},
                         {-7 / 16.0f, 1 / 16.0f, -3 / 16.0f, 13 / 16.0f}}};
  EXPECT_TRUE(MatrixNear(*inverse, expected));
}

TEST(MathMatrixInverse, DeterminantOfBuilders) {
  EXPECT_FLOAT_EQ(MatrixDeterminant(MatrixScaling(2, 3, 4)), 24.0f);
  EXPECT_FLOAT_EQ(MatrixDeterminant(MatrixTranslation(5, -6, 7)), 1.0f);
  EXPECT_NEAR(MatrixDeterminant(MatrixRotationZ(0.3f) * MatrixRotationX(1.1f)), 1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(MatrixDeterminant(MatrixScaling(-1, 1, 1)), -1.0f);
}

TEST(MathMatrixInverse, ProductWithInverseIsIdentity) {
  struct Case {
    const char* name;
    Matrix m;
  };
  const Case cases[] = {
      {"rotate, scale, translate", MatrixRotationY(0.4f) * MatrixScaling(2, 0.5f, -3) * MatrixTranslation(7, -8, 9)},
      // The eye placement whose inverse is a view matrix.
      {"eye", MatrixRotationX(-kPi / 2) * MatrixTranslation(0, 250, 0)},
      {"look-at", MatrixLookAtLH({3, 4, -5}, {1, 0, 2}, {0, 1, 0})},
      {"perspective", MatrixPerspectiveFovLH(kPi / 4, 16.0f / 9.0f, 1, 3000)},
      {"orthographic", MatrixOrthoOffCenterLH(0, 1280, 720, 0, -5000, 5000)},
  };
  const Tolerance tol{0, 1e-5f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Matrix> inverse = MatrixInverse(c.m);
    ASSERT_TRUE(inverse.has_value());
    EXPECT_TRUE(MatrixNear(*inverse * c.m, MatrixIdentity(), tol));
    EXPECT_TRUE(MatrixNear(c.m * *inverse, MatrixIdentity(), tol));
  }
}

TEST(MathMatrixInverse, SingularMatrixHasNone) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    Matrix m;
  };
  const Case cases[] = {
      {"zero", Matrix{}},
      {"flattened z", MatrixScaling(1, 0, 1)},
      {"flattened then moved", MatrixScaling(1, 1, 0) * MatrixTranslation(1, 2, 3)},
      {"two equal rows", Matrix{{{1, 2, 0, 1}, {0, 1, 3, 0}, {2, 0, 1, 1}, {1, 2, 0, 1}}}},
      {"rows linearly dependent", Matrix{{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}}},
      {"not a number", Matrix{{{1, 0, 0, 0}, {0, nan, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(MatrixInverse(c.m).has_value());
  }
}

TEST(MathDegreesToRadians, ConvertsInSinglePrecision) {
  struct Case {
    float degrees;
    float radians;
  };
  // The float constants the scenes use (10° = 0.1745329 and so on).
  const Case cases[] = {{0, 0},           {10, 0.1745329f},   {45, 0.7853982f},
                        {90, 1.5707964f}, {-90, -1.5707964f}, {180, 3.1415927f},
                        {360, 6.2831855f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    EXPECT_FLOAT_EQ(DegreesToRadians(c.degrees), c.radians);
  }
}

}  // namespace
}  // namespace tl
