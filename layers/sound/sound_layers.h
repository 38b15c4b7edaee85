#pragma once
// The sound layers a project may name.

namespace tl {

// Adds the sound layers to the layer registry (archive/factory.h). Safe to
// call more than once.
void RegisterSoundLayers();

}  // namespace tl
