#pragma once
// DocResDevice: what the resource store needs of a rendering device, kept
// behind one interface so that the store's reading and resolution can run
// without a GPU (the fuzzer, tools). GpuDocResDevice (doc_res_gpu.h) makes real
// device objects; DecodeOnlyDocResDevice decodes pictures and meshes and makes
// nothing.

#include <cstdint>
#include <memory>
#include <span>

#include "document/doc_res_types.h"
#include "platform/base/expected.h"
#include "platform/image/exif_orientation.h"
#include "platform/image/image_decode.h"
#include "platform/mesh/mesh_geometry.h"

namespace tl {

namespace gpu {
class Effect;
}

class DocResDevice {
 public:
  virtual ~DocResDevice() = default;

  // A texture of the picture file `bytes` (JPEG, PNG, GIF, BMP, TGA, DDS):
  // `levels` 1 for one level, 0 for a full mip chain; its pixels turned as
  // `orientation` says (the size reported is the turned one).
  virtual Expected<TextureRef> CreateTexture(std::span<const std::uint8_t> bytes, int levels,
                                             ExifOrientation orientation) = 0;
  // Write-only buffers of `geometry`: vertexCount × stride bytes of vertices
  // (each vertex's 32 bytes, cut or padded with zeros to the stride) and the indices.
  virtual Expected<MeshData> CreateMesh(const MeshGeometry& geometry, std::size_t stride) = 0;
  // An effect from the bytes of an effect file of ours.
  virtual Expected<std::shared_ptr<gpu::Effect>> CreateEffect(std::span<const std::uint8_t> bytes) = 0;
  // Around a device reset.
  virtual void EffectLost(gpu::Effect& effect) = 0;
  virtual void EffectReset(gpu::Effect& effect) = 0;

 protected:
  DocResDevice() = default;
  DocResDevice(const DocResDevice&) = default;
  DocResDevice& operator=(const DocResDevice&) = default;
};

// Decodes pictures (reporting their size) and keeps meshes' counts and spheres,
// creating no device object: textures, buffers and effects stay empty.
class DecodeOnlyDocResDevice final : public DocResDevice {
 public:
  Expected<TextureRef> CreateTexture(std::span<const std::uint8_t> bytes, int levels,
                                     ExifOrientation orientation) override;
  Expected<MeshData> CreateMesh(const MeshGeometry& geometry, std::size_t stride) override;
  Expected<std::shared_ptr<gpu::Effect>> CreateEffect(std::span<const std::uint8_t> bytes) override;
  void EffectLost(gpu::Effect&) override {}
  void EffectReset(gpu::Effect&) override {}
};

// How a device decodes the bytes of CreateTexture: one texture shows the first
// frame of an animated picture, so only that one is decoded.
inline constexpr DecodeLimits kTextureDecodeLimits{.maxFrames = 1};

// The size fields of a TextureRef for a picture of width × height.
TextureRef SizedTextureRef(std::shared_ptr<gpu::Texture> texture, std::uint32_t width, std::uint32_t height);

// Mesh counts and sphere without buffers.
MeshData MeshDataOf(const MeshGeometry& geometry);

// Whether `bytes` are an effect file of ours (they open, after blank and
// comment lines, with the format's first word), as opposed to an effect
// compiled for another system.
bool IsOurEffectFile(std::span<const std::uint8_t> bytes);

}  // namespace tl
