#pragma once
// The describe functions of the scenes and their camera (json_binder.h says
// how they are used). A special scene kind describes its DS_2D_Light part
// first, then its own fields, and joins SceneKinds() in kinds.cpp.

#include "scenes/ds_2d_light.h"
#include "scenes/dsm_camera.h"

namespace tl::pack {

template <class B>
void Describe(B& b, DSM_Camera& camera) {
  b.Field("motion", camera.motion);
  b.Field("zoom", camera.zoom);
  b.Field("speed", camera.speed);
}

template <class B>
void Describe(B& b, DS_2D_Light& scene) {
  b.Field("pictureLink", scene.PictureLink());
  b.Object("camera", scene.Camera());
}

}  // namespace tl::pack
