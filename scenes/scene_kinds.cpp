#include "scenes/scene_kinds.h"

#include "archive/factory.h"
#include "scenes/ds_2d_light.h"

namespace tl {

void RegisterSceneKinds() { RegisterScene<DS_2D_Light>(DS_2D_Light::kClassName); }

}  // namespace tl
