/*
 * Derives sizes from the device's values: the byte stride of a flexible vertex format, the bytes
 * per texel of each format and the length of a mip chain. It also reads an A8R8G8B8 or X8R8G8B8
 * surface back as Argb words.
 */
#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/gpu/device_types.h"
#include "platform/gpu/resources.h"

namespace tl::gpu {

static_assert(std::endian::native == std::endian::little,
              "vertex colours and texels are read as little-endian 0xAARRGGBB words");

// Unknown bits, or both or neither position kind, give 0. For example, Xyz | Diffuse | Tex1 is 12
// + 4 + 8 = 24 bytes.
std::size_t FvfStride(FvfFlags fvf) {
  if ((fvf & ~Fvf::Known) != 0) return 0;
  std::size_t size = 0;
  switch (fvf & Fvf::PositionMask) {
    case Fvf::Xyz:
      size = 12;
      break;
    case Fvf::XyzRhw:
      size = 16;
      break;
    default:
      return 0;
  }
  if (fvf & Fvf::Normal) size += 12;
  if (fvf & Fvf::Diffuse) size += 4;
  if (fvf & Fvf::Specular) size += 4;
  const FvfFlags sets = (fvf & Fvf::TexCountMask) >> Fvf::TexCountShift;
  if (sets > Fvf::kMaxTexCoordSets) return 0;
  return size + 8 * sets;
}

std::size_t BytesPerTexel(Format format) {
  switch (format) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
    case Format::V16U16:
      return 4;
    case Format::V8U8:
    case Format::D16:
      return 2;
    case Format::A8:
      return 1;
  }
  return 0;
}

int TextureLevelCount(int width, int height, int levels) {
  int full = 1;
  // Counts halvings of the larger side, so 256 × 64 gives 256, 128, … 1, which is 9 levels; a
  // larger request is capped at that.
  for (int size = std::max(width, height); size > 1; size >>= 1) ++full;
  return levels == 0 ? full : std::min(levels, full);
}

std::vector<Argb> Surface::ReadArgb() const {
  const SurfaceDesc d = Desc();
  if (d.format != Format::A8R8G8B8 && d.format != Format::X8R8G8B8) return {};
  const std::vector<std::byte> bytes = ReadBack();
  // Trailing bytes short of a whole texel are dropped.
  std::vector<Argb> pixels(bytes.size() / 4);
  std::memcpy(pixels.data(), bytes.data(), pixels.size() * 4);
  // X8R8G8B8 has no alpha in its top byte, so every pixel is made opaque.
  if (d.format == Format::X8R8G8B8)
    for (Argb& p : pixels) p |= 0xFF000000u;
  return pixels;
}

}  // namespace tl::gpu
