#pragma once
// Pieces shared by the decoders of each file type. Internal to tl_image.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/base/expected.h"
#include "platform/image/decoded_image.h"
#include "platform/image/image_decode.h"

namespace tl::image_detail {

// "PNG: reason".
Error Fail(ImageFileType type, const std::string& reason);

// Why a picture of width × height pixels at `bytesPerPixel`, `frames` times over,
// is not allowed by `limits` (zero size, too wide or high, too many bytes), or
// nothing when it is. Computed without overflow for any input.
std::optional<std::string> CheckPictureSize(std::uint64_t width, std::uint64_t height, std::size_t bytesPerPixel,
                                            std::uint64_t frames, const DecodeLimits& limits);

// a × b, or nothing when it does not fit in 64 bits.
std::optional<std::uint64_t> CheckedMul(std::uint64_t a, std::uint64_t b);

// An image of `type` with its layout filled in and one frame of pixels
// allocated (zeroed). Call only after CheckPictureSize has passed.
DecodedImage MakeImage(ImageFileType type, PixelFormat format, std::uint32_t width, std::uint32_t height);

// Little-endian reads from a place already known to hold the bytes.
inline std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Writes one A8R8G8B8 pixel in memory order B, G, R, A.
inline void PutBgra(std::uint8_t* p, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  p[0] = b;
  p[1] = g;
  p[2] = r;
  p[3] = a;
}

// One colour channel of a packed pixel, given by its bit mask (BMP bit fields,
// DDS and TGA packed formats), widened or narrowed to 8 bits.
class BitField {
 public:
  // Nothing when the mask's bits are not contiguous.
  static std::optional<BitField> FromMask(std::uint32_t mask);

  bool Present() const { return bits_ != 0; }
  // The channel of `pixel` scaled to 0..255; 0 for an absent channel.
  std::uint8_t Extract(std::uint32_t pixel) const;

 private:
  std::uint32_t mask_ = 0;
  unsigned shift_ = 0;
  unsigned bits_ = 0;
};

// True when some pixel of some frame has alpha below 255.
bool AnyAlphaBelowOpaque(const DecodedImage& image);

// The decoders behind DecodeImage, one per file type.
// A JPEG decodes at the smallest of libjpeg's scales that is at least `atLeast`
// in both directions (its own size when none is smaller).
inline constexpr ImageSize kOwnSize{UINT32_MAX, UINT32_MAX};
Expected<DecodedImage> DecodeJpeg(std::span<const std::uint8_t> bytes, const DecodeLimits& limits,
                                  ImageSize atLeast = kOwnSize);
// The size a JPEG's header states, reading nothing past the header.
Expected<ImageSize> ReadJpegSize(std::span<const std::uint8_t> bytes);
Expected<DecodedImage> DecodePng(std::span<const std::uint8_t> bytes, const DecodeLimits& limits);
Expected<DecodedImage> DecodeGif(std::span<const std::uint8_t> bytes, const DecodeLimits& limits);
Expected<DecodedImage> DecodeBmp(std::span<const std::uint8_t> bytes, const DecodeLimits& limits);
Expected<DecodedImage> DecodeTga(std::span<const std::uint8_t> bytes, const DecodeLimits& limits);
Expected<DecodedImage> DecodeDds(std::span<const std::uint8_t> bytes, const DecodeLimits& limits);

}  // namespace tl::image_detail
