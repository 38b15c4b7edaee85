/*
 * Fills the layer registry with the particle families. There is one RegisterLayer call per class,
 * keyed by the class's own kClassName, so the name a family writes in its header and the name it
 * is registered under come from one constant.
 */
#include "layers/particles/particle_layers.h"

#include "archive/factory.h"
#include "layers/particles/bird_constructor.h"
#include "layers/particles/discharge_constructor.h"
#include "layers/particles/discharge_fx_constructor.h"
#include "layers/particles/fish_constructor.h"
#include "layers/particles/flow_constructor.h"
#include "layers/particles/flower_constructor.h"
#include "layers/particles/fog_constructor.h"
#include "layers/particles/ghost_constructor.h"
#include "layers/particles/god_ray_constructor.h"
#include "layers/particles/grass_constructor.h"
#include "layers/particles/lighting_constructor.h"
#include "layers/particles/rain_constructor.h"
#include "layers/particles/sparkle_constructor.h"
#include "layers/particles/stat_obj_constructor.h"

namespace tl {

// Registers fourteen families, one line each; the order of the calls carries no meaning that this
// code shows.
void RegisterParticleLayers() {
  // A new family needs its header included above and its own line here, keyed by its kClassName
  // like the others.
  RegisterLayer<DS_GodRayConstructor>(DS_GodRayConstructor::kClassName);
  RegisterLayer<DS_SparkleConstructor>(DS_SparkleConstructor::kClassName);
  RegisterLayer<DS_FlowConstructor>(DS_FlowConstructor::kClassName);
  RegisterLayer<DS_FishConstructor>(DS_FishConstructor::kClassName);
  RegisterLayer<DS_GhostConstructor>(DS_GhostConstructor::kClassName);
  RegisterLayer<DS_BirdConstructor>(DS_BirdConstructor::kClassName);
  RegisterLayer<DS_FogConstructor>(DS_FogConstructor::kClassName);
  RegisterLayer<DS_LightingConstructor>(DS_LightingConstructor::kClassName);
  RegisterLayer<DS_GrassConstructor>(DS_GrassConstructor::kClassName);
  RegisterLayer<DS_RainConstructor>(DS_RainConstructor::kClassName);
  RegisterLayer<DS_StatObjConstructor>(DS_StatObjConstructor::kClassName);
  RegisterLayer<DS_FlowerConstructor>(DS_FlowerConstructor::kClassName);
  RegisterLayer<DS_DischargeConstructor>(DS_DischargeConstructor::kClassName);
  RegisterLayer<DS_DischargeFXConstructor>(DS_DischargeFXConstructor::kClassName);
}

}  // namespace tl
