/*
 * Builds the two class registries once, through function-local statics initialised by a lambda.
 * Each later call returns the same filled object, so lookups never see a partial list. Each Add
 * pairs a class with the name that descriptions use for it, and here each name matches its class
 * name exactly. Adding a class takes one more Add line, with that class's describe function
 * visible through the includes above.
 */
#include "tools/pack/kinds.h"

#include "tools/pack/describe_layers.h"
#include "tools/pack/describe_scenes.h"
#include "tools/pack/json_binder.h"

namespace tl::pack {

KindRegistry<DS_2D_Light>& SceneKinds() {
  // C++ runs a local static's initialiser once, even with concurrent callers. Returning `made`
  // fills the static.
  static KindRegistry<DS_2D_Light> kinds = [] {
    KindRegistry<DS_2D_Light> made;
    made.Add<DS_2D_Light>("DS_2D_Light");
    made.Add<DS_FlameLight>("DS_FlameLight");
    made.Add<DS_GlassBallLight>("DS_GlassBallLight");
    made.Add<DS_MatrixCodeLight>("DS_MatrixCodeLight");
    made.Add<DS_WaterRingLight>("DS_WaterRingLight");
    made.Add<FakeUndervater>("FakeUndervater");
    made.Add<FakeLake2D>("FakeLake2D");
    return made;
  }();
  return kinds;
}

// A layer family joins with one line, beside its describe function.
KindRegistry<DS_ABObj_Constructor>& LayerKinds() {
  // The order of the Add calls is the order in which Names() lists the classes in messages.
  static KindRegistry<DS_ABObj_Constructor> kinds = [] {
    KindRegistry<DS_ABObj_Constructor> made;
    made.Add<DS_SparkleConstructor>("DS_SparkleConstructor");
    made.Add<DS_FlowConstructor>("DS_FlowConstructor");
    made.Add<DS_RainConstructor>("DS_RainConstructor");
    made.Add<DS_FishConstructor>("DS_FishConstructor");
    made.Add<DS_BirdConstructor>("DS_BirdConstructor");
    made.Add<DS_GhostConstructor>("DS_GhostConstructor");
    made.Add<DS_FogConstructor>("DS_FogConstructor");
    made.Add<DS_GodRayConstructor>("DS_GodRayConstructor");
    made.Add<DS_LightingConstructor>("DS_LightingConstructor");
    made.Add<DS_GrassConstructor>("DS_GrassConstructor");
    made.Add<DS_StatObjConstructor>("DS_StatObjConstructor");
    made.Add<DS_FlowerConstructor>("DS_FlowerConstructor");
    made.Add<DS_DischargeConstructor>("DS_DischargeConstructor");
    made.Add<DS_PatternBrush>("DS_PatternBrush");
    made.Add<DS_PatternBrushC>("DS_PatternBrushC");
    made.Add<DS_BackgroundCopy>("DS_BackgroundCopy");
    made.Add<DS_WavesFX>("DS_WavesFX");
    made.Add<DS_WaterFX>("DS_WaterFX");
    made.Add<DS_LightFX>("DS_LightFX");
    made.Add<DS_MoveFX>("DS_MoveFX");
    made.Add<DS_FireFX>("DS_FireFX");
    made.Add<DS_DischargeFXConstructor>("DS_DischargeFXConstructor");
    made.Add<DS_ButterflyConstructor>("DS_ButterflyConstructor");
    made.Add<DS_ClockConstructor>("DS_ClockConstructor");
    made.Add<DS_3D_in_2D_array_Constructor>("DS_3D_in_2D_array_Constructor");
    made.Add<DS_WAV_Constructor>("DS_WAV_Constructor");
    return made;
  }();
  return kinds;
}

}  // namespace tl::pack
