// DDS, written by hand. Decodes the first mip level of a 2D texture:
//   DXT1, DXT3, DXT5                      → A8R8G8B8
//   packed colour by bit masks (16/24/32) → A8R8G8B8 (R8G8B8, X8R8G8B8, A8R8G8B8, R5G6B5, ...)
//   luminance 8 bits, with or without 8 bits of alpha → A8R8G8B8 grey
//   8-bit alpha only                      → A8, kept as stored
//   signed U/V (bump maps) 8:8 and 16:16  → V8U8 and V16U16, kept as stored
// Pixel formats are recognised from the flags and masks, or from a FourCC that
// holds a Direct3D 9 format number, as some writers store them. Cube maps,
// volumes and the extended (DX10) header are refused.

#include <algorithm>
#include <cstring>

#include "platform/image/decode_support.h"
#include "platform/image/dxt_blocks.h"

namespace tl::image_detail {

namespace {

constexpr std::size_t kMagicSize = 4;
constexpr std::uint32_t kHeaderSize = 124;
constexpr std::size_t kDataOffset = kMagicSize + kHeaderSize;

// Header flags, capability bits and pixel-format flags of the file format.
constexpr std::uint32_t kFlagMipMapCount = 0x20000;
constexpr std::uint32_t kCaps2CubeMap = 0x200;
constexpr std::uint32_t kCaps2Volume = 0x200000;
constexpr std::uint32_t kPfAlphaPixels = 0x1;
constexpr std::uint32_t kPfAlpha = 0x2;
constexpr std::uint32_t kPfFourCC = 0x4;
constexpr std::uint32_t kPfRgb = 0x40;
constexpr std::uint32_t kPfLuminance = 0x20000;
constexpr std::uint32_t kPfBumpDuDv = 0x80000;

// Direct3D 9 format numbers found in the FourCC field.
constexpr std::uint32_t kD3dR8G8B8 = 20;
constexpr std::uint32_t kD3dA8R8G8B8 = 21;
constexpr std::uint32_t kD3dX8R8G8B8 = 22;
constexpr std::uint32_t kD3dA8 = 28;
constexpr std::uint32_t kD3dV8U8 = 60;
constexpr std::uint32_t kD3dV16U16 = 64;

constexpr std::uint32_t FourCC(char a, char b, char c, char d) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(a)) |
         (static_cast<std::uint32_t>(static_cast<std::uint8_t>(b)) << 8) |
         (static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 16) |
         (static_cast<std::uint32_t>(static_cast<std::uint8_t>(d)) << 24);
}

struct DdsPixelFormat {
  std::uint32_t flags = 0;
  std::uint32_t fourCC = 0;
  std::uint32_t bitCount = 0;
  std::uint32_t masks[4] = {};  // red (or U, or luminance), green (or V), blue, alpha
};

// What the first level holds and how to turn it into output pixels.
enum class Layout { Blocks, Packed, Luminance, Raw };

struct DdsFormat {
  Layout layout = Layout::Packed;
  BlockCompression compression = BlockCompression::Dxt1;  // for Blocks
  PixelFormat output = PixelFormat::A8R8G8B8;
  std::uint32_t bytesPerPixel = 0;  // stored, for all but Blocks
  bool hasAlpha = false;
};

Error DdsFail(const std::string& reason) { return Fail(ImageFileType::Dds, reason); }

std::string FourCCText(std::uint32_t code) {
  std::string text;
  for (int i = 0; i < 4; ++i) {
    const char c = static_cast<char>((code >> (8 * i)) & 0xFF);
    text += (c >= 32 && c < 127) ? c : '?';
  }
  return text;
}

