#pragma once
// Writing a signed two-channel picture (a bump map, V8U8 or V16U16) as a DDS
// file: the one file type the decoder keeps such a picture in, since colour
// files would turn its signed values into colours.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/base/expected.h"
#include "platform/image/decoded_image.h"

namespace tl {

// The first frame of `image` as a DDS file of one level, its pixel format
// given by the bump flag and the U and V masks. Other formats are refused.
Expected<std::vector<std::uint8_t>> EncodeBumpDds(const DecodedImage& image);

// Writes the DDS to `path`; the value is the number of bytes written.
Expected<std::size_t> SaveBumpDds(const DecodedImage& image, const std::filesystem::path& path);

}  // namespace tl
