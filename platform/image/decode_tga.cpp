// TGA, written by hand: true-colour (15, 16, 24, 32 bits) and 8-bit grey, plain
// or run-length encoded, with either vertical origin and either horizontal
// direction. Colour-mapped files are refused.
//
// Alpha: a 32-bit pixel's fourth byte, or a 16-bit pixel's top bit, is alpha only
// when the header's attribute-bit count says the pixel has alpha bits.

#include "platform/image/decode_support.h"

namespace tl::image_detail {

namespace {

constexpr std::size_t kHeaderSize = 18;

enum ImageType : std::uint8_t {
  kColorMapped = 1,
  kTrueColor = 2,
  kGrey = 3,
  kRleColorMapped = 9,
  kRleTrueColor = 10,
  kRleGrey = 11,
};

Error TgaFail(const std::string& reason) { return Fail(ImageFileType::Tga, reason); }

// Turns one stored pixel of `depth` bits into B, G, R, A.
void StoredToBgra(const std::uint8_t* src, unsigned depth, bool alpha, std::uint8_t* dest) {
  switch (depth) {
    case 8:
      PutBgra(dest, src[0], src[0], src[0], 255);
      break;
    case 15:
    case 16: {
      const std::uint16_t v = Le16(src);
      const auto five = [](unsigned bits) { return static_cast<std::uint8_t>((bits << 3) | (bits >> 2)); };
      PutBgra(dest, five((v >> 10) & 0x1F), five((v >> 5) & 0x1F), five(v & 0x1F),
              alpha && (v & 0x8000) == 0 ? 0 : 255);
      break;
    }
    case 24:
      PutBgra(dest, src[2], src[1], src[0], 255);
      break;
    default:
      PutBgra(dest, src[2], src[1], src[0], alpha ? src[3] : 255);
      break;
  }
}

}  // namespace

Expected<DecodedImage> DecodeTga(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
  if (bytes.size() < kHeaderSize) return TgaFail("file too short for its header");
  const std::uint8_t idLength = bytes[0];
  const std::uint8_t colorMapType = bytes[1];
  const std::uint8_t imageType = bytes[2];
  const std::uint16_t colorMapLength = Le16(&bytes[5]);
  const std::uint8_t colorMapEntryBits = bytes[7];
  const std::uint16_t width = Le16(&bytes[12]);
  const std::uint16_t height = Le16(&bytes[14]);
  const unsigned depth = bytes[16];
  const std::uint8_t descriptor = bytes[17];
  const unsigned attributeBits = descriptor & 0x0F;
  const bool rightToLeft = (descriptor & 0x10) != 0;
  const bool topToBottom = (descriptor & 0x20) != 0;

  if (imageType == kColorMapped || imageType == kRleColorMapped) {
    return TgaFail("colour-mapped files are not supported");
  }
  const bool grey = imageType == kGrey || imageType == kRleGrey;
  const bool rle = imageType == kRleTrueColor || imageType == kRleGrey;
  if (!grey && imageType != kTrueColor && !rle) {
    return TgaFail("unsupported image type " + std::to_string(imageType));
  }
  if (grey ? depth != 8 : (depth != 15 && depth != 16 && depth != 24 && depth != 32)) {
    return TgaFail("unsupported pixel depth " + std::to_string(depth) + (grey ? " for grey" : ""));
  }
  if (auto fault = CheckPictureSize(width, height, 4, 1, limits)) return TgaFail(*fault);
  const bool alpha = attributeBits > 0 && (depth == 32 || depth == 16);

  // The image id and a colour map (which a true-colour file may carry unused)
  // come before the pixels.
  const std::size_t colorMapBytes =
      colorMapType == 1 ? std::size_t{colorMapLength} * ((colorMapEntryBits + 7u) / 8u) : 0;
  std::size_t offset = kHeaderSize + idLength + colorMapBytes;
  if (offset > bytes.size()) return TgaFail("header fields run past the end of the file");

  const std::size_t pixelBytes = (depth + 7) / 8;
  const std::uint64_t pixelCount = std::uint64_t{width} * height;
  // Refuse before allocating when the file cannot hold the pixels: plain data
  // needs every pixel, run-length data at least one packet per 128 pixels.
  const std::uint64_t leastBytes = rle ? (pixelCount + 127) / 128 * (1 + pixelBytes) : pixelCount * pixelBytes;
  if (leastBytes > bytes.size() - offset) return TgaFail("pixel data runs past the end of the file");
  DecodedImage image = MakeImage(ImageFileType::Tga, PixelFormat::A8R8G8B8, width, height);
  image.hasAlpha = alpha;
  std::uint8_t* out = image.frames[0].pixels.data();

  // Where the i-th stored pixel goes: rows are stored bottom first unless the
  // origin is at the top, columns left first unless the origin is at the right.
  const auto place = [&](std::uint64_t i) {
    const std::uint64_t storedRow = i / width;
    const std::uint64_t storedColumn = i % width;
    const std::uint64_t y = topToBottom ? storedRow : height - 1u - storedRow;
    const std::uint64_t x = rightToLeft ? width - 1u - storedColumn : storedColumn;
    return out + y * image.pitch + x * 4;
  };

  if (!rle) {
    for (std::uint64_t i = 0; i < pixelCount; ++i, offset += pixelBytes) {
      StoredToBgra(&bytes[offset], depth, alpha, place(i));
    }
  } else {
    // Packets may run across rows; a packet longer than the pixels left is cut.
    std::uint64_t i = 0;
    while (i < pixelCount) {
      if (offset >= bytes.size()) return TgaFail("run-length data ends early");
      const std::uint8_t packet = bytes[offset++];
      const std::uint64_t count = std::min<std::uint64_t>((packet & 0x7Fu) + 1u, pixelCount - i);
      if ((packet & 0x80) != 0) {
        if (pixelBytes > bytes.size() - offset) return TgaFail("run-length data ends early");
        for (std::uint64_t k = 0; k < count; ++k, ++i) StoredToBgra(&bytes[offset], depth, alpha, place(i));
        offset += pixelBytes;
      } else {
        if (count * pixelBytes > bytes.size() - offset) return TgaFail("run-length data ends early");
        for (std::uint64_t k = 0; k < count; ++k, ++i, offset += pixelBytes) {
          StoredToBgra(&bytes[offset], depth, alpha, place(i));
        }
      }
    }
  }
  return image;
}

}  // namespace tl::image_detail
