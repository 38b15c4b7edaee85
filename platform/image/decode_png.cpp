// PNG through libpng's simplified API: it catches libpng's errors inside
// libpng, so no longjmp ever crosses our frames.

#include <png.h>

#include "platform/image/decode_support.h"

namespace tl::image_detail {

namespace {

// Frees libpng's read state however the decode ends.
struct PngImageGuard {
  png_image* image;
  ~PngImageGuard() { png_image_free(image); }
};

std::string PngMessage(const png_image& image) {
  return image.message[0] != '\0' ? std::string(image.message) : std::string("undecodable data");
}

}  // namespace

Expected<DecodedImage> DecodePng(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  PngImageGuard guard{&png};
  if (png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()) == 0) {
    return Fail(ImageFileType::Png, PngMessage(png));
  }
  if (auto fault = CheckPictureSize(png.width, png.height, 4, 1, limits)) {
    return Fail(ImageFileType::Png, *fault);
  }
  const bool sourceHasAlpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;

  DecodedImage image = MakeImage(ImageFileType::Png, PixelFormat::A8R8G8B8, png.width, png.height);
  image.hasAlpha = sourceHasAlpha;
  png.format = PNG_FORMAT_BGRA;
  if (png_image_finish_read(&png, nullptr, image.frames[0].pixels.data(), static_cast<png_int_32>(image.pitch),
                            nullptr) == 0) {
    return Fail(ImageFileType::Png, PngMessage(png));
  }
  return image;
}

}  // namespace tl::image_detail
