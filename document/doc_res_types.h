#pragma once
// The values the resource store hands out: textures with their picture size,
// the texture sets of picture links, and meshes in device buffers.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gpu/resources.h"
#include "platform/math/types.h"
#include "platform/mesh/mesh_geometry.h"

namespace tl {

// A texture (shared by reference counting), its picture's size in pixels as the
// loader reported it, and aspect = height ÷ width. An empty reference (no
// texture, 0 × 0, aspect 1) stands for a picture that could not be made.
struct TextureRef {
  std::shared_ptr<gpu::Texture> texture;
  int width = 0;
  int height = 0;
  float aspect = 1.0f;
};

// The textures of one picture link in frame order, the seconds each frame
// shows (empty for a still picture; otherwise exactly one per texture), and the
// size of the last texture made for it.
struct TextureSet {
  std::vector<TextureRef> textures;
  std::vector<float> durations;
  int width = 0;
  int height = 0;
  float aspect = 1.0f;
};

// A mesh in device buffers: `vertexCount` vertices of the caller's stride and
// three 16-bit indices a face, with the bounding sphere of its vertices, and
// the same mesh in memory for drawing many copies in one batch.
struct MeshData {
  std::shared_ptr<const MeshGeometry> geometry;
  std::shared_ptr<gpu::VertexBuffer> vertexBuffer;
  std::shared_ptr<gpu::IndexBuffer> indexBuffer;
  std::uint32_t vertexCount = 0;
  std::uint32_t faceCount = 0;
  float radius = 0;
  Vector3 centre{};
};

}  // namespace tl
