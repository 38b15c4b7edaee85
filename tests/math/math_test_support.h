#pragma once
// Tolerant comparisons and readable printing of the math value types for tests.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <sstream>

#include "platform/math/types.h"

namespace tl {

inline void PrintTo(const Vector3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }

inline void PrintTo(const Vector4& v, std::ostream* os) {
  *os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}

inline void PrintTo(const Matrix& m, std::ostream* os) {
  for (const auto& row : m.m) {
    *os << "\n  [" << row[0] << ", " << row[1] << ", " << row[2] << ", " << row[3] << "]";
  }
}

// Elements agree within relative × |expected| + absolute. The relative part
// keeps small elements such as 1/2001 apart from 1/2000.
struct Tolerance {
  float relative = 1e-6f;
  float absolute = 1e-7f;
};

inline bool Near(float actual, float expected, Tolerance tol) {
  return std::fabs(actual - expected) <= tol.relative * std::fabs(expected) + tol.absolute;
}

inline ::testing::AssertionResult MatrixNear(const Matrix& actual, const Matrix& expected, Tolerance tol = {}) {
  std::ostringstream mismatches;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      if (!Near(actual.m[i][j], expected.m[i][j], tol)) {
        mismatches << " m[" << i << "][" << j << "] is " << actual.m[i][j] << ", expected " << expected.m[i][j] << ";";
      }
    }
  }
  if (mismatches.str().empty()) {
    return ::testing::AssertionSuccess();
  }
  std::ostringstream whole;
  PrintTo(actual, &whole);
  return ::testing::AssertionFailure() << mismatches.str() << " actual:" << whole.str();
}

inline ::testing::AssertionResult Vector3Near(const Vector3& actual, const Vector3& expected, Tolerance tol = {}) {
  if (Near(actual.x, expected.x, tol) && Near(actual.y, expected.y, tol) && Near(actual.z, expected.z, tol)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " is not near "
                                       << ::testing::PrintToString(expected);
}

inline ::testing::AssertionResult Vector4Near(const Vector4& actual, const Vector4& expected, Tolerance tol = {}) {
  if (Near(actual.x, expected.x, tol) && Near(actual.y, expected.y, tol) && Near(actual.z, expected.z, tol) &&
      Near(actual.w, expected.w, tol)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " is not near "
                                       << ::testing::PrintToString(expected);
}

}  // namespace tl
