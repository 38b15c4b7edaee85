#pragma once
// Every class a project may name: the slide, the scene kinds and the layer
// families, registered from each library's own table. Call it before reading
// a project (the scene player, the packer and the tools do).

namespace tl {

// Fills the three class registries (archive/factory.h). Safe to call more
// than once; later calls change nothing.
void RegisterProjectClasses();

}  // namespace tl
