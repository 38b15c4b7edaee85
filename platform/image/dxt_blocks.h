#pragma once
// Decoding of DXT1, DXT3 and DXT5 block-compressed pixels. Internal to tl_image.
//
// Each 4 × 4 block holds two RGB 5:6:5 end colours and a 2-bit index per pixel.
// In the four-colour mode the two middle colours lie at 1/3 and 2/3 between the
// ends; DXT1 blocks whose first end colour is not above the second use the
// three-colour mode instead: the midpoint, and index 3 as transparent black.
// DXT3 adds a 4-bit alpha per pixel; DXT5 two alpha end values with 3-bit
// indices into 8 interpolated values (or 6 plus 0 and 255). End colours are
// widened to 8 bits first and interpolated values are rounded to nearest.

#include <cstddef>
#include <cstdint>

namespace tl::image_detail {

enum class BlockCompression { Dxt1, Dxt3, Dxt5 };

// Bytes of one 4 × 4 block: 8 for DXT1, 16 for DXT3 and DXT5.
std::size_t BlockBytes(BlockCompression compression);

// Decodes the blocks of a width × height picture (ceil(width/4) × ceil(height/4)
// blocks, row by row) from `blocks` into A8R8G8B8 rows of `pitch` bytes at `out`.
// The caller has checked that all blocks are present.
void DecodeBlocks(BlockCompression compression, const std::uint8_t* blocks, std::uint32_t width, std::uint32_t height,
                  std::uint8_t* out, std::size_t pitch);

}  // namespace tl::image_detail
