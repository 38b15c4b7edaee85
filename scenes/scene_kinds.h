#pragma once
// The scene kinds a project may name, in one table.

namespace tl {

// Adds every scene kind to the scene registry (archive/factory.h). Safe to
// call more than once.
void RegisterSceneKinds();

}  // namespace tl
