#pragma once
// GpuDocResDevice: the resource store's device objects made on a rendering
// device: textures from picture bytes, static vertex and index buffers, effects.

#include "document/doc_res_device.h"
#include "platform/gpu/device.h"

namespace tl {

class GpuDocResDevice final : public DocResDevice {
 public:
  explicit GpuDocResDevice(gpu::Device& device) : device_(&device) {}

  Expected<TextureRef> CreateTexture(std::span<const std::uint8_t> bytes, int levels,
                                     ExifOrientation orientation) override;
  Expected<MeshData> CreateMesh(const MeshGeometry& geometry, std::size_t stride) override;
  Expected<std::shared_ptr<gpu::Effect>> CreateEffect(std::span<const std::uint8_t> bytes) override;
  void EffectLost(gpu::Effect& effect) override;
  void EffectReset(gpu::Effect& effect) override;

 private:
  gpu::Device* device_;
};

}  // namespace tl
