/*
 * Expands DXT1, DXT3 and DXT5 block data into A8R8G8B8 rows. DecodeBlocks walks the blocks in
 * storage order and asks DecodeBlock for the 16 pixels of each. DecodeBlock builds the palette
 * from the colour half through Expand565, Mix and BlockColours, then overwrites alpha from the
 * explicit nibbles of DXT3 or the interpolated table of DXT5.
 */
#include "platform/image/dxt_blocks.h"

#include <array>

#include "platform/image/decode_support.h"

namespace tl::image_detail {

namespace {

using Bgra = std::array<std::uint8_t, 4>;

Bgra Expand565(std::uint16_t c) {
  // Widening repeats the top bits in the low ones, so 31 in five bits and 63 in six bits both
  // become 255.
  const unsigned r = (c >> 11) & 0x1F, g = (c >> 5) & 0x3F, b = c & 0x1F;
  return {static_cast<std::uint8_t>((b << 3) | (b >> 2)), static_cast<std::uint8_t>((g << 2) | (g >> 4)),
          static_cast<std::uint8_t>((r << 3) | (r >> 2)), 255};
}

// (wa·a + wb·b) / (wa + wb), rounded to nearest, per colour channel.
Bgra Mix(const Bgra& a, unsigned wa, const Bgra& b, unsigned wb) {
  Bgra mixed{};
  const unsigned total = wa + wb;
  for (std::size_t i = 0; i < 3; ++i) {
    mixed[i] = static_cast<std::uint8_t>((a[i] * wa + b[i] * wb + total / 2) / total);
  }
  mixed[3] = 255;
  return mixed;
}

// The four colours of a colour block; `allowThreeColourMode` lets DXT1 blocks use their three-colour mode.
std::array<Bgra, 4> BlockColours(const std::uint8_t* block, bool allowThreeColourMode) {
  const std::uint16_t c0 = Le16(block), c1 = Le16(block + 2);
  const Bgra e0 = Expand565(c0), e1 = Expand565(c1);
  // The mode is chosen from the raw 16-bit end values, not the widened colours, and DXT3 and DXT5
  // always take four colours; with ends 255 and 0 a channel's middle values are 170 and 85.
  if (c0 > c1 || !allowThreeColourMode) return {e0, e1, Mix(e0, 2, e1, 1), Mix(e0, 1, e1, 2)};
  return {e0, e1, Mix(e0, 1, e1, 1), Bgra{0, 0, 0, 0}};
}

std::array<std::uint8_t, 8> Dxt5Alphas(std::uint8_t a0, std::uint8_t a1) {
  std::array<std::uint8_t, 8> alphas{a0, a1};
  if (a0 > a1) {
    for (unsigned i = 2; i < 8; ++i) {
      // With a0 = 255 and a1 = 0, index 2 gives (6·255 + 3) / 7 = 219, falling to 36 at index 7.
      alphas[i] = static_cast<std::uint8_t>(((8 - i) * a0 + (i - 1) * a1 + 3) / 7);
    }
  } else {
    for (unsigned i = 2; i < 6; ++i) {
      alphas[i] = static_cast<std::uint8_t>(((6 - i) * a0 + (i - 1) * a1 + 2) / 5);
    }
    alphas[6] = 0;
    alphas[7] = 255;
  }
  return alphas;
}

// Decodes one block into its 16 pixels, row by row.
std::array<Bgra, 16> DecodeBlock(BlockCompression compression, const std::uint8_t* block) {
  std::array<Bgra, 16> pixels{};
  // DXT3 and DXT5 store eight bytes of alpha before the colour half.
  const std::uint8_t* colourBlock = compression == BlockCompression::Dxt1 ? block : block + 8;
  const std::array<Bgra, 4> colours = BlockColours(colourBlock, compression == BlockCompression::Dxt1);
  const std::uint32_t indices = Le32(colourBlock + 4);
  // Pixel 0 takes the lowest two index bits, and pixels run row by row.
  for (unsigned i = 0; i < 16; ++i) pixels[i] = colours[(indices >> (2 * i)) & 3];

  if (compression == BlockCompression::Dxt3) {
    for (unsigned i = 0; i < 16; ++i) {
      const unsigned nibble = (block[i / 2] >> (4 * (i % 2))) & 0x0F;
      // Low nibble first; multiplying by 17 maps 15 to 255.
      pixels[i][3] = static_cast<std::uint8_t>(nibble * 17);
    }
  } else if (compression == BlockCompression::Dxt5) {
    const std::array<std::uint8_t, 8> alphas = Dxt5Alphas(block[0], block[1]);
    std::uint64_t bits = 0;
    // The 16 three-bit alpha indices fill the 48 bits after the two end values.
    for (unsigned i = 0; i < 6; ++i) bits |= std::uint64_t{block[2 + i]} << (8 * i);
    for (unsigned i = 0; i < 16; ++i) pixels[i][3] = alphas[(bits >> (3 * i)) & 7];
  }
  return pixels;
}

}  // namespace

std::size_t BlockBytes(BlockCompression compression) { return compression == BlockCompression::Dxt1 ? 8 : 16; }

void DecodeBlocks(BlockCompression compression, const std::uint8_t* blocks, std::uint32_t width, std::uint32_t height,
                  std::uint8_t* out, std::size_t pitch) {
  const std::size_t blockBytes = BlockBytes(compression);
  const std::uint32_t blocksAcross = (width + 3) / 4;
  const std::uint32_t blocksDown = (height + 3) / 4;
  for (std::uint32_t by = 0; by < blocksDown; ++by) {
    for (std::uint32_t bx = 0; bx < blocksAcross; ++bx) {
      const std::array<Bgra, 16> pixels = DecodeBlock(compression, blocks);
      // A block is consumed even when it hangs past the picture's edge: width 5 needs two blocks
      // across, and the second gives only its first column.
      blocks += blockBytes;
      for (std::uint32_t py = 0; py < 4; ++py) {
        const std::uint32_t y = by * 4 + py;
        if (y >= height) break;
        for (std::uint32_t px = 0; px < 4; ++px) {
          const std::uint32_t x = bx * 4 + px;
          if (x >= width) break;
          const Bgra& p = pixels[py * 4 + px];
          std::copy(p.begin(), p.end(), out + std::size_t{y} * pitch + std::size_t{x} * 4);
        }
      }
    }
  }
}

}  // namespace tl::image_detail
