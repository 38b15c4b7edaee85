#pragma once
// AnimatedTexture<Base>: a geometry that shows one frame of an animated
// picture at a time, switching frames on the layer's scaled time.
//
// The picture's textures and durations come from the resource store; a
// picture may carry more durations than frames or none at all, so only as
// many frames animate as have both a texture and a duration, and the current
// frame never leaves the frame list.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/doc_res_types.h"
#include "platform/gpu/resources.h"

namespace tl {

template <class Base>
class AnimatedTexture : public Base {
 public:
  // Takes the frames, durations and size of a resolved picture.
  void TakePicture(const TextureSet& picture) {
    frames.clear();
    for (const TextureRef& frame : picture.textures) frames.push_back(frame.texture);
    frameDurations = picture.durations;
    pictureWidth = static_cast<std::uint32_t>(std::max(picture.width, 0));
    pictureHeight = static_cast<std::uint32_t>(std::max(picture.height, 0));
    pictureAspect = picture.aspect;
    currentFrame = 0;
    frameSwitchTime = 0.0f;
  }

  // One step of the picture animation at scaled time `time`: once the current
  // frame has shown longer than its duration, the next one. True when the
  // frame was switched.
  bool AdvanceFrame(float time) {
    const std::size_t animated = std::min(frames.size(), frameDurations.size());
    if (animated == 0) return false;
    if (currentFrame >= animated) currentFrame = 0;
    if (time - frameSwitchTime > frameDurations[currentFrame]) {
      frameSwitchTime = time;
      currentFrame = static_cast<std::uint32_t>((currentFrame + std::size_t{1}) % animated);
      return true;
    }
    return false;
  }

  // The texture of the current frame; null when the picture has none.
  std::shared_ptr<gpu::Texture> CurrentFrameTexture() const {
    return currentFrame < frames.size() ? frames[currentFrame] : nullptr;
  }

  std::vector<std::shared_ptr<gpu::Texture>> frames;
  std::vector<float> frameDurations;  // seconds per frame
  std::uint32_t pictureWidth = 0;
  std::uint32_t pictureHeight = 0;
  float pictureAspect = 1.0f;  // height ÷ width
  std::uint32_t currentFrame = 0;
  float frameSwitchTime = 0.0f;
};

}  // namespace tl