// Turns a FourCC holding a Direct3D 9 format number into its flags and masks.
bool D3dFormatToMasks(std::uint32_t format, DdsPixelFormat& pf) {
  switch (format) {
    case kD3dR8G8B8:
      pf = {kPfRgb, 0, 24, {0xFF0000, 0xFF00, 0xFF, 0}};
      return true;
    case kD3dA8R8G8B8:
      pf = {kPfRgb | kPfAlphaPixels, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}};
      return true;
    case kD3dX8R8G8B8:
      pf = {kPfRgb, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0}};
      return true;
    case kD3dA8:
      pf = {kPfAlpha, 0, 8, {0, 0, 0, 0xFF}};
      return true;
    case kD3dV8U8:
      pf = {kPfBumpDuDv, 0, 16, {0x00FF, 0xFF00, 0, 0}};
      return true;
    case kD3dV16U16:
      pf = {kPfBumpDuDv, 0, 32, {0x0000FFFF, 0xFFFF0000, 0, 0}};
      return true;
    default:
      return false;
  }
}

// Chooses the layout; a FourCC holding a format number is replaced by its masks.
std::optional<std::string> ResolveFormat(DdsPixelFormat& pf, DdsFormat& format) {
  if ((pf.flags & kPfFourCC) != 0) {
    if (pf.fourCC == FourCC('D', 'X', 'T', '1')) {
      format = {Layout::Blocks, BlockCompression::Dxt1, PixelFormat::A8R8G8B8, 0, false};
      return std::nullopt;
    }
    if (pf.fourCC == FourCC('D', 'X', 'T', '3') || pf.fourCC == FourCC('D', 'X', 'T', '5')) {
      const bool dxt3 = pf.fourCC == FourCC('D', 'X', 'T', '3');
      format = {Layout::Blocks, dxt3 ? BlockCompression::Dxt3 : BlockCompression::Dxt5, PixelFormat::A8R8G8B8, 0, true};
      return std::nullopt;
    }
    if (pf.fourCC == FourCC('D', 'X', '1', '0')) return "the extended (DX10) header is not supported";
    if (!D3dFormatToMasks(pf.fourCC, pf)) {
      return "unsupported FourCC '" + FourCCText(pf.fourCC) + "' (" + std::to_string(pf.fourCC) + ")";
    }
  }

  const std::uint32_t bits = pf.bitCount;
  const auto& m = pf.masks;
  if ((pf.flags & kPfBumpDuDv) != 0) {
    if (bits == 16 && m[0] == 0x00FF && m[1] == 0xFF00) {
      format = {Layout::Raw, {}, PixelFormat::V8U8, 2, false};
      return std::nullopt;
    }
    if (bits == 32 && m[0] == 0x0000FFFF && m[1] == 0xFFFF0000) {
      format = {Layout::Raw, {}, PixelFormat::V16U16, 4, false};
      return std::nullopt;
    }
    return "unsupported signed format of " + std::to_string(bits) + " bits";
  }
  const bool alphaMask = (pf.flags & (kPfAlphaPixels | kPfAlpha)) != 0 && m[3] != 0;
  if ((pf.flags & kPfLuminance) != 0) {
    if ((bits == 8 && m[0] == 0xFF) || (bits == 16 && m[0] == 0x00FF)) {
      format = {Layout::Luminance, {}, PixelFormat::A8R8G8B8, bits / 8, alphaMask};
      if (alphaMask && (bits != 16 || m[3] != 0xFF00)) return "unsupported luminance-alpha masks";
      return std::nullopt;
    }
    return "unsupported luminance format of " + std::to_string(bits) + " bits";
  }
  if ((pf.flags & kPfRgb) != 0) {
    if (bits != 16 && bits != 24 && bits != 32) return "unsupported colour depth of " + std::to_string(bits) + " bits";
    format = {Layout::Packed, {}, PixelFormat::A8R8G8B8, bits / 8, alphaMask};
    return std::nullopt;
  }
  if ((pf.flags & (kPfAlpha | kPfAlphaPixels)) != 0 && bits == 8 && m[3] == 0xFF) {
    format = {Layout::Raw, {}, PixelFormat::A8, 1, true};
    return std::nullopt;
  }
  return "unsupported pixel format (flags " + std::to_string(pf.flags) + ", " + std::to_string(bits) + " bits)";
}

// The number of levels of a full chain for the larger side.
std::uint32_t FullChainLevels(std::uint32_t width, std::uint32_t height) {
  std::uint32_t levels = 1;
  for (std::uint32_t side = std::max(width, height); side > 1; side /= 2) ++levels;
  return levels;
}

}  // namespace

