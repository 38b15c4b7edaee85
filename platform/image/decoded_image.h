#pragma once
// DecodedImage: a picture decoded from file bytes into CPU memory, ready to be
// uploaded as a texture.
//
// Pixels are rows of `pitch` bytes, row 0 at the top of the picture, in one of
// the layouts of PixelFormat. Colour pictures of every file type arrive as
// A8R8G8B8 (opaque ones with alpha 255); the other layouts are kept as the
// file stores them, because converting them to colour would lose what they mean.
// An animated picture holds one full frame per step of the animation, each
// already composited over the frames before it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tl {

enum class PixelFormat : std::uint8_t {
  A8R8G8B8,  // 4 bytes per pixel in memory order B, G, R, A
  A8,        // 1 byte per pixel: alpha only
  V8U8,      // 2 bytes per texel: signed 8-bit U, then signed 8-bit V (bump map)
  V16U16,    // 4 bytes per texel: signed 16-bit U, then signed 16-bit V, little-endian
};

std::size_t BytesPerPixel(PixelFormat format);

// The kind of file the bytes were, found from their first bytes.
enum class ImageFileType : std::uint8_t { Jpeg, Png, Gif, Bmp, Tga, Dds };

const char* ImageFileTypeName(ImageFileType type);

struct ImageSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const ImageSize&) const = default;
};

struct ImageFrame {
  std::vector<std::uint8_t> pixels;  // height × pitch bytes
  float delaySeconds = 0;            // how long the frame shows; 0 for stills and "no delay given"
};

struct DecodedImage {
  ImageFileType fileType = ImageFileType::Png;
  PixelFormat format = PixelFormat::A8R8G8B8;
  std::uint32_t width = 0;  // the picture's own size, in pixels
  std::uint32_t height = 0;
  std::uint32_t pitch = 0;         // bytes per row: width × BytesPerPixel(format), no padding
  bool hasAlpha = false;           // the source carries alpha (A8R8G8B8 only; A8 is all alpha)
  std::uint32_t mipLevels = 1;     // levels the file holds; only the first is decoded
  std::vector<ImageFrame> frames;  // one for a still picture

  // The A8R8G8B8 value at (x, y) of `frame`, as 0xAARRGGBB. Throws std::logic_error
  // for another format and std::out_of_range outside the picture.
  std::uint32_t ArgbAt(std::uint32_t x, std::uint32_t y, std::size_t frame = 0) const;
};

}  // namespace tl
