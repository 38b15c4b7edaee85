/*
 * Update works top-down: each frame gets its own matrix times its parent's before its children
 * update.
 */
#include "drawing/ds_frame.h"

namespace tl {

void DS_Frame::Update(const Matrix* parent) {
  if (animation) {
    animation->Apply(*this);
  } else {
    worldMatrix = localMatrix;
  }
  if (parent != nullptr) worldMatrix = worldMatrix * *parent;
  for (const std::unique_ptr<DS_Frame>& child : children) child->Update(&worldMatrix);
}

}  // namespace tl
