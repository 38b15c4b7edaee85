#pragma once
// Pictures in and out of the device: a decoded picture (or picture file bytes)
// as a texture, and a surface written as a PNG file.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "platform/base/expected.h"
#include "platform/gpu/device.h"
#include "platform/image/decoded_image.h"

namespace tl::gpu {

// The texture format that holds pixels of `format`.
Format PictureFormat(PixelFormat format);

// Frame `frame` of `image` as a texture of the picture's own size and format
// (A8R8G8B8, A8, V8U8 or V16U16); `levels` as for CreateTexture, the smaller
// levels filtered from the picture. nullptr if the device cannot hold it.
std::shared_ptr<Texture> CreateTextureFromImage(Device& device, const DecodedImage& image, int levels = 1,
                                                std::size_t frame = 0);

// Decodes JPEG, PNG, GIF, BMP, TGA or DDS bytes into a texture of their first
// frame; the error names what was wrong with the bytes.
Expected<std::shared_ptr<Texture>> CreateTextureFromFileInMemory(Device& device, std::span<const std::uint8_t> bytes,
                                                                 int levels = 1);

// What a saved picture keeps of an A8R8G8B8 surface's alpha: all of it, or
// none, as a screen shows the back buffer (whose alpha no one sees).
enum class SavedAlpha { Keep, Opaque };

// Writes an A8R8G8B8 or X8R8G8B8 surface (the back buffer, a render target) as
// a PNG file, top row first.
Expected<std::size_t> SaveSurfacePng(const Surface& surface, const std::filesystem::path& path,
                                     SavedAlpha alpha = SavedAlpha::Keep);

}  // namespace tl::gpu
