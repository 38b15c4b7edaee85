#pragma once
// The particle families a project may name, in one table.

namespace tl {

// Adds every particle family to the layer registry (archive/factory.h). Safe
// to call more than once.
void RegisterParticleLayers();

}  // namespace tl
