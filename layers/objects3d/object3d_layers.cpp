/*
 * Registers the three 3D layer classes with the item factory under their archive class names, so
 * an archive can create each one by name.
 */
#include "layers/objects3d/object3d_layers.h"

#include "archive/factory.h"
#include "layers/objects3d/array_3d_in_2d.h"
#include "layers/objects3d/butterfly.h"
#include "layers/objects3d/clock.h"

namespace tl {

void RegisterObject3DLayers() {
  RegisterLayer<DS_ButterflyConstructor>(DS_ButterflyConstructor::kClassName);
  RegisterLayer<DS_ClockConstructor>(DS_ClockConstructor::kClassName);
  RegisterLayer<DS_3D_in_2D_array_Constructor>(DS_3D_in_2D_array_Constructor::kClassName);
}

}  // namespace tl
