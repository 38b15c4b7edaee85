#pragma once
// The effect layers a project may name.

namespace tl {

// Adds the effect layers to the layer registry (archive/factory.h). Safe to
// call more than once. The underwater effect is no layer: its scene reads it.
void RegisterEffectLayers();

}  // namespace tl
