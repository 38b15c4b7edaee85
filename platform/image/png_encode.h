#pragma once
// Writing an A8R8G8B8 picture (one frame of it) as a PNG file, for tests and for
// saving a rendered frame. Pictures without alpha are written as RGB.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/base/expected.h"
#include "platform/image/decoded_image.h"

namespace tl {

Expected<std::vector<std::uint8_t>> EncodePng(const DecodedImage& image, std::size_t frame = 0);

// Writes the PNG to `path`; the value is the number of bytes written.
Expected<std::size_t> SavePng(const DecodedImage& image, const std::filesystem::path& path, std::size_t frame = 0);

}  // namespace tl
