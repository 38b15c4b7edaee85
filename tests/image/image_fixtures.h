#pragma once
// Builders of picture files for the image tests: PNG, JPEG and GIF through the
// real encoders, BMP, TGA and DDS assembled byte by byte, so that no binary
// fixture is kept in the repository.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tl::test {

using Bytes = std::vector<std::uint8_t>;

// Appends little-endian values.
class ByteWriter {
 public:
  ByteWriter& U8(std::uint32_t v);
  ByteWriter& U16(std::uint32_t v);
  ByteWriter& U32(std::uint32_t v);
  ByteWriter& Append(const Bytes& bytes);
  ByteWriter& Zeros(std::size_t count);
  Bytes bytes;
};

// 0xAARRGGBB, the way DecodedImage::ArgbAt reports a pixel.
using Argb = std::uint32_t;

// --- PNG (libpng simplified writer) -----------------------------------------
// `format` is a PNG_FORMAT_* value; `pixels` rows are packed without padding.
Bytes EncodePngWith(std::uint32_t width, std::uint32_t height, std::uint32_t format, const Bytes& pixels,
                    const Bytes& colormap = {});

// --- JPEG (libjpeg) -----------------------------------------------------------
enum class JpegInput { Grey, Rgb, Cmyk };
Bytes EncodeJpeg(std::uint32_t width, std::uint32_t height, JpegInput input, const Bytes& pixels, int quality = 95);
// `jpeg` with an EXIF segment (APP1) right after its start marker whose first
// directory holds the orientation tag with `orientation`, in Motorola ("MM")
// or Intel ("II") byte order; `extraEntries` other tags stand before it.
Bytes WithExifOrientation(const Bytes& jpeg, std::uint16_t orientation, bool bigEndian = false,
                          std::uint16_t extraEntries = 0);

// --- GIF (giflib writer) --------------------------------------------------------
struct GifFrameSpec {
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  int disposal = 0;           // 0..3 as stored in the graphics control extension
  int transparentIndex = -1;  // -1: none
  int delayCentiseconds = 0;
  bool graphicsControl = true;                             // write the extension at all
  std::vector<std::array<std::uint8_t, 3>> localColors{};  // empty: use the global table
  std::vector<std::uint8_t> indices{};                     // width × height, lines in the order they are stored
};
Bytes EncodeGif(int width, int height, const std::vector<std::array<std::uint8_t, 3>>& globalColors,
                const std::vector<GifFrameSpec>& frames);

// --- BMP -------------------------------------------------------------------------
struct BmpSpec {
  std::int32_t width = 0;
  std::int32_t height = 0;  // negative: top-down
  std::uint16_t bitCount = 24;
  std::uint32_t compression = 0;
  std::uint32_t headerSize = 40;
  std::vector<std::uint32_t> palette{};  // 0x00RRGGBB each
  std::vector<std::uint32_t> masks{};    // R, G, B[, A]: after a 40-byte header, else inside it
  std::vector<Bytes> rows{};             // in stored order, without the padding (added here)
};
Bytes BuildBmp(const BmpSpec& spec);

// --- TGA -------------------------------------------------------------------------
struct TgaSpec {
  std::uint8_t imageType = 2;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint8_t depth = 24;
  std::uint8_t descriptor = 0;  // attribute bits | 0x10 right-to-left | 0x20 top-to-bottom
  std::string id{};             // the optional image id after the header
  Bytes data{};                 // pixel data exactly as stored (plain or RLE packets)
};
Bytes BuildTga(const TgaSpec& spec);

// --- DDS -------------------------------------------------------------------------
constexpr std::uint32_t kDdsFourCC = 0x4, kDdsRgb = 0x40, kDdsAlphaPixels = 0x1, kDdsAlpha = 0x2,
                        kDdsLuminance = 0x20000, kDdsBumpDuDv = 0x80000;
std::uint32_t FourCC(const char (&code)[5]);
struct DdsSpec {
  std::uint32_t width = 0, height = 0;
  std::uint32_t pixelFlags = 0;
  std::uint32_t fourCC = 0;
  std::uint32_t bitCount = 0;
  std::array<std::uint32_t, 4> masks{};  // R, G, B, A
  std::uint32_t mipMapCount = 0;         // 0: no count flag
  std::uint32_t caps2 = 0;
  Bytes data{};
};
Bytes BuildDds(const DdsSpec& spec);

}  // namespace tl::test
