#pragma once
// DS_Frame: a node of a transform hierarchy. Sprite batches are single frames
// that keep the identity; 3D objects are trees of frames, each frame owning
// its children and its controller.

#include <memory>
#include <vector>

#include "archive/primitives.h"
#include "drawing/animation_base.h"
#include "platform/math/matrix.h"
#include "platform/math/types.h"

namespace tl {

class DS_Frame {
 public:
  DS_Frame() = default;
  DS_Frame(const DS_Frame&) = delete;
  DS_Frame& operator=(const DS_Frame&) = delete;
  virtual ~DS_Frame() = default;

  // The frame's controller (or localMatrix without one) gives its world
  // matrix, which is then multiplied by `parent` when there is one; the
  // children follow with the new world matrix as their parent.
  void Update(const Matrix* parent);

  // Bounding sphere of the mesh the frame draws.
  float boundRadius = 0;
  Vector3 boundCentre{};
  Matrix worldMatrix = MatrixIdentity();  // the transform used when drawing
  Matrix localMatrix = MatrixIdentity();
  std::unique_ptr<DS_AnimationBase> animation;  // null for sprites
  // Cull counter-clockwise faces while set, clockwise faces while clear.
  Flag cullCounterClockwise{true};
  std::vector<std::unique_ptr<DS_Frame>> children;
};

}  // namespace tl
