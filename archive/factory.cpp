#include "archive/factory.h"

namespace tl {

// Function-local: created by the first registration and destroyed at process exit.

ClassRegistry<SceneFactory>& SceneRegistry() {
  static ClassRegistry<SceneFactory> registry;
  return registry;
}

ClassRegistry<SlideFactory>& SlideRegistry() {
  static ClassRegistry<SlideFactory> registry;
  return registry;
}

ClassRegistry<LayerFactory>& LayerRegistry() {
  static ClassRegistry<LayerFactory> registry;
  return registry;
}

}  // namespace tl
