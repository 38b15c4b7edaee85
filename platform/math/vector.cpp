#include "platform/math/vector.h"

#include <cmath>

namespace tl {

Vector3 operator+(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

Vector3 operator-(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Vector3 operator-(const Vector3& v) { return {-v.x, -v.y, -v.z}; }

Vector3 operator*(const Vector3& v, float s) { return {v.x * s, v.y * s, v.z * s}; }

Vector3 operator*(float s, const Vector3& v) { return v * s; }

float Vec3Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vector3 Vec3Cross(const Vector3& a, const Vector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Vec3LengthSq(const Vector3& v) { return Vec3Dot(v, v); }

float Vec3Length(const Vector3& v) { return std::sqrt(Vec3LengthSq(v)); }

Vector3 Vec3Normalize(const Vector3& v) {
  const float length = Vec3Length(v);
  if (length == 0.0f) {
    return {};
  }
  return {v.x / length, v.y / length, v.z / length};
}

Vector3 Vec3TransformCoord(const Vector3& v, const Matrix& m) {
  const Vector4 p = Vec3Transform(v, m);
  if (p.w == 0.0f) {
    return {p.x, p.y, p.z};
  }
  return {p.x / p.w, p.y / p.w, p.z / p.w};
}

Vector3 Vec3TransformNormal(const Vector3& v, const Matrix& m) {
  const auto column = [&](int c) { return v.x * m.m[0][c] + v.y * m.m[1][c] + v.z * m.m[2][c]; };
  return {column(0), column(1), column(2)};
}

Vector4 Vec3Transform(const Vector3& v, const Matrix& m) { return Vec4Transform({v.x, v.y, v.z, 1.0f}, m); }

Vector4 Vec4Transform(const Vector4& v, const Matrix& m) {
  const auto column = [&](int c) { return v.x * m.m[0][c] + v.y * m.m[1][c] + v.z * m.m[2][c] + v.w * m.m[3][c]; };
  return {column(0), column(1), column(2), column(3)};
}

}  // namespace tl
