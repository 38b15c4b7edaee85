// BMP, written by hand: the file header, the info header in its 12-, 40-, 52-,
// 56-, 64-, 108- and 124-byte forms, palettised 1/4/8-bit pixels and 16/24/32-bit
// pixels, plain or with bit fields. Run-length compressed files are refused.
//
// A 32-bit file without bit fields keeps its fourth byte unused, as the format
// defines, so it decodes opaque; alpha comes only from an alpha bit field.

#include <array>

#include "platform/image/decode_support.h"

namespace tl::image_detail {

namespace {

constexpr std::size_t kFileHeaderSize = 14;

enum Compression : std::uint32_t {
  kRgb = 0,
  kRle8 = 1,
  kRle4 = 2,
  kBitFields = 3,
  kAlphaBitFields = 6,
};

struct BmpLayout {
  std::int64_t width = 0;
  std::int64_t height = 0;  // negative: rows stored top to bottom
  unsigned bitCount = 0;
  std::uint32_t compression = kRgb;
  std::uint32_t colorsUsed = 0;
  std::array<std::uint32_t, 4> masks{};  // red, green, blue, alpha
  std::size_t paletteOffset = 0;
  std::size_t paletteEntrySize = 4;
  std::uint32_t pixelOffset = 0;
};

Error BmpFail(const std::string& reason) { return Fail(ImageFileType::Bmp, reason); }

// Reads the headers; the reason on failure.
std::optional<std::string> ReadLayout(std::span<const std::uint8_t> bytes, BmpLayout& layout) {
  if (bytes.size() < kFileHeaderSize + 4) return "file too short for its headers";
  layout.pixelOffset = Le32(&bytes[10]);
  const std::uint32_t headerSize = Le32(&bytes[kFileHeaderSize]);
  const bool known = headerSize == 12 || headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 64 ||
                     headerSize == 108 || headerSize == 124;
  if (!known) return "unsupported info header size " + std::to_string(headerSize);
  if (bytes.size() < kFileHeaderSize + headerSize) return "file too short for its headers";
  const std::uint8_t* h = &bytes[kFileHeaderSize];

  if (headerSize == 12) {  // the oldest form: 16-bit sizes, 3-byte palette entries
    layout.width = Le16(h + 4);
    layout.height = Le16(h + 6);
    layout.bitCount = Le16(h + 10);
    layout.paletteEntrySize = 3;
  } else {
    layout.width = static_cast<std::int32_t>(Le32(h + 4));
    layout.height = static_cast<std::int32_t>(Le32(h + 8));
    layout.bitCount = Le16(h + 14);
    layout.compression = Le32(h + 16);
    layout.colorsUsed = Le32(h + 32);
  }
  layout.paletteOffset = kFileHeaderSize + headerSize;

  if (headerSize == 64 && layout.compression != kRgb) {
    return "compression " + std::to_string(layout.compression) + " of an OS/2 header is not supported";
  }
  if (layout.compression == kRle8 || layout.compression == kRle4) {
    return "run-length compressed files are not supported";
  }
  const bool bitFields = layout.compression == kBitFields || layout.compression == kAlphaBitFields;
  if (!bitFields && layout.compression != kRgb) {
    return "unsupported compression " + std::to_string(layout.compression);
  }
  if (bitFields) {
    if (layout.bitCount != 16 && layout.bitCount != 32) return "bit fields need 16 or 32 bits a pixel";
    if (headerSize == 40) {
      // The masks follow the 40-byte header (a fourth, alpha, for kAlphaBitFields).
      const std::size_t count = layout.compression == kAlphaBitFields ? 4 : 3;
      if (bytes.size() < layout.paletteOffset + count * 4) return "file too short for its bit fields";
      for (std::size_t i = 0; i < count; ++i) layout.masks[i] = Le32(&bytes[layout.paletteOffset + i * 4]);
      layout.paletteOffset += count * 4;
    } else {
      for (std::size_t i = 0; i < 4; ++i) layout.masks[i] = Le32(h + 40 + i * 4);
      if (headerSize == 52) layout.masks[3] = 0;  // that form has no alpha mask
    }
  } else if (layout.bitCount == 16) {
    layout.masks = {0x7C00, 0x03E0, 0x001F, 0};
  } else if (layout.bitCount == 32) {
    layout.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
  }

  const unsigned b = layout.bitCount;
  if (b != 1 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32) {
    return "unsupported bit count " + std::to_string(b);
  }
  if (layout.width <= 0 || layout.height == 0) {
    return "picture has zero or negative size (" + std::to_string(layout.width) + " x " +
           std::to_string(layout.height) + ")";
  }
  return std::nullopt;
}

}  // namespace

Expected<DecodedImage> DecodeBmp(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
  BmpLayout layout;
  if (auto fault = ReadLayout(bytes, layout)) return BmpFail(*fault);
  const bool topDown = layout.height < 0;
  const std::uint64_t width = static_cast<std::uint64_t>(layout.width);
  const std::uint64_t height =
      topDown ? static_cast<std::uint64_t>(-layout.height) : static_cast<std::uint64_t>(layout.height);
  if (auto fault = CheckPictureSize(width, height, 4, 1, limits)) return BmpFail(*fault);

  // Each row is padded to a multiple of 4 bytes. Sizes are at most 2^14 after
  // the check above (for default limits) and the products fit 64 bits in any case.
  const std::uint64_t rowBytes = (width * layout.bitCount + 31) / 32 * 4;
  const std::optional<std::uint64_t> dataBytes = CheckedMul(rowBytes, height);
  if (!dataBytes || layout.pixelOffset > bytes.size() || *dataBytes > bytes.size() - layout.pixelOffset) {
    return BmpFail("pixel data runs past the end of the file");
  }

  std::array<std::array<std::uint8_t, 4>, 256> palette{};  // B, G, R, A; unlisted entries black
  for (auto& entry : palette) entry = {0, 0, 0, 255};
  if (layout.bitCount <= 8) {
    const std::uint32_t maxColors = 1u << layout.bitCount;
    std::uint32_t count = layout.colorsUsed == 0 ? maxColors : std::min(layout.colorsUsed, maxColors);
    // Writers of the oldest header leave the count out and store fewer entries;
    // others get the count wrong: the space before the pixels bounds it.
    if (layout.pixelOffset >= layout.paletteOffset) {
      count = static_cast<std::uint32_t>(
          std::min<std::uint64_t>(count, (layout.pixelOffset - layout.paletteOffset) / layout.paletteEntrySize));
    }
    const std::uint64_t paletteEnd = layout.paletteOffset + std::uint64_t{count} * layout.paletteEntrySize;
    if (paletteEnd > bytes.size()) return BmpFail("palette runs past the end of the file");
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t* e = &bytes[layout.paletteOffset + i * layout.paletteEntrySize];
      palette[i] = {e[0], e[1], e[2], 255};
    }
  }

