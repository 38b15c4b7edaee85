#pragma once
// Rotations about the axes by angles in degrees, as the 3D layers' motions
// give them.

#include "platform/math/matrix.h"

namespace tl {

inline Matrix RotX(float degrees) { return MatrixRotationX(DegreesToRadians(degrees)); }
inline Matrix RotY(float degrees) { return MatrixRotationY(DegreesToRadians(degrees)); }
inline Matrix RotZ(float degrees) { return MatrixRotationZ(DegreesToRadians(degrees)); }

}  // namespace tl
