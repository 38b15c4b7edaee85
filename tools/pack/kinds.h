#pragma once
// The classes a description may name where the archive stores a class name:
// the scene of a slide and the layers of its lists. kinds.cpp fills them.

#include "tools/pack/kind_registry.h"

namespace tl {
class DS_2D_Light;
class DS_ABObj_Constructor;
}  // namespace tl

namespace tl::pack {

KindRegistry<DS_2D_Light>& SceneKinds();
KindRegistry<DS_ABObj_Constructor>& LayerKinds();

}  // namespace tl::pack
