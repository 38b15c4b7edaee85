#pragma once
// The 3D layers a project may name: butterflies, clocks and 3D-in-2D arrays.

namespace tl {

// Registers every 3D layer class with the item factory.
void RegisterObject3DLayers();

}  // namespace tl
