#pragma once
// Decoding pictures from bytes in memory.
//
//   auto image = tl::DecodeImage(bytes);
//   if (!image) { report image.error(); use an empty texture; }
//
// The file type is found from the bytes themselves (JPEG, PNG, GIF, BMP, DDS by
// their signatures; TGA, which has none, by a plausible header). The bytes come
// from untrusted projects: every size, offset and count is checked against the
// bytes that exist, and the picture's size is checked against DecodeLimits from
// its header, before any pixel memory is allocated. A picture that does not
// decode gives an error value naming the file type and the reason, never a crash
// and never output on stdout or stderr.
//
// What each type delivers:
//   JPEG  colour (greyscale and CMYK converted), opaque. A file cut short, even
//         by its end marker alone, fails.
//   PNG   colour, with alpha when the file has an alpha channel or transparency.
//   GIF   every frame (up to DecodeLimits::maxFrames) composited over the ones
//         before (disposal methods, transparency), each with its delay; the
//         canvas starts transparent. A missing trailer after a whole frame is
//         accepted.
//   BMP   1/4/8-bit palettised, 16/24/32-bit, bit fields; bottom-up and top-down.
//         Run-length compressed files are refused.
//   TGA   true colour 15/16/24/32-bit and 8-bit grey, plain and RLE, either origin.
//         Colour-mapped files are refused.
//   DDS   DXT1/3/5 and plain colour decode to A8R8G8B8; A8, V8U8 and V16U16 are
//         kept as stored. Only the first mip level is decoded.

#include <cstdint>
#include <limits>
#include <optional>
#include <span>

#include "platform/base/expected.h"
#include "platform/image/decoded_image.h"

namespace tl {

struct DecodeLimits {
  std::uint32_t maxWidth = 16384;
  std::uint32_t maxHeight = 16384;
  // Decoded bytes of all frames together. A GIF's frames may also decode no more
  // pixels than this many bytes would hold at 4 bytes a pixel, so that frames far
  // larger than their canvas cannot keep the decoder busy.
  std::uint64_t maxTotalBytes = std::uint64_t{512} << 20;
  // The frames the caller uses, counted from the first: an animated picture's
  // decoding stops after them (what follows is not even checked), so that a
  // texture of the first frame does not pay for thousands behind it.
  std::uint32_t maxFrames = std::numeric_limits<std::uint32_t>::max();
};

// The file type of `bytes`, or nothing when it is none that we decode.
std::optional<ImageFileType> SniffImageFileType(std::span<const std::uint8_t> bytes);

Expected<DecodedImage> DecodeImage(std::span<const std::uint8_t> bytes, const DecodeLimits& limits = {});

// The picture's own size (of its first frame). JPEG and PNG are read from
// their headers alone; other types are decoded. A size outside `limits` fails.
Expected<ImageSize> ReadImageSize(std::span<const std::uint8_t> bytes, const DecodeLimits& limits = {});

// The first frame at no more than `size` pixels in either direction (its own
// size where that is smaller): JPEG through libjpeg's scaled decoding, then every
// colour picture averaged down to exactly `size`. Pictures that are not colour
// (A8, bump maps) keep their own size.
Expected<DecodedImage> DecodeImageAtMost(std::span<const std::uint8_t> bytes, ImageSize size,
                                         const DecodeLimits& limits = {});

}  // namespace tl
