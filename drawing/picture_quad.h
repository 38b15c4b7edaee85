#pragma once
// PictureQuad: the background geometry of a scene, a four-vertex strip over
// the picture from (0, 0) to (W, H) in picture pixels, with the texture it is
// drawn with and the picture it was made from. Effects draw over exactly the
// picture's area with it (DS_ABRender::BackgroundQuad).

#include <cstdint>
#include <memory>
#include <span>

#include "drawing/simple_mesh.h"
#include "drawing/vertex_formats.h"
#include "platform/gpu/resources.h"

namespace tl {

struct PictureQuad : DS_SimpleMesh<DX_V::PT> {
  static constexpr std::uint32_t kVertices = 4;
  // Corners in strip order: bottom-left (0, H), top-left (0, 0), bottom-right
  // (W, H), top-right (W, 0); a corner's position is its (u, v) times (W, H).
  static constexpr float kCornerU[kVertices] = {0, 0, 1, 1};
  static constexpr float kCornerV[kVertices] = {1, 0, 1, 0};

  // The picture's first frame as the resource manager reported it.
  struct Picture {
    std::shared_ptr<gpu::Texture> texture;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float aspect = 1;  // height ÷ width
  };

  PictureQuad() {
    primitiveType = gpu::PrimitiveType::TriangleStrip;
    primitiveCount = 2;
  }

  // Makes the vertex buffer and writes the corners' texture coordinates.
  bool CreateBuffer(gpu::Device* device) {
    if (!CreateVertexBuffer(device, kVertices)) return false;
    const std::span<DX_V::PT> vertices = LockVertices();
    if (vertices.empty()) return false;
    for (std::size_t i = 0; i < kVertices; ++i) {
      vertices[i].u = kCornerU[i];
      vertices[i].v = kCornerV[i];
    }
    UnlockVertices();
    return true;
  }

  // Places the corners for the picture's size W × H.
  void PlaceCorners() {
    const std::span<DX_V::PT> vertices = LockVertices();
    if (vertices.empty()) return;
    const float w = static_cast<float>(picture.width), h = static_cast<float>(picture.height);
    for (std::size_t i = 0; i < kVertices; ++i) {
      vertices[i].x = kCornerU[i] * w;
      vertices[i].y = kCornerV[i] * h;
      vertices[i].z = 0;
    }
    UnlockVertices();
  }

  std::shared_ptr<gpu::Texture> drawTexture;  // what drawing binds
  Picture picture;
};

}  // namespace tl
