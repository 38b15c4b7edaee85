#pragma once
// SpriteBatch: a layer's sprites as the scene draws them: four vertices of
// position, colour and texture coordinates a sprite, indexed as two triangles
// a sprite, with the picture frame to show, an optional overlay picture drawn
// over the same sprites, the blend mode and the world matrix. A plain
// description, so that the scene needs to know nothing of the layer that made
// it.
//
// Indices are 16 bits, so one draw reaches at most kMaxSpritesPerBatch sprites
// (65,536 vertices). A larger batch holds the indices of one full draw only,
// all draws share them, and draw k starts at base vertex k × 65,536.

#include <algorithm>
#include <cstdint>
#include <memory>

#include "platform/gpu/device.h"
#include "platform/gpu/resources.h"
#include "platform/math/types.h"

namespace tl {

inline constexpr std::uint32_t kVerticesPerSprite = 4;
inline constexpr std::uint32_t kIndicesPerSprite = 6;
inline constexpr std::uint32_t kTrianglesPerSprite = 2;
// 65,536 vertices, all that a 16-bit index can name.
inline constexpr std::uint32_t kMaxSpritesPerBatch = 65536 / kVerticesPerSprite;

struct SpriteBatch {
  std::shared_ptr<gpu::VertexBuffer> vertices;
  std::shared_ptr<gpu::IndexBuffer> indices;
  std::uint32_t spriteCount = 0;
  std::shared_ptr<gpu::Texture> texture;  // the picture frame the sprites show
  std::shared_ptr<gpu::Texture> overlay;  // null without an overlay picture
  std::int32_t blendMode = 0;             // 0 blends by alpha; otherwise additive
  Matrix world;
};

// Draws `count` sprites with the device's current states, stream and indices
// (the caller sets the batch's buffers), one indexed triangle-list draw per
// kMaxSpritesPerBatch sprites.
inline void DrawSpriteRuns(gpu::Device& device, std::uint32_t count) {
  for (std::uint32_t first = 0; first < count; first += kMaxSpritesPerBatch) {
    const std::uint32_t sprites = std::min(count - first, kMaxSpritesPerBatch);
    device.DrawIndexedPrimitive(gpu::PrimitiveType::TriangleList, static_cast<std::int32_t>(first * kVerticesPerSprite),
                                0, sprites * kVerticesPerSprite, 0, sprites * kTrianglesPerSprite);
  }
}

}  // namespace tl
