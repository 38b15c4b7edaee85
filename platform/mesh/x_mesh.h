#pragma once
// Meshes from DirectX .x files in memory (text, binary, and their compressed
// forms), as the drawing code wants them:
//
//   auto mesh = tl::LoadXMesh(bytes);
//   if (!mesh) { report(mesh.error()); draw nothing; }
//
// Every mesh of the file is taken, placed by the transforms of the frames that
// hold it, into one mesh of position + normal + texture vertices (coordinates
// (0, 0) where the file has none). Faces of more than three corners become
// fans of triangles. Normals are computed anew: each vertex gets the normalised
// sum of the unit normals of the faces that use it, a face's normal being
// (p1 − p0) × (p2 − p0) as the left-handed coordinates of the file go. Faces
// are then ordered for a small vertex cache and vertices renumbered in the
// order the faces first use them (vertices that no face uses are dropped).
// The bounding sphere is computed over the final vertices.
//
// The bytes come from untrusted projects: every count is checked against the
// bytes that remain before anything is reserved for it, an index must name a
// vertex of its mesh, and a mesh of no vertex or faces, or of more vertices
// than 16-bit indices reach, is refused.

#include <cstdint>
#include <span>

#include "platform/base/expected.h"
#include "platform/mesh/mesh_geometry.h"

namespace tl {

struct MeshLimits {
  std::size_t maxFileBytes = std::size_t{32} << 20;  // after inflating a compressed file
  std::size_t maxVertices = 65535;                   // what 16-bit indices can name
  std::size_t maxTriangles = std::size_t{1} << 20;
  int maxFrameDepth = 64;
};

Expected<MeshGeometry> LoadXMesh(std::span<const std::uint8_t> bytes, const MeshLimits& limits = {});

// Reorders the triangles of `indices` for a vertex cache (Forsyth's linear-speed
// method with a 32-entry cache), keeping each triangle's corner order.
void OptimizeFaceOrder(std::vector<std::uint32_t>& indices, std::size_t vertexCount);

}  // namespace tl
