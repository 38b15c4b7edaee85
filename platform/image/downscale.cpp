/*
 * Shrinks the first frame of an A8R8G8B8 picture by box averaging. Covered maps each destination
 * column or row to the range of source columns or rows it spans, and AveragedDown sums all four
 * channels over those ranges and divides with rounding. The result has one frame and keeps the
 * source's file type and alpha flag.
 */
#include "platform/image/downscale.h"

#include <array>
#include <stdexcept>

namespace tl {

namespace {

// The source columns (or rows) [first, end) that destination pixel `i` of
// `to` covers out of `from`; never empty.
struct Span {
  std::uint32_t first;
  std::uint32_t end;
};

Span Covered(std::uint32_t i, std::uint32_t to, std::uint32_t from) {
  // Integer division splits `from` into `to` runs of near-equal length: from 10 to 3 gives [0, 3),
  // [3, 6), [6, 10).
  const auto first = static_cast<std::uint32_t>(std::uint64_t{i} * from / to);
  auto end = static_cast<std::uint32_t>(std::uint64_t{i + 1} * from / to);
  // Keeps the span at least one wide, so the count divided by later is never zero.
  if (end <= first) end = first + 1;
  return {first, end};
}

}  // namespace

DecodedImage AveragedDown(const DecodedImage& image, ImageSize size) {
  if (image.format != PixelFormat::A8R8G8B8 || image.frames.empty()) {
    throw std::logic_error("AveragedDown needs an A8R8G8B8 picture");
  }
  if (size.width == 0 || size.height == 0 || size.width > image.width || size.height > image.height) {
    throw std::logic_error("AveragedDown only shrinks");
  }
  DecodedImage result;
  result.fileType = image.fileType;
  result.format = image.format;
  result.width = size.width;
  result.height = size.height;
  result.pitch = size.width * 4;
  result.hasAlpha = image.hasAlpha;
  result.frames.resize(1);
  std::vector<std::uint8_t>& out = result.frames[0].pixels;
  out.resize(std::size_t{result.pitch} * size.height);
  const std::vector<std::uint8_t>& in = image.frames[0].pixels;

  // One running sum per destination pixel of the current row, cleared for each destination row and
  // filled from every source row in its span.
  std::vector<std::array<std::uint32_t, 4>> rowSums(size.width);
  for (std::uint32_t y = 0; y < size.height; ++y) {
    const Span rows = Covered(y, size.height, image.height);
    for (auto& sum : rowSums) sum = {};
    for (std::uint32_t sy = rows.first; sy < rows.end; ++sy) {
      const std::uint8_t* line = in.data() + std::size_t{sy} * image.pitch;
      for (std::uint32_t x = 0; x < size.width; ++x) {
        const Span columns = Covered(x, size.width, image.width);
        std::array<std::uint32_t, 4>& sum = rowSums[x];
        for (std::uint32_t sx = columns.first; sx < columns.end; ++sx) {
          for (std::size_t c = 0; c < 4; ++c) sum[c] += line[std::size_t{sx} * 4 + c];
        }
      }
    }
    std::uint8_t* target = out.data() + std::size_t{y} * result.pitch;
    for (std::uint32_t x = 0; x < size.width; ++x) {
      const Span columns = Covered(x, size.width, image.width);
      const std::uint32_t count = (rows.end - rows.first) * (columns.end - columns.first);
      for (std::size_t c = 0; c < 4; ++c) {
        // Rounds the mean to nearest: a sum of 5 over 2 pixels gives 3.
        target[std::size_t{x} * 4 + c] = static_cast<std::uint8_t>((rowSums[x][c] + count / 2) / count);
      }
    }
  }
  return result;
}

}  // namespace tl
