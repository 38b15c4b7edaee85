/*
 * Makes the resource store's device objects on a gpu::Device. CreateTexture decodes only the first
 * frame, turns it upright and uploads it. CreateMesh fills static vertex and index buffers from
 * the geometry. Effects are made from their bytes and passed on to the effect's own lost and reset
 * handlers. Every failure comes back as an Error with a message, never as an empty object.
 */
#include "document/doc_res_gpu.h"

#include <algorithm>
#include <cstring>

#include "platform/gpu/effect.h"
#include "platform/gpu/picture_texture.h"
#include "platform/image/image_decode.h"

namespace tl {

Expected<TextureRef> GpuDocResDevice::CreateTexture(std::span<const std::uint8_t> bytes, int levels,
                                                    ExifOrientation orientation) {
  // A texture is made of the first frame; the frames of a set are records of their own.
  auto image = DecodeImage(bytes, kTextureDecodeLimits);
  if (!image) return Error{image.error()};
  // The image is turned before upload, so the texture and the reported size are both those of the
  // turned image.
  if (orientation != ExifOrientation::AsStored) *image = Upright(*image, orientation);
  auto texture = gpu::CreateTextureFromImage(*device_, *image, levels);
  if (!texture) {
    return Error{"the device cannot hold a picture of " + std::to_string(image->width) + " × " +
                 std::to_string(image->height)};
  }
  return SizedTextureRef(std::move(texture), image->width, image->height);
}

Expected<MeshData> GpuDocResDevice::CreateMesh(const MeshGeometry& geometry, std::size_t stride) {
  // A zero stride would make an empty vertex buffer and put every vertex copy at offset 0.
  if (stride == 0) return Error{"a vertex stride of 0"};
  MeshData mesh = MeshDataOf(geometry);
  mesh.vertexBuffer = device_->CreateVertexBuffer(geometry.vertices.size() * stride, gpu::Usage::Static);
  mesh.indexBuffer = device_->CreateIndexBuffer(geometry.indices.size() * sizeof(std::uint16_t), gpu::Usage::Static);
  if (!mesh.vertexBuffer || !mesh.indexBuffer) return Error{"the device cannot hold the mesh's buffers"};

  const auto vertices = mesh.vertexBuffer->Lock();
  if (vertices.size() < geometry.vertices.size() * stride) return Error{"the vertex buffer does not lock"};
  // Zeroing the whole locked span first pads each vertex past its copied bytes, and any room past
  // the last vertex, with zeros.
  std::fill(vertices.begin(), vertices.end(), std::byte{0});
  // Each vertex copies at most its own size. A stride of 24 keeps the first 24 bytes of each
  // 32-byte vertex, while a stride of 40 keeps all 32 bytes and leaves 8 zero bytes.
  const std::size_t copied = std::min(stride, sizeof(MeshVertex));
  for (std::size_t i = 0; i < geometry.vertices.size(); ++i) {
    std::memcpy(vertices.data() + i * stride, &geometry.vertices[i], copied);
  }
  mesh.vertexBuffer->Unlock();

  const auto indices = mesh.indexBuffer->Lock();
  if (indices.size() < geometry.indices.size()) return Error{"the index buffer does not lock"};
  std::copy(geometry.indices.begin(), geometry.indices.end(), indices.begin());
  mesh.indexBuffer->Unlock();
  return mesh;
}

Expected<std::shared_ptr<gpu::Effect>> GpuDocResDevice::CreateEffect(std::span<const std::uint8_t> bytes) {
  auto effect = gpu::CreateEffect(*device_, std::as_bytes(bytes));
  if (!effect) return Error{effect.error()};
  // The shared effect is moved out of the Expected rather than copied.
  return std::move(*effect);
}

void GpuDocResDevice::EffectLost(gpu::Effect& effect) { effect.OnLostDevice(); }
void GpuDocResDevice::EffectReset(gpu::Effect& effect) { effect.OnResetDevice(); }

}  // namespace tl
