#pragma once
// TargetPair: two render-target textures of one size, drawn into alternately,
// so that a frame can be drawn offscreen in steps: each step reads the
// picture drawn so far from one texture while drawing goes on in the other.
//
//   pair.CreatePair(device, 1280, 720);    // after every device reset too
//   (or pair.PlanPair(1280, 720): made by the first BeginPair)
//   pair.BeginPair(device);                // drawing goes to the current texture
//   auto below = pair.SwapPair(device);    // what was drawn; go on in the other one
//   pair.EndPair(device);                  // back to the saved target
//   ... pair.CurrentTexture() holds the last step ...
//   pair.ReleasePair();                    // before a device reset
//
// A pair whose textures cannot both be made (or that has no device) stays
// empty, and then every operation leaves the device's target alone: drawing
// simply stays where it was. The textures belong to the device they were made
// on, and every later call must name that device.

#include <array>
#include <cstdint>
#include <memory>

#include "platform/gpu/device.h"
#include "platform/gpu/resources.h"

namespace tl {

class TargetPair {
 public:
  TargetPair() = default;
  TargetPair(const TargetPair&) = delete;
  TargetPair& operator=(const TargetPair&) = delete;

  // Stores the size and makes both textures (A8R8G8B8, one level, render
  // target) at width × height, replacing the previous ones.
  void CreatePair(gpu::Device* device, std::uint32_t width, std::uint32_t height);
  // Stores the size; the textures are made by the first BeginPair, so that
  // whoever never draws offscreen never pays for two screen-sized textures.
  // Textures already made at this size are kept.
  void PlanPair(std::uint32_t width, std::uint32_t height);
  // Keeps the device's render target and depth surface and draws into the
  // current texture, with no depth surface (made first if only planned).
  void BeginPair(gpu::Device* device);
  // Moves on to the other texture, clears it to opaque black and draws into
  // it; returns the texture that was the target until now.
  std::shared_ptr<gpu::Texture> SwapPair(gpu::Device* device);
  // Restores the kept render target and depth surface.
  void EndPair(gpu::Device* device);
  void ReleasePair();

  // False while the textures are missing (before CreatePair or the first
  // BeginPair of a planned pair, after ReleasePair, or when they could not be made).
  bool IsUsable() const { return textures_[0] != nullptr && textures_[1] != nullptr; }
  // True between a BeginPair that switched the target and its EndPair.
  bool IsBegun() const { return savedTarget_ != nullptr; }
  const std::shared_ptr<gpu::Texture>& CurrentTexture() const { return current_; }
  const std::shared_ptr<gpu::Texture>& Texture(int index) const { return textures_[index == 0 ? 0 : 1]; }
  int CurrentIndex() const { return index_; }
  std::uint32_t Width() const { return width_; }
  std::uint32_t Height() const { return height_; }

 private:
  void TargetCurrent(gpu::Device& device);

  std::array<std::shared_ptr<gpu::Texture>, 2> textures_;
  // Their level 0, kept so that switching targets allocates nothing per frame.
  std::array<std::shared_ptr<gpu::Surface>, 2> surfaces_;
  int index_ = 0;
  std::shared_ptr<gpu::Texture> current_;
  std::shared_ptr<gpu::Surface> savedTarget_;
  std::shared_ptr<gpu::Surface> savedDepthStencil_;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  // Planned and not made yet.
  bool planned_ = false;
};

}  // namespace tl
