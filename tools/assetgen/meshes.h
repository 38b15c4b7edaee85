#pragma once
// Every mesh tessaloom-assetgen can model, by the name given on its command
// line, written as DirectX .x text. The stock 3D layers' meshes:
//   butterfly-body-mesh  the body along z, head at +z, top at −y ("DDS" 68)
//   butterfly-wing-mesh  one wing flat in the xz plane, hinged on z, towards +x ("DDS" 69)
//   plate-mesh           a 100 × 100 plate in the xz plane centred at the origin,
//                        u = 0.5 + x ÷ 100, v = 0.5 − z ÷ 100 ("DDS" 70)
// and the demo's: demo-leaf-mesh, a slightly curved leaf of radius about 50.
//
// The faces of closed meshes are wound so that the scene's default culling
// keeps those facing the viewer.

#include <span>
#include <string>
#include <string_view>

namespace tl::assetgen {

struct Mesh {
  std::string_view name;
  std::string (*model)();  // the .x text
};

std::span<const Mesh> Meshes();

// The mesh called `name`, or nullptr.
const Mesh* FindMesh(std::string_view name);

}  // namespace tl::assetgen
