#include "platform/gpu/picture_texture.h"

#include <cstring>

#include "platform/image/image_decode.h"
#include "platform/image/png_encode.h"

namespace tl::gpu {

Format PictureFormat(PixelFormat format) {
  switch (format) {
    case PixelFormat::A8:
      return Format::A8;
    case PixelFormat::V8U8:
      return Format::V8U8;
    case PixelFormat::V16U16:
      return Format::V16U16;
    case PixelFormat::A8R8G8B8:
      break;
  }
  return Format::A8R8G8B8;
}

std::shared_ptr<Texture> CreateTextureFromImage(Device& device, const DecodedImage& image, int levels,
                                                std::size_t frame) {
  if (frame >= image.frames.size() || image.width == 0 || image.height == 0) return nullptr;
  const auto& pixels = image.frames[frame].pixels;
  return device.CreateTextureFromPixels(static_cast<int>(image.width), static_cast<int>(image.height), levels,
                                        PictureFormat(image.format), std::as_bytes(std::span(pixels)), image.pitch);
}

Expected<std::shared_ptr<Texture>> CreateTextureFromFileInMemory(Device& device, std::span<const std::uint8_t> bytes,
                                                                 int levels) {
  DecodeLimits firstFrameOnly;
  firstFrameOnly.maxFrames = 1;
  auto image = DecodeImage(bytes, firstFrameOnly);
  if (!image) return Error{image.error()};
  auto texture = CreateTextureFromImage(device, *image, levels);
  if (!texture)
    return Error{"the device cannot hold a picture of " + std::to_string(image->width) + " × " +
                 std::to_string(image->height)};
  return texture;
}

Expected<std::size_t> SaveSurfacePng(const Surface& surface, const std::filesystem::path& path, SavedAlpha alpha) {
  const SurfaceDesc desc = surface.Desc();
  const std::vector<Argb> argb = surface.ReadArgb();
  if (argb.empty()) return Error{"only 32-bit colour surfaces can be saved as PNG"};
  DecodedImage image;
  image.format = PixelFormat::A8R8G8B8;
  image.width = static_cast<std::uint32_t>(desc.width);
  image.height = static_cast<std::uint32_t>(desc.height);
  image.pitch = image.width * 4;
  image.hasAlpha = desc.format == Format::A8R8G8B8 && alpha == SavedAlpha::Keep;
  image.frames.resize(1);
  image.frames[0].pixels.resize(argb.size() * 4);
  std::memcpy(image.frames[0].pixels.data(), argb.data(), image.frames[0].pixels.size());
  auto written = SavePng(image, path);
  if (!written) return Error{written.error()};
  return *written;
}

}  // namespace tl::gpu