Expected<DecodedImage> DecodeDds(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
  if (bytes.size() < kDataOffset) return DdsFail("file too short for its header");
  const std::uint8_t* h = bytes.data() + kMagicSize;
  if (Le32(h) != kHeaderSize) return DdsFail("header size is " + std::to_string(Le32(h)) + ", not 124");
  const std::uint32_t flags = Le32(h + 4);
  const std::uint32_t height = Le32(h + 8);
  const std::uint32_t width = Le32(h + 12);
  const std::uint32_t mipMapCount = Le32(h + 24);
  DdsPixelFormat pf;
  pf.flags = Le32(h + 76);
  pf.fourCC = Le32(h + 80);
  pf.bitCount = Le32(h + 84);
  for (std::size_t i = 0; i < 4; ++i) pf.masks[i] = Le32(h + 88 + 4 * i);
  const std::uint32_t caps2 = Le32(h + 108);

  if ((caps2 & (kCaps2CubeMap | kCaps2Volume)) != 0) return DdsFail("cube maps and volume textures are not supported");
  DdsFormat format;
  if (auto fault = ResolveFormat(pf, format)) return DdsFail(*fault);
  if (auto fault = CheckPictureSize(width, height, BytesPerPixel(format.output), 1, limits)) {
    return DdsFail(*fault);
  }

  // Bytes of the first level: whole blocks, or rows without padding (the pitch
  // field of the header is unreliable in files found in the wild and is ignored).
  const std::uint64_t levelBytes =
      format.layout == Layout::Blocks
          ? std::uint64_t{(width + 3u) / 4u} * ((height + 3u) / 4u) * BlockBytes(format.compression)
          : std::uint64_t{width} * height * format.bytesPerPixel;
  if (levelBytes > bytes.size() - kDataOffset) {
    return DdsFail("first level needs " + std::to_string(levelBytes) + " bytes of pixel data, the file has " +
                   std::to_string(bytes.size() - kDataOffset));
  }

  DecodedImage image = MakeImage(ImageFileType::Dds, format.output, width, height);
  image.hasAlpha = format.hasAlpha;
  const std::uint32_t declaredLevels = (flags & kFlagMipMapCount) != 0 && mipMapCount > 0 ? mipMapCount : 1;
  image.mipLevels = std::min(declaredLevels, FullChainLevels(width, height));
  const std::uint8_t* src = bytes.data() + kDataOffset;
  std::uint8_t* out = image.frames[0].pixels.data();
  const std::uint64_t pixels = std::uint64_t{width} * height;

  switch (format.layout) {
    case Layout::Blocks:
      DecodeBlocks(format.compression, src, width, height, out, image.pitch);
      // A DXT1 picture has alpha only where a block uses its transparent index.
      if (format.compression == BlockCompression::Dxt1) image.hasAlpha = AnyAlphaBelowOpaque(image);
      break;
    case Layout::Raw:
      std::memcpy(out, src, static_cast<std::size_t>(levelBytes));
      break;
    case Layout::Luminance:
      for (std::uint64_t i = 0; i < pixels; ++i, src += format.bytesPerPixel, out += 4) {
        PutBgra(out, src[0], src[0], src[0], format.hasAlpha ? src[1] : 255);
      }
      break;
    case Layout::Packed: {
      BitField fields[4];
      for (std::size_t i = 0; i < 4; ++i) {
        std::optional<BitField> field = BitField::FromMask(pf.masks[i]);
        if (!field) return DdsFail("colour mask is not contiguous");
        fields[i] = *field;
      }
      for (std::uint64_t i = 0; i < pixels; ++i, src += format.bytesPerPixel, out += 4) {
        std::uint32_t value = 0;
        for (std::uint32_t b = 0; b < format.bytesPerPixel; ++b) value |= std::uint32_t{src[b]} << (8 * b);
        PutBgra(out, fields[0].Extract(value), fields[1].Extract(value), fields[2].Extract(value),
                format.hasAlpha ? fields[3].Extract(value) : 255);
      }
      break;
    }
  }
  return image;
}

}  // namespace tl::image_detail
