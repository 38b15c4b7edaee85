/*
 * Finds the EXIF orientation of a JPEG and turns a decoded picture upright to match.
 * JpegExifOrientation walks the marker segments before the scan data. In the first APP1 segment
 * that starts with the EXIF header, it hands the TIFF block to TiffOrientation, which reads the
 * first directory through TiffReader's bounds-checked reads in the block's byte order. Anything
 * malformed or absent yields AsStored. Upright copies each whole frame pixel by pixel through a
 * per-orientation mapping, swapping width and height for the four transposing orientations.
 */
#include "platform/image/exif_orientation.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace tl {

namespace {

constexpr std::uint8_t kMarker = 0xFF;
constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kApp1 = 0xE1;
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kTypeShort = 3;
constexpr std::size_t kIfdEntryBytes = 12;
constexpr std::array<std::uint8_t, 6> kExifHeader = {'E', 'x', 'i', 'f', 0, 0};

// Reads of a TIFF block in its own byte order; nullopt past its end.
class TiffReader {
 public:
  TiffReader(std::span<const std::uint8_t> bytes, bool bigEndian) : bytes_(bytes), bigEndian_(bigEndian) {}

  std::optional<std::uint16_t> U16(std::size_t at) const {
    // Testing the remaining length instead of at + 2 keeps a huge offset from wrapping around.
    if (at > bytes_.size() || bytes_.size() - at < 2) return std::nullopt;
    return bigEndian_ ? static_cast<std::uint16_t>(bytes_[at] << 8 | bytes_[at + 1])
                      : static_cast<std::uint16_t>(bytes_[at + 1] << 8 | bytes_[at]);
  }
  std::optional<std::uint32_t> U32(std::size_t at) const {
    const auto first = U16(at);
    const auto second = U16(at + 2);
    if (!first || !second) return std::nullopt;
    // Built from two 16-bit reads, so the order of the two halves follows the byte order too.
    return bigEndian_ ? std::uint32_t{*first} << 16 | *second : std::uint32_t{*second} << 16 | *first;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  bool bigEndian_;
};

// The orientation in the TIFF block of an EXIF segment (after "Exif\0\0").
std::optional<std::uint16_t> TiffOrientation(std::span<const std::uint8_t> tiff) {
  if (tiff.size() < 8) return std::nullopt;
  bool bigEndian = false;
  if (tiff[0] == 'M' && tiff[1] == 'M') {
    bigEndian = true;
  } else if (!(tiff[0] == 'I' && tiff[1] == 'I')) {
    return std::nullopt;
  }
  const TiffReader reader(tiff, bigEndian);
  // Comparing an empty optional with 42 counts as unequal, so a block too short to read is refused
  // as well.
  if (reader.U16(2) != 42) return std::nullopt;
  const auto ifd = reader.U32(4);
  if (!ifd) return std::nullopt;
  // The first directory starts at the offset stored at byte 4, counted from the start of the TIFF
  // block, and opens with a 16-bit entry count.
  const auto count = reader.U16(*ifd);
  if (!count) return std::nullopt;
  // Each entry is read only where the block holds it, so a stored count cannot run past the end.
  for (std::size_t i = 0; i < *count; ++i) {
    const std::size_t entry = std::size_t{*ifd} + 2 + i * kIfdEntryBytes;
    const auto tag = reader.U16(entry);
    if (!tag) return std::nullopt;
    if (*tag != kOrientationTag) continue;
    // Each 12-byte entry holds tag, type, count and value, and a single SHORT sits in the first
    // two bytes of the value field; a wrong type or count ends the search instead of looking
    // further.
    if (reader.U16(entry + 2) != kTypeShort || reader.U32(entry + 4) != 1u) return std::nullopt;
    return reader.U16(entry + 8);
  }
  return std::nullopt;
}

}  // namespace

ExifOrientation JpegExifOrientation(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 4 || bytes[0] != kMarker || bytes[1] != kStartOfImage) return ExifOrientation::AsStored;
  std::size_t at = 2;
  // Each segment moves on by at least two bytes, so the walk ends.
  while (at + 4 <= bytes.size()) {
    if (bytes[at] != kMarker) return ExifOrientation::AsStored;
    const std::uint8_t marker = bytes[at + 1];
    // A run of 0xFF bytes before the marker code is skipped one byte at a time.
    if (marker == kMarker) {  // fill byte
      ++at;
      continue;
    }
    // Metadata segments come before the scan, so the walk stops there.
    if (marker == kStartOfScan || marker == kEndOfImage) break;
    const bool standalone = marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
    if (standalone) {
      at += 2;
      continue;
    }
    // The big-endian length counts its own two bytes but not the marker, so the body is length − 2
    // bytes starting at at + 4.
    const std::size_t length = std::size_t{bytes[at + 2]} << 8 | bytes[at + 3];
    if (length < 2 || length > bytes.size() - at - 2) break;
    const auto body = bytes.subspan(at + 4, length - 2);
    if (marker == kApp1 && body.size() >= kExifHeader.size() &&
        std::equal(kExifHeader.begin(), kExifHeader.end(), body.begin())) {
      const auto value = TiffOrientation(body.subspan(kExifHeader.size()));
      // The tag value becomes the ExifOrientation of the same number; any other value keeps the
      // picture as stored.
      if (value && *value >= 1 && *value <= 8) return static_cast<ExifOrientation>(*value);
      return ExifOrientation::AsStored;
    }
    at += 2 + length;
  }
  return ExifOrientation::AsStored;
}

