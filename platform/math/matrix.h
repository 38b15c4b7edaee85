#pragma once
// Matrix builders and operations in the row-vector convention of types.h:
// p' = p × M, MatrixMultiply(a, b) applies a first, translation in row 3.
// Every builder lays its elements out exactly as the D3DX function of the same
// name does, so that code reading single elements (a projection's m[2][2], a
// view's translation row) gets the values it expects. Single precision
// throughout, as there.

#include <optional>

#include "platform/math/types.h"

namespace tl {

// π rounded to float: 3.1415927.
inline constexpr float kPi = 3.1415927f;

// degrees × 2 × π ÷ 360, evaluated left to right in float, so that every
// caller's angles round the same way.
constexpr float DegreesToRadians(float degrees) { return degrees * 2.0f * kPi / 360.0f; }

Matrix MatrixIdentity();
// a × b: a point transformed by the result goes through a first, then b.
// Each element adds its four products to +0 in the order k = 0..3, so an
// element whose products are all -0 is +0.
Matrix MatrixMultiply(const Matrix& a, const Matrix& b);
Matrix operator*(const Matrix& a, const Matrix& b);
Matrix MatrixTranspose(const Matrix& m);

float MatrixDeterminant(const Matrix& m);
// The inverse, or no value when m has none: a determinant of exactly zero, or
// input so extreme that the determinant or an element of the inverse is not a
// finite float (infinities or NaN would otherwise spread into every draw).
std::optional<Matrix> MatrixInverse(const Matrix& m);

Matrix MatrixTranslation(float x, float y, float z);
Matrix MatrixScaling(float sx, float sy, float sz);

// Left-handed rotations by `angle` radians. A positive angle turns +y towards
// +z (X), +z towards +x (Y) and +x towards +y (Z).
Matrix MatrixRotationX(float angle);
Matrix MatrixRotationY(float angle);
Matrix MatrixRotationZ(float angle);

// A left-handed view matrix: eye to the origin, the direction to `at` along +z,
// `up` towards +y. If eye == at or up is parallel to the view direction, the
// axes that cannot be formed are zero (a degenerate matrix, but no NaN).
Matrix MatrixLookAtLH(const Vector3& eye, const Vector3& at, const Vector3& up);

// Left-handed perspective: `fovy` is the vertical field of view in radians,
// `aspect` is width ÷ height; view depth zn maps to 0 and zf to 1.
// Needs 0 < fovy < π, aspect ≠ 0 and zn ≠ zf.
Matrix MatrixPerspectiveFovLH(float fovy, float aspect, float zn, float zf);

// Orthographic projections of the box [l, r] × [b, t] onto x, y in [-1, 1].
// Left-handed: view depth zn maps to 0, zf to 1.
// Right-handed: view depth -zn maps to 0, -zf to 1 (the camera looks down -z).
// Need l ≠ r, b ≠ t and zn ≠ zf.
Matrix MatrixOrthoOffCenterLH(float l, float r, float b, float t, float zn, float zf);
Matrix MatrixOrthoOffCenterRH(float l, float r, float b, float t, float zn, float zf);

}  // namespace tl
