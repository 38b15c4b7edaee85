#include "tools/pack/kinds.h"

#include "tools/pack/describe_layers.h"
#include "tools/pack/describe_scenes.h"
#include "tools/pack/json_binder.h"

namespace tl::pack {

KindRegistry<DS_2D_Light>& SceneKinds() {
  static KindRegistry<DS_2D_Light> kinds = [] {
    KindRegistry<DS_2D_Light> made;
    made.Add<DS_2D_Light>("DS_2D_Light");
    return made;
  }();
  return kinds;
}

// A layer family joins with one line, beside its describe function.
KindRegistry<DS_ABObj_Constructor>& LayerKinds() {
  static KindRegistry<DS_ABObj_Constructor> kinds = [] {
    KindRegistry<DS_ABObj_Constructor> made;
    made.Add<DS_SparkleConstructor>("DS_SparkleConstructor");
    made.Add<DS_FlowConstructor>("DS_FlowConstructor");
    made.Add<DS_RainConstructor>("DS_RainConstructor");
    made.Add<DS_WAV_Constructor>("DS_WAV_Constructor");
    return made;
  }();
  return kinds;
}

}  // namespace tl::pack
