#pragma once
// DS_SpriteArrayT<V>: an indexed mesh of sprites, four vertices and two
// triangles (six indices) a sprite, drawn as a triangle list in runs of at
// most kMaxSpritesPerBatch sprites (drawing/sprite_batch.h). A larger array
// keeps the indices of one full run only and every run shares them: the
// vertices stay one buffer that is written in one piece, and no index ever
// wraps.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "drawing/simple_mesh.h"
#include "drawing/sprite_batch.h"
#include "platform/gpu/device.h"

namespace tl {

template <class V>
class DS_SpriteArrayT : public DS_IndexedMesh<V> {
 public:
  // Keeps every vertex number (and base vertex) a positive 32-bit value.
  static constexpr std::uint32_t kMaxSprites = 0x7FFFFFFF / kVerticesPerSprite;

  // Buffers on `device` for `count` sprites, replacing the previous ones (both
  // are released first, also when the new ones cannot be made). The vertex
  // buffer is rewritten every frame, hence dynamic. False when a buffer is
  // missing; the array then draws nothing.
  bool CreateSprites(gpu::Device* device, std::uint32_t count) {
    this->ReleaseVertexBuffer();
    this->ReleaseIndexBuffer();
    sprites_ = 0;
    if (count == 0 || count > kMaxSprites) return false;
    this->primitiveType = gpu::PrimitiveType::TriangleList;
    if (!this->CreateVertexBuffer(device, count * kVerticesPerSprite, gpu::Usage::Dynamic)) return false;
    const std::uint32_t indexed = std::min(count, kMaxSpritesPerBatch);
    if (!this->CreateIndexBuffer(device, indexed * kIndicesPerSprite)) {
      this->ReleaseVertexBuffer();
      return false;
    }
    const std::span<std::uint16_t> indices = this->LockIndices();
    if (indices.size() < std::size_t{indexed} * kIndicesPerSprite) {
      this->ReleaseVertexBuffer();
      this->ReleaseIndexBuffer();
      return false;
    }
    // Sprite j, base b = 4j: b, b+1, b+2, b+2, b+1, b+3.
    for (std::uint32_t j = 0; j < indexed; ++j) {
      const auto b = static_cast<std::uint16_t>(j * kVerticesPerSprite);
      std::uint16_t* out = &indices[std::size_t{j} * kIndicesPerSprite];
      out[0] = b;
      out[1] = static_cast<std::uint16_t>(b + 1);
      out[2] = static_cast<std::uint16_t>(b + 2);
      out[3] = static_cast<std::uint16_t>(b + 2);
      out[4] = static_cast<std::uint16_t>(b + 1);
      out[5] = static_cast<std::uint16_t>(b + 3);
    }
    this->UnlockIndices();
    this->indexedPrimitiveCount = count * kTrianglesPerSprite;
    sprites_ = count;
    return true;
  }

  // The number of sprites the buffers hold (0 without buffers).
  std::uint32_t SpriteCount() const { return sprites_; }
  std::uint32_t BatchCount() const { return (sprites_ + kMaxSpritesPerBatch - 1) / kMaxSpritesPerBatch; }

 private:
  std::uint32_t sprites_ = 0;
};

}  // namespace tl
