// libFuzzer entry: any bytes must decode or give an error, never crash, hang or
// run out of memory. Small limits keep each run quick.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/image/image_decode.h"

namespace {
volatile std::uint32_t pixelSum;  // keeps the reads below from being optimised away
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tl::DecodeLimits limits{4096, 4096, std::uint64_t{64} << 20};
  const auto image = tl::DecodeImage(std::span<const std::uint8_t>(data, size), limits);
  if (image) {
    // Touch every byte, so that a wrong size would show as an overflow.
    std::uint32_t sum = 0;
    for (const tl::ImageFrame& frame : image->frames) {
      if (frame.pixels.size() != std::size_t{image->pitch} * image->height) __builtin_trap();
      for (std::uint8_t b : frame.pixels) sum += b;
    }
    pixelSum = sum;
  }
  // The photo path: the size from the header, then a decode at a quarter of it.
  const auto stated = tl::ReadImageSize(std::span<const std::uint8_t>(data, size), limits);
  if (stated) {
    const tl::ImageSize quarter{(stated->width + 3) / 4, (stated->height + 3) / 4};
    const auto reduced = tl::DecodeImageAtMost(std::span<const std::uint8_t>(data, size), quarter, limits);
    if (reduced && reduced->frames[0].pixels.size() != std::size_t{reduced->pitch} * reduced->height) __builtin_trap();
  }
  return 0;
}
