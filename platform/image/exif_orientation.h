#pragma once
// Photos as the camera meant them to be seen. A camera held on its side writes
// the picture's rows as the sensor read them and says in the JPEG's EXIF data
// (APP1, tag 0x0112) how to turn them for showing.
//
//   const ExifOrientation turn = JpegExifOrientation(bytes);
//   DecodedImage shown = Upright(decoded, turn);
//
// The bytes are untrusted: every segment length, offset and count is checked
// against the bytes that exist, and anything out of place reads as
// "as stored".

#include <cstdint>
#include <span>

#include "platform/image/decoded_image.h"

namespace tl {

// The eight EXIF values: how the stored rows are turned for showing.
enum class ExifOrientation : std::uint8_t {
  AsStored = 1,
  MirroredLeftRight = 2,
  Turned180 = 3,
  MirroredTopBottom = 4,
  Transposed = 5,        // mirrored left-right, then turned a quarter anticlockwise
  TurnedClockwise = 6,   // a quarter turn clockwise
  Transversed = 7,       // mirrored left-right, then turned a quarter clockwise
  TurnedAnticlockwise = 8,
};

// The orientation a JPEG's EXIF data names; AsStored for other files, for a
// JPEG without it, and for a value outside 1 to 8.
ExifOrientation JpegExifOrientation(std::span<const std::uint8_t> bytes);

// Whether the picture's width and height trade places when it is turned.
bool SwapsSides(ExifOrientation orientation);

// Every frame of `image` turned as `orientation` says; width, height and pitch
// follow.
DecodedImage Upright(const DecodedImage& image, ExifOrientation orientation);

}  // namespace tl
