#include "platform/image/png_encode.h"

#include <png.h>

#include <fstream>

#include "platform/image/decode_support.h"

namespace tl {

Expected<std::vector<std::uint8_t>> EncodePng(const DecodedImage& image, std::size_t frame) {
  using image_detail::Fail;
  if (image.format != PixelFormat::A8R8G8B8) return Fail(ImageFileType::Png, "only A8R8G8B8 pictures can be written");
  if (frame >= image.frames.size()) return Fail(ImageFileType::Png, "no frame " + std::to_string(frame));
  const std::vector<std::uint8_t>& pixels = image.frames[frame].pixels;
  if (image.width == 0 || image.height == 0 || image.pitch < image.width * 4u ||
      pixels.size() < std::size_t{image.pitch} * image.height) {
    return Fail(ImageFileType::Png, "picture layout does not match its pixels");
  }

  // Without alpha the picture is written as RGB, so a reader sees it as opaque.
  std::vector<std::uint8_t> rgb;
  const void* source = pixels.data();
  std::size_t stride = image.pitch;
  if (!image.hasAlpha) {
    rgb.resize(std::size_t{image.width} * 3 * image.height);
    for (std::size_t y = 0; y < image.height; ++y) {
      for (std::size_t x = 0; x < image.width; ++x) {
        const std::uint8_t* p = &pixels[y * image.pitch + x * 4];
        std::copy(p, p + 3, &rgb[(y * image.width + x) * 3]);
      }
    }
    source = rgb.data();
    stride = std::size_t{image.width} * 3;
  }

  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = image.width;
  png.height = image.height;
  png.format = image.hasAlpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
  png_alloc_size_t size = 0;
  const auto rowStride = static_cast<png_int_32>(stride);
  // The first call measures, the second writes.
  if (png_image_write_to_memory(&png, nullptr, &size, 0, source, rowStride, nullptr) == 0) {
    const std::string reason = png.message;
    png_image_free(&png);
    return Fail(ImageFileType::Png, reason);
  }
  std::vector<std::uint8_t> bytes(size);
  if (png_image_write_to_memory(&png, bytes.data(), &size, 0, source, rowStride, nullptr) == 0) {
    const std::string reason = png.message;
    png_image_free(&png);
    return Fail(ImageFileType::Png, reason);
  }
  bytes.resize(size);
  return bytes;
}

Expected<std::size_t> SavePng(const DecodedImage& image, const std::filesystem::path& path, std::size_t frame) {
  Expected<std::vector<std::uint8_t>> bytes = EncodePng(image, frame);
  if (!bytes) return Error{bytes.error()};
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  file.close();
  if (!file) return image_detail::Fail(ImageFileType::Png, "cannot write " + path.string());
  return bytes->size();
}

}  // namespace tl
