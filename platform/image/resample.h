#pragma once
// Resampling an A8R8G8B8 picture to another size with a triangle (tent)
// filter: each output pixel is a weighted mean of the source pixels within
// one output pixel's width of its centre (at least one source pixel), the
// weight falling linearly to 0 there. Edges repeat the edge pixels.
//
// Memory beyond the output is one row of the source, so a large picture
// costs no second copy of itself.

#include <cstdint>
#include <span>
#include <vector>

namespace tl {

// `pixels` holds width × height values 0xAARRGGBB, top row first. The result
// holds outWidth × outHeight; empty when a size is 0 or pixels are missing.
std::vector<std::uint32_t> ResampleTriangle(std::span<const std::uint32_t> pixels, std::uint32_t width,
                                            std::uint32_t height, std::uint32_t outWidth, std::uint32_t outHeight);

}  // namespace tl