bool SwapsSides(ExifOrientation orientation) {
  return orientation == ExifOrientation::Transposed || orientation == ExifOrientation::TurnedClockwise ||
         orientation == ExifOrientation::Transversed || orientation == ExifOrientation::TurnedAnticlockwise;
}

DecodedImage Upright(const DecodedImage& image, ExifOrientation orientation) {
  if (orientation == ExifOrientation::AsStored) return image;
  const std::size_t pixelBytes = BytesPerPixel(image.format);
  const std::uint32_t w = image.width;
  const std::uint32_t h = image.height;
  DecodedImage turned = image;
  if (SwapsSides(orientation)) std::swap(turned.width, turned.height);
  // Swapping keeps width × height the same, so each copied frame's buffer already has the turned
  // size.
  turned.pitch = static_cast<std::uint32_t>(turned.width * pixelBytes);
  // The stored pixel that shows at (x, y) of the turned picture.
  const auto source = [&](std::uint32_t x, std::uint32_t y) -> std::pair<std::uint32_t, std::uint32_t> {
    switch (orientation) {
      case ExifOrientation::MirroredLeftRight: return {w - 1 - x, y};
      case ExifOrientation::Turned180: return {w - 1 - x, h - 1 - y};
      case ExifOrientation::MirroredTopBottom: return {x, h - 1 - y};
      case ExifOrientation::Transposed: return {y, x};
      // For a stored picture 4 wide and 2 high, turned (0, 0) comes from stored (0, 1): the
      // bottom-left pixel ends up at the top-left.
      case ExifOrientation::TurnedClockwise: return {y, h - 1 - x};
      case ExifOrientation::Transversed: return {w - 1 - y, h - 1 - x};
      case ExifOrientation::TurnedAnticlockwise: return {w - 1 - y, x};
      case ExifOrientation::AsStored: break;
    }
    return {x, y};
  };
  for (std::size_t f = 0; f < image.frames.size(); ++f) {
    const std::vector<std::uint8_t>& from = image.frames[f].pixels;
    std::vector<std::uint8_t>& to = turned.frames[f].pixels;
    // Such a frame keeps the stored pixels copied along with the image.
    if (from.size() < std::size_t{h} * image.pitch) continue;  // not a whole frame: left as it is
    for (std::uint32_t y = 0; y < turned.height; ++y) {
      for (std::uint32_t x = 0; x < turned.width; ++x) {
        const auto [sx, sy] = source(x, y);
        std::memcpy(to.data() + std::size_t{y} * turned.pitch + x * pixelBytes,
                    from.data() + std::size_t{sy} * image.pitch + sx * pixelBytes, pixelBytes);
      }
    }
  }
  return turned;
}

}  // namespace tl
