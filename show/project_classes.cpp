/*
 * Registers the slide class and then each library's scene kinds and layer families, so that
 * reading a project can build every class it names.
 */
#include "show/project_classes.h"

#include "archive/factory.h"
#include "layers/effects/effect_layers.h"
#include "layers/objects3d/object3d_layers.h"
#include "layers/particles/particle_layers.h"
#include "layers/sound/sound_layers.h"
#include "scenes/scene_kinds.h"
#include "show/slide_container.h"

namespace tl {

void RegisterProjectClasses() {
  RegisterSlide<DS_SlideContainer>(DS_SlideContainer::kClassName);
  RegisterSceneKinds();
  RegisterParticleLayers();
  RegisterEffectLayers();
  RegisterObject3DLayers();
  RegisterSoundLayers();
}

}  // namespace tl
