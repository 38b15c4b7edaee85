#include "platform/gpu/picture_upload.h"

#include <algorithm>
#include <span>

#include "platform/gpu/picture_texture.h"

namespace tl::gpu {

bool TextureFitsImage(const Texture& texture, const DecodedImage& image, int levels) {
  const SurfaceDesc desc = texture.LevelDesc(0);
  return texture.GetUsage() == Usage::Static && desc.format == PictureFormat(image.format) &&
         static_cast<std::uint32_t>(desc.width) == image.width &&
         static_cast<std::uint32_t>(desc.height) == image.height &&
         texture.LevelCount() == TextureLevelCount(desc.width, desc.height, levels);
}

std::optional<PictureUpload> PictureUpload::Start(Device& device, std::shared_ptr<const DecodedImage> image,
                                                  int levels, std::shared_ptr<Texture> spare) {
  if (!image || image->frames.empty() || image->width == 0 || image->height == 0) return std::nullopt;
  std::shared_ptr<Texture> texture;
  if (spare && TextureFitsImage(*spare, *image, levels)) {
    texture = std::move(spare);
  } else {
    texture = device.CreateTexture(static_cast<int>(image->width), static_cast<int>(image->height), levels,
                                   Usage::Static, PictureFormat(image->format));
  }
  if (!texture) return std::nullopt;
  return PictureUpload(std::move(image), std::move(texture));
}

PictureUpload::PictureUpload(std::shared_ptr<const DecodedImage> image, std::shared_ptr<Texture> texture)
    : image_(std::move(image)), texture_(std::move(texture)) {}

bool PictureUpload::Continue(std::size_t byteBudget) {
  if (Complete()) return true;
  const std::size_t rows = std::max<std::size_t>(1, byteBudget / std::max<std::size_t>(1, image_->pitch));
  SendRows(static_cast<std::uint32_t>(std::min<std::size_t>(rows, image_->height - nextRow_)));
  return Complete();
}

void PictureUpload::Finish() {
  if (!Complete()) SendRows(image_->height - nextRow_);
}

void PictureUpload::SendRows(std::uint32_t count) {
  const std::vector<std::uint8_t>& pixels = image_->frames.front().pixels;
  const std::size_t offset = static_cast<std::size_t>(nextRow_) * image_->pitch;
  const std::span<const std::byte> band =
      offset <= pixels.size() ? std::as_bytes(std::span(pixels)).subspan(offset) : std::span<const std::byte>();
  if (!texture_->WriteRows(0, static_cast<int>(nextRow_), static_cast<int>(count), band, image_->pitch)) {
    texture_.reset();
    return;
  }
  nextRow_ += count;
  if (nextRow_ >= image_->height) texture_->GenerateMipLevels();
}

}  // namespace tl::gpu
