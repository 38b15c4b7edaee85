/*
 * Holds the helpers the file-type decoders share: pixel-format sizes and file-type names, checked
 * sizing of a picture before anything is allocated, building an empty image, reading packed colour
 * channels and scanning alpha. A decoder calls CheckPictureSize first and MakeImage only after it
 * passes, because MakeImage narrows the row size to 32 bits and allocates at once. Failures leave
 * through Fail as one message prefixed with the file type's name.
 */
#include "platform/image/decode_support.h"

#include <bit>
#include <stdexcept>

namespace tl {

std::size_t BytesPerPixel(PixelFormat format) {
  switch (format) {
    case PixelFormat::A8R8G8B8:
      return 4;
    case PixelFormat::A8:
      return 1;
    case PixelFormat::V8U8:
      return 2;
    case PixelFormat::V16U16:
      return 4;
  }
  // Reached only for a value outside the enumerators, such as one cast from a stray byte.
  throw std::logic_error("unknown PixelFormat");
}

const char* ImageFileTypeName(ImageFileType type) {
  switch (type) {
    case ImageFileType::Jpeg:
      return "JPEG";
    case ImageFileType::Png:
      return "PNG";
    case ImageFileType::Gif:
      return "GIF";
    case ImageFileType::Bmp:
      return "BMP";
    case ImageFileType::Tga:
      return "TGA";
    case ImageFileType::Dds:
      return "DDS";
  }
  throw std::logic_error("unknown ImageFileType");
}

std::uint32_t DecodedImage::ArgbAt(std::uint32_t x, std::uint32_t y, std::size_t frame) const {
  if (format != PixelFormat::A8R8G8B8) throw std::logic_error("ArgbAt needs an A8R8G8B8 picture");
  if (x >= width || y >= height || frame >= frames.size()) {
    throw std::out_of_range("ArgbAt outside the picture");
  }
  // Each row starts pitch bytes after the one before; the four bytes B, G, R, A read little-endian
  // give 0xAARRGGBB.
  const std::uint8_t* p = frames[frame].pixels.data() + std::size_t{y} * pitch + std::size_t{x} * 4;
  return image_detail::Le32(p);
}

}  // namespace tl

namespace tl::image_detail {

Error Fail(ImageFileType type, const std::string& reason) {
  return Error{std::string(ImageFileTypeName(type)) + ": " + reason};
}

std::optional<std::uint64_t> CheckedMul(std::uint64_t a, std::uint64_t b) {
  std::uint64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product)) return std::nullopt;
  return product;
}

std::optional<std::string> CheckPictureSize(std::uint64_t width, std::uint64_t height, std::size_t bytesPerPixel,
                                            std::uint64_t frames, const DecodeLimits& limits) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width == 0 || height == 0) return "picture has zero size (" + size + ")";
  if (width > limits.maxWidth || height > limits.maxHeight) {
    return "picture is " + size + " pixels, over the limit of " + std::to_string(limits.maxWidth) + " x " +
           std::to_string(limits.maxHeight);
  }
  // Each step runs only while the previous product fitted, so one overflow leaves bytes empty and
  // is refused like an oversized picture; 1000 × 1000 at 4 bytes in 1 frame gives 4,000,000.
  std::optional<std::uint64_t> bytes = CheckedMul(width, height);
  if (bytes) bytes = CheckedMul(*bytes, bytesPerPixel);
  if (bytes) bytes = CheckedMul(*bytes, frames);
  if (!bytes || *bytes > limits.maxTotalBytes) {
    return "picture of " + size + " pixels" +
           (frames > 1 ? " in " + std::to_string(frames) + " frames" : std::string()) +
           " needs more than the limit of " + std::to_string(limits.maxTotalBytes) + " bytes";
  }
  // The pitch is kept in 32 bits.
  if (width * bytesPerPixel > UINT32_MAX) return "picture rows of " + std::to_string(width) + " pixels are too long";
  return std::nullopt;
}

DecodedImage MakeImage(ImageFileType type, PixelFormat format, std::uint32_t width, std::uint32_t height) {
  DecodedImage image;
  image.fileType = type;
  image.format = format;
  image.width = width;
  image.height = height;
  // The narrowing is exact only because CheckPictureSize refused rows longer than 32 bits can
  // hold.
  image.pitch = static_cast<std::uint32_t>(width * BytesPerPixel(format));
  image.frames.resize(1);
  // resize value-initialises, so the pixels start as zero.
  image.frames[0].pixels.resize(std::size_t{image.pitch} * height);
  return image;
}

std::optional<BitField> BitField::FromMask(std::uint32_t mask) {
  BitField field;
  field.mask_ = mask;
  // A zero mask gives an absent channel with zero bits, not a failure.
  if (mask == 0) return field;
  field.shift_ = static_cast<unsigned>(std::countr_zero(mask));
  field.bits_ = static_cast<unsigned>(std::popcount(mask));
  // Contiguous: shifting the mask down leaves a run of ones starting at bit 0.
  const std::uint64_t run = std::uint64_t{mask} >> field.shift_;
  if (((run + 1) & run) != 0) return std::nullopt;
  return field;
}

std::uint8_t BitField::Extract(std::uint32_t pixel) const {
  if (bits_ == 0) return 0;
  const std::uint32_t value = (pixel & mask_) >> shift_;
  // Wider channels keep their top eight bits, so a 10-bit value is shifted down by 2.
  if (bits_ >= 8) return static_cast<std::uint8_t>(value >> (bits_ - 8));
  const std::uint32_t max = (1u << bits_) - 1;
  // Narrower channels are scaled with rounding: 5 bits give max 31, so 31 becomes 255 and 16
  // becomes (4080 + 15) / 31 = 132.
  return static_cast<std::uint8_t>((value * 255 + max / 2) / max);
}

bool AnyAlphaBelowOpaque(const DecodedImage& image) {
  if (image.format != PixelFormat::A8R8G8B8) return false;
  for (const ImageFrame& frame : image.frames) {
    // Alpha is the fourth byte of each B, G, R, A pixel, so the scan starts at index 3 and steps
    // by 4.
    for (std::size_t i = 3; i < frame.pixels.size(); i += 4) {
      if (frame.pixels[i] != 255) return true;
    }
  }
  return false;
}

}  // namespace tl::image_detail
