#pragma once
// PictureUpload: a decoded picture written into a texture a band of rows at a
// time, so that sending a large photo to the device is spread over several
// frames instead of stalling one. The finished texture holds exactly what
// CreateTextureFromImage makes of the same picture (the smaller levels are
// filtered once the first is complete).
//
//   auto upload = PictureUpload::Start(device, image, 1, spare);  // nothing sent yet
//   each frame:  if (upload->Continue(kBytesPerFrame)) ... complete
//   needed now:  upload->Finish();
//   upload->Target()                          // the texture; null if it failed
//
// A texture left over from an earlier picture of the same size, format and
// levels can be written over instead of making a new one: a fresh texture of a
// photo's size costs the driver more than writing its texels does.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/gpu/device.h"
#include "platform/image/decoded_image.h"

namespace tl::gpu {

class PictureUpload {
 public:
  // Frame 0 of `image` into a texture of `levels` (as for CreateTexture):
  // `spare` when it fits, else a new one. Nothing when the image has no pixels
  // or the device cannot make the texture.
  static std::optional<PictureUpload> Start(Device& device, std::shared_ptr<const DecodedImage> image, int levels,
                                            std::shared_ptr<Texture> spare = nullptr);

  // Sends the next rows, as many as fit in `byteBudget` (at least one);
  // true once the texture is complete.
  bool Continue(std::size_t byteBudget);
  // Sends whatever is left.
  void Finish();
  bool Complete() const { return nextRow_ >= image_->height || !texture_; }
  // The texture being written; null when writing it failed.
  const std::shared_ptr<Texture>& Target() const { return texture_; }

 private:
  PictureUpload(std::shared_ptr<const DecodedImage> image, std::shared_ptr<Texture> texture);
  void SendRows(std::uint32_t count);

  std::shared_ptr<const DecodedImage> image_;
  std::shared_ptr<Texture> texture_;
  std::uint32_t nextRow_ = 0;
};

// Whether `texture` can take frames of `image` with `levels` levels (as for CreateTexture).
bool TextureFitsImage(const Texture& texture, const DecodedImage& image, int levels);

}  // namespace tl::gpu
