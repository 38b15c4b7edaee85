#pragma once
// DS_SpriteArrayT<V>: an indexed mesh of sprites, four vertices and two
// triangles (six indices) a sprite, drawn as a triangle list.
//
// Indices are 16 bits, so one draw reaches at most kMaxSpritesPerBatch
// sprites (65,536 vertices). A larger array keeps the indices of one full
// batch only, all batches share them, and DrawSprites draws batch k with a
// base vertex of k × 65,536: the vertices stay one buffer that is written in
// one piece, and no index ever wraps.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "drawing/simple_mesh.h"
#include "platform/gpu/device.h"

namespace tl {

template <class V>
class DS_SpriteArrayT : public DS_IndexedMesh<V> {
 public:
  static constexpr std::uint32_t kVerticesPerSprite = 4;
  static constexpr std::uint32_t kIndicesPerSprite = 6;
  static constexpr std::uint32_t kTrianglesPerSprite = 2;
  // 65,536 vertices, all that a 16-bit index can name.
  static constexpr std::uint32_t kMaxSpritesPerBatch = 65536 / kVerticesPerSprite;
  // Keeps every vertex number (and base vertex) a positive 32-bit value.
  static constexpr std::uint32_t kMaxSprites = 0x7FFFFFFF / kVerticesPerSprite;

  // Buffers for `count` sprites, replacing the previous ones (both are
  // released first, also when the new ones cannot be made). The vertex
  // buffer is rewritten every frame, hence dynamic. False when a buffer is
  // missing; the array then draws nothing.
  bool CreateSprites(std::uint32_t count) {
    this->ReleaseVertexBuffer();
    this->ReleaseIndexBuffer();
    sprites_ = 0;
    if (count == 0 || count > kMaxSprites) return false;
    this->primitiveType = gpu::PrimitiveType::TriangleList;
    if (!this->CreateVertexBuffer(count * kVerticesPerSprite, gpu::Usage::Dynamic)) return false;
    const std::uint32_t indexed = std::min(count, kMaxSpritesPerBatch);
    if (!this->CreateIndexBuffer(indexed * kIndicesPerSprite)) {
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

  // Draws every sprite with the device's current states, stream and indices
  // (the caller sets this array's buffers), one indexed draw per batch.
  void DrawSprites(gpu::Device& device) const {
    for (std::uint32_t first = 0; first < sprites_; first += kMaxSpritesPerBatch) {
      const std::uint32_t sprites = std::min(sprites_ - first, kMaxSpritesPerBatch);
      device.DrawIndexedPrimitive(this->primitiveType, static_cast<std::int32_t>(first * kVerticesPerSprite), 0,
                                  sprites * kVerticesPerSprite, 0, sprites * kTrianglesPerSprite);
    }
  }

 private:
  std::uint32_t sprites_ = 0;
};

}  // namespace tl
