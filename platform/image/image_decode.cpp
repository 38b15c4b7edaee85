#include "platform/image/image_decode.h"

#include <algorithm>
#include <array>

#include "platform/image/decode_support.h"
#include "platform/image/downscale.h"

namespace tl {

namespace {

bool StartsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> signature) {
  return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
}

// TGA files carry no signature; a header whose type fields all hold values that
// a TGA can have is taken as one. Sizes are left to the decoder, so that a bad
// size is reported as a TGA fault rather than as an unknown file.
bool PlausibleTgaHeader(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kHeaderSize = 18;
  if (bytes.size() < kHeaderSize) return false;
  const std::uint8_t colorMapType = bytes[1];
  const std::uint8_t imageType = bytes[2];
  const std::uint8_t depth = bytes[16];
  const bool typeKnown =
      imageType == 1 || imageType == 2 || imageType == 3 || imageType == 9 || imageType == 10 || imageType == 11;
  const bool depthKnown = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
  return colorMapType <= 1 && typeKnown && depthKnown && (bytes[17] & 0xC0) == 0;
}

}  // namespace

std::optional<ImageFileType> SniffImageFileType(std::span<const std::uint8_t> bytes) {
  static constexpr std::array<std::uint8_t, 3> kJpeg = {0xFF, 0xD8, 0xFF};
  static constexpr std::array<std::uint8_t, 8> kPng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  static constexpr std::array<std::uint8_t, 6> kGif87 = {'G', 'I', 'F', '8', '7', 'a'};
  static constexpr std::array<std::uint8_t, 6> kGif89 = {'G', 'I', 'F', '8', '9', 'a'};
  static constexpr std::array<std::uint8_t, 2> kBmp = {'B', 'M'};
  static constexpr std::array<std::uint8_t, 4> kDds = {'D', 'D', 'S', ' '};
  if (StartsWith(bytes, kJpeg)) return ImageFileType::Jpeg;
  if (StartsWith(bytes, kPng)) return ImageFileType::Png;
  if (StartsWith(bytes, kGif87) || StartsWith(bytes, kGif89)) return ImageFileType::Gif;
  if (StartsWith(bytes, kDds)) return ImageFileType::Dds;
  if (StartsWith(bytes, kBmp)) return ImageFileType::Bmp;
  if (PlausibleTgaHeader(bytes)) return ImageFileType::Tga;
  return std::nullopt;
}

Expected<DecodedImage> DecodeImage(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
  const std::optional<ImageFileType> type = SniffImageFileType(bytes);
  if (!type) {
    return Error{"picture: " + std::to_string(bytes.size()) +
                 " bytes that are none of JPEG, PNG, GIF, BMP, TGA or DDS"};
  }
  switch (*type) {
    case ImageFileType::Jpeg:
      return image_detail::DecodeJpeg(bytes, limits);
    case ImageFileType::Png:
      return image_detail::DecodePng(bytes, limits);
    case ImageFileType::Gif:
      return image_detail::DecodeGif(bytes, limits);
    case ImageFileType::Bmp:
      return image_detail::DecodeBmp(bytes, limits);
    case ImageFileType::Tga:
      return image_detail::DecodeTga(bytes, limits);
    case ImageFileType::Dds:
      return image_detail::DecodeDds(bytes, limits);
  }
  return Error{"picture: unknown file type"};
}

namespace {

// A PNG's size from its first chunk, which must be IHDR (big-endian width, height).
Expected<ImageSize> ReadPngSize(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kIhdrEnd = 8 + 8 + 8;
  static constexpr std::array<std::uint8_t, 4> kIhdr = {'I', 'H', 'D', 'R'};
  if (bytes.size() < kIhdrEnd || !std::equal(kIhdr.begin(), kIhdr.end(), bytes.begin() + 12)) {
    return image_detail::Fail(ImageFileType::Png, "no IHDR chunk first");
  }
  const auto be32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 8 | static_cast<std::uint32_t>(bytes[at + 3]);
  };
  return ImageSize{be32(16), be32(20)};
}

}  // namespace

Expected<ImageSize> ReadImageSize(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
  const std::optional<ImageFileType> type = SniffImageFileType(bytes);
  Expected<ImageSize> size = Error{"picture: not a file type that we decode"};
  if (type == ImageFileType::Jpeg) {
    size = image_detail::ReadJpegSize(bytes);
  } else if (type == ImageFileType::Png) {
    size = ReadPngSize(bytes);
  } else {
    DecodeLimits first = limits;
    first.maxFrames = 1;
    const auto image = DecodeImage(bytes, first);
    if (!image) return Error{image.error()};
    return ImageSize{image->width, image->height};
  }
  if (!size) return size;
  if (auto fault = image_detail::CheckPictureSize(size->width, size->height, 4, 1, limits)) {
    return image_detail::Fail(*type, *fault);
  }
  return size;
}

Expected<DecodedImage> DecodeImageAtMost(std::span<const std::uint8_t> bytes, ImageSize size,
                                         const DecodeLimits& limits) {
  DecodeLimits first = limits;
  first.maxFrames = 1;
  if (size.width == 0 || size.height == 0) return DecodeImage(bytes, first);
  auto image = SniffImageFileType(bytes) == ImageFileType::Jpeg ? image_detail::DecodeJpeg(bytes, first, size)
                                                                : DecodeImage(bytes, first);
  if (!image || image->format != PixelFormat::A8R8G8B8) return image;
  if (image->width <= size.width && image->height <= size.height) return image;
  return AveragedDown(*image, {std::min(size.width, image->width), std::min(size.height, image->height)});
}

}  // namespace tl
