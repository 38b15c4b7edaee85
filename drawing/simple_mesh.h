#pragma once
// DS_SimpleMesh<V> and DS_IndexedMesh<V>: a frame with a vertex buffer of V
// (and an index buffer of 16-bit indices), drawn by the scene. The buffers are
// made on the device of the screen the mesh is drawn on; a buffer that cannot
// be made (or has no device) stays empty and the scene then draws nothing for
// it.

#include <cstdint>
#include <memory>
#include <span>

#include "drawing/ds_frame.h"
#include "platform/gpu/device.h"
#include "platform/gpu/resources.h"

namespace tl {

template <class V>
class DS_SimpleMesh : public DS_Frame {
 public:
  using Vertex = V;

  // A buffer of `count` vertices, replacing the previous one.
  bool CreateVertexBuffer(gpu::Device* device, std::uint32_t count, gpu::Usage usage = gpu::Usage::Static) {
    ReleaseVertexBuffer();
    if (count == 0 || device == nullptr) return false;
    vertexBuffer = device->CreateVertexBuffer(std::size_t{count} * sizeof(V), usage);
    if (!vertexBuffer) return false;
    vertexCount = count;
    return true;
  }
  void ReleaseVertexBuffer() {
    UnlockVertices();
    vertexBuffer.reset();
    vertexCount = 0;
  }

  // The whole buffer as vertices; empty when there is no buffer or it is locked.
  std::span<V> LockVertices() {
    if (!vertexBuffer) return {};
    std::span<std::byte> bytes = vertexBuffer->Lock();
    if (bytes.size() < std::size_t{vertexCount} * sizeof(V)) {
      if (!bytes.empty()) vertexBuffer->Unlock();
      return {};
    }
    lockedVertices = std::span<V>(reinterpret_cast<V*>(bytes.data()), vertexCount);
    return lockedVertices;
  }
  void UnlockVertices() {
    if (lockedVertices.empty()) return;
    lockedVertices = {};
    vertexBuffer->Unlock();
  }

  std::shared_ptr<gpu::VertexBuffer> vertexBuffer;
  std::span<V> lockedVertices;  // non-empty only while locked
  std::uint32_t vertexCount = 0;
  gpu::PrimitiveType primitiveType = gpu::PrimitiveType::TriangleStrip;
  std::uint32_t primitiveCount = 0;  // for non-indexed drawing
};

template <class V>
class DS_IndexedMesh : public DS_SimpleMesh<V> {
 public:
  // A buffer of `count` 16-bit indices, replacing the previous one.
  bool CreateIndexBuffer(gpu::Device* device, std::uint32_t count, gpu::Usage usage = gpu::Usage::Static) {
    ReleaseIndexBuffer();
    if (count == 0 || device == nullptr) return false;
    indexBuffer = device->CreateIndexBuffer(std::size_t{count} * sizeof(std::uint16_t), usage);
    return indexBuffer != nullptr;
  }
  void ReleaseIndexBuffer() {
    UnlockIndices();
    indexBuffer.reset();
    indexedPrimitiveCount = 0;
  }

  std::span<std::uint16_t> LockIndices() {
    if (!indexBuffer) return {};
    lockedIndices = indexBuffer->Lock();
    return lockedIndices;
  }
  void UnlockIndices() {
    if (lockedIndices.empty()) return;
    lockedIndices = {};
    indexBuffer->Unlock();
  }

  std::shared_ptr<gpu::IndexBuffer> indexBuffer;
  std::uint32_t indexedPrimitiveCount = 0;
  std::span<std::uint16_t> lockedIndices;  // non-empty only while locked
};

}  // namespace tl
