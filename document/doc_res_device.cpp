/*
 * Helpers shared by the resource devices, and the device that makes no device objects.
 * SizedTextureRef and MeshDataOf fill the size and count fields of the result records.
 * DecodeOnlyDocResDevice uses them to report picture sizes and mesh counts while leaving every
 * texture, buffer and effect empty. IsOurEffectFile tells an effect file of this format from other
 * bytes by the first word after blanks and # comment lines.
 */
#include "document/doc_res_device.h"

#include <memory>
#include <string_view>

#include "platform/image/image_decode.h"

namespace tl {

TextureRef SizedTextureRef(std::shared_ptr<gpu::Texture> texture, std::uint32_t width, std::uint32_t height) {
  TextureRef ref;
  ref.texture = std::move(texture);
  ref.width = static_cast<int>(width);
  ref.height = static_cast<int>(height);
  // The aspect is height over width, so 1920 × 1080 gives 0.5625. A width of 0 gives 1 rather than
  // dividing by zero.
  ref.aspect = width > 0 ? static_cast<float>(height) / static_cast<float>(width) : 1.0f;
  return ref;
}

MeshData MeshDataOf(const MeshGeometry& geometry) {
  MeshData data;
  data.geometry = std::make_shared<const MeshGeometry>(geometry);
  data.vertexCount = static_cast<std::uint32_t>(geometry.vertices.size());
  data.faceCount = static_cast<std::uint32_t>(geometry.FaceCount());
  data.radius = geometry.sphere.radius;
  data.centre = geometry.sphere.centre;
  return data;
}

Expected<TextureRef> DecodeOnlyDocResDevice::CreateTexture(std::span<const std::uint8_t> bytes, int,
                                                           ExifOrientation orientation) {
  const auto image = DecodeImage(bytes, kTextureDecodeLimits);
  if (!image) return Error{image.error()};
  // Only the size is turned, because no pixels are kept: a picture stored 3000 × 2000 with a
  // side-swapping orientation reports 2000 × 3000.
  if (SwapsSides(orientation)) return SizedTextureRef(nullptr, image->height, image->width);
  return SizedTextureRef(nullptr, image->width, image->height);
}

Expected<MeshData> DecodeOnlyDocResDevice::CreateMesh(const MeshGeometry& geometry, std::size_t) {
  return MeshDataOf(geometry);
}

Expected<std::shared_ptr<gpu::Effect>> DecodeOnlyDocResDevice::CreateEffect(std::span<const std::uint8_t>) {
  return Error{"no device to make effects with"};
}

bool IsOurEffectFile(std::span<const std::uint8_t> bytes) {
  constexpr std::string_view kFirstWord = "tessaloom-effect";
  // The bytes are scanned as chars, with no check of their encoding.
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++at;
    } else if (c == '#') {
      const auto end = text.find('\n', at);
      // A comment line with no newline runs to the end of the data, so the loop ends and the
      // result is false.
      at = end == std::string_view::npos ? text.size() : end + 1;
    } else {
      return text.substr(at).starts_with(kFirstWord);
    }
  }
  return false;
}

}  // namespace tl