  std::array<BitField, 4> fields{};
  for (std::size_t i = 0; i < 4; ++i) {
    std::optional<BitField> field = BitField::FromMask(layout.masks[i]);
    if (!field) return BmpFail("bit field mask is not contiguous");
    if (layout.bitCount == 16 && layout.masks[i] > 0xFFFF) return BmpFail("bit field mask wider than the pixel");
    fields[i] = *field;
  }
  const bool alphaField = fields[3].Present();

  DecodedImage image = MakeImage(ImageFileType::Bmp, PixelFormat::A8R8G8B8, static_cast<std::uint32_t>(width),
                                 static_cast<std::uint32_t>(height));
  image.hasAlpha = alphaField;
  for (std::uint64_t y = 0; y < height; ++y) {
    const std::uint64_t storedRow = topDown ? y : height - 1 - y;
    const std::uint8_t* src = &bytes[layout.pixelOffset + storedRow * rowBytes];
    std::uint8_t* dest = image.frames[0].pixels.data() + y * image.pitch;
    for (std::uint64_t x = 0; x < width; ++x, dest += 4) {
      switch (layout.bitCount) {
        case 1:
        case 4:
        case 8: {
          const std::uint64_t bit = x * layout.bitCount;
          const unsigned shift = static_cast<unsigned>(8 - layout.bitCount - bit % 8);
          const unsigned index = (src[bit / 8] >> shift) & ((1u << layout.bitCount) - 1);
          std::copy(palette[index].begin(), palette[index].end(), dest);
          break;
        }
        case 24:
          PutBgra(dest, src[x * 3 + 2], src[x * 3 + 1], src[x * 3], 255);
          break;
        default: {
          const std::uint32_t pixel = layout.bitCount == 16 ? Le16(&src[x * 2]) : Le32(&src[x * 4]);
          PutBgra(dest, fields[0].Extract(pixel), fields[1].Extract(pixel), fields[2].Extract(pixel),
                  alphaField ? fields[3].Extract(pixel) : 255);
          break;
        }
      }
    }
  }
  return image;
}

}  // namespace tl::image_detail
