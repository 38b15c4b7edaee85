#include "platform/image/dds_encode.h"

#include <fstream>
#include <string>

namespace tl {

namespace {

constexpr std::uint32_t kHeaderSize = 124;
constexpr std::uint32_t kPixelFormatSize = 32;
// Header flags: caps, height, width, pixel format.
constexpr std::uint32_t kHeaderFlags = 0x1 | 0x2 | 0x4 | 0x1000;
constexpr std::uint32_t kPfBumpDuDv = 0x80000;
constexpr std::uint32_t kCapsTexture = 0x1000;

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

Expected<std::vector<std::uint8_t>> EncodeBumpDds(const DecodedImage& image) {
  const bool eight = image.format == PixelFormat::V8U8;
  if (!eight && image.format != PixelFormat::V16U16) return Error{"DDS: only V8U8 and V16U16 pictures are written"};
  const std::size_t rowBytes = std::size_t{image.width} * BytesPerPixel(image.format);
  const std::size_t levelBytes = rowBytes * image.height;
  if (image.width == 0 || image.height == 0 || image.frames.empty() || image.pitch < rowBytes ||
      image.frames.front().pixels.size() < std::size_t{image.pitch} * (image.height - 1) + rowBytes) {
    return Error{"DDS: the picture has no pixels of its size"};
  }
  std::vector<std::uint8_t> out;
  out.reserve(4 + kHeaderSize + levelBytes);
  out.insert(out.end(), {'D', 'D', 'S', ' '});
  Put32(out, kHeaderSize);
  Put32(out, kHeaderFlags);
  Put32(out, image.height);
  Put32(out, image.width);
  Put32(out, static_cast<std::uint32_t>(rowBytes));  // pitch
  Put32(out, 0);                                     // depth
  Put32(out, 0);                                     // mip levels
  for (int i = 0; i < 11; ++i) Put32(out, 0);        // reserved
  Put32(out, kPixelFormatSize);
  Put32(out, kPfBumpDuDv);
  Put32(out, 0);  // FourCC
  Put32(out, eight ? 16 : 32);
  Put32(out, eight ? 0x00FF : 0x0000FFFF);  // U
  Put32(out, eight ? 0xFF00 : 0xFFFF0000);  // V
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, kCapsTexture);
  for (int i = 0; i < 4; ++i) Put32(out, 0);  // caps 2 to 4, reserved
  const std::vector<std::uint8_t>& pixels = image.frames.front().pixels;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    const auto row = pixels.begin() + static_cast<std::ptrdiff_t>(std::size_t{y} * image.pitch);
    out.insert(out.end(), row, row + static_cast<std::ptrdiff_t>(rowBytes));
  }
  return out;
}

Expected<std::size_t> SaveBumpDds(const DecodedImage& image, const std::filesystem::path& path) {
  auto bytes = EncodeBumpDds(image);
  if (!bytes) return Error{bytes.error()};
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  file.close();
  if (!file) return Error{"DDS: " + path.string() + " cannot be written"};
  return bytes->size();
}

}  // namespace tl
