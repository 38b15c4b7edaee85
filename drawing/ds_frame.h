#pragma once
// DS_Frame: a node of a transform hierarchy. Sprite batches are single frames
// that keep the identity; 3D objects are trees of frames.

#include <memory>
#include <vector>

#include "archive/primitives.h"
#include "platform/math/matrix.h"
#include "platform/math/types.h"

namespace tl {

class DS_AnimationBase;

class DS_Frame {
 public:
  DS_Frame() = default;
  DS_Frame(const DS_Frame&) = delete;
  DS_Frame& operator=(const DS_Frame&) = delete;
  virtual ~DS_Frame() = default;

  // Bounding sphere of the mesh the frame draws (filled by the 3D-in-2D arrays).
  float boundRadius = 0;
  Vector3 boundCentre{};
  Matrix worldMatrix = MatrixIdentity();  // the transform used when drawing
  Matrix localMatrix = MatrixIdentity();
  DS_AnimationBase* animation = nullptr;  // null for sprites
  // Cull counter-clockwise faces while set, clockwise faces while clear.
  Flag cullCounterClockwise{true};
  std::vector<std::unique_ptr<DS_Frame>> children;
};

}  // namespace tl
