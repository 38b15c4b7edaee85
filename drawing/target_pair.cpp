/*
 * Makes, switches and restores the two offscreen targets. CreatePair, or the first BeginPair after
 * PlanPair, builds both textures and keeps their level-0 surfaces. BeginPair saves the device's
 * render target and depth surface and points drawing at the current surface. SwapPair flips index_
 * and, while begun, retargets and clears. EndPair puts the saved surfaces back. index_ is never
 * reset, so after a rebuild the same slot stays current.
 */
#include "drawing/target_pair.h"

#include <limits>

namespace tl {
namespace {

constexpr gpu::Argb kOpaqueBlack = 0xFF000000;

std::shared_ptr<gpu::Texture> MakeTarget(gpu::Device* device, std::uint32_t width, std::uint32_t height) {
  constexpr auto kLargest = static_cast<std::uint32_t>(std::numeric_limits<int>::max());
  // The limit guards the cast to int below: a width of 3,000,000,000 would otherwise turn
  // negative.
  if (device == nullptr || width == 0 || height == 0 || width > kLargest || height > kLargest) {
    return nullptr;
  }
  return device->CreateTexture(static_cast<int>(width), static_cast<int>(height), 1, gpu::Usage::RenderTarget,
                               gpu::Format::A8R8G8B8);
}

}  // namespace

void TargetPair::CreatePair(gpu::Device* device, std::uint32_t width, std::uint32_t height) {
  width_ = width;
  height_ = height;
  // ReleasePair also clears planned_, so a planned pair is made once by BeginPair and not retried
  // every frame if making failed.
  ReleasePair();
  textures_[0] = MakeTarget(device, width, height);
  textures_[1] = MakeTarget(device, width, height);
  for (std::size_t i = 0; i < textures_.size(); ++i) {
    if (textures_[i]) surfaces_[i] = textures_[i]->GetSurfaceLevel(0);
  }
  // Half a pair cannot alternate: a step would have to read the texture it
  // draws into. Keep both or neither.
  if (!surfaces_[0] || !surfaces_[1]) {
    surfaces_ = {};
    textures_ = {};
  }
  // Null when the pair could not be made, which makes BeginPair and SwapPair do nothing.
  current_ = textures_[static_cast<std::size_t>(index_)];
}

void TargetPair::PlanPair(std::uint32_t width, std::uint32_t height) {
  // A pair already made at this size keeps its textures and its current index.
  if (IsUsable() && width == width_ && height == height_) return;
  ReleasePair();
  width_ = width;
  height_ = height;
  planned_ = true;
}

void TargetPair::BeginPair(gpu::Device* device) {
  if (device != nullptr && planned_) CreatePair(device, width_, height_);
  // The IsBegun check stops a second BeginPair from saving the pair's own surface as the target to
  // restore.
  if (device == nullptr || !current_ || IsBegun()) return;
  savedTarget_ = device->GetRenderTarget(0);
  savedDepthStencil_ = device->GetDepthStencilSurface();
  TargetCurrent(*device);
  device->SetDepthStencilSurface(nullptr);
}

std::shared_ptr<gpu::Texture> TargetPair::SwapPair(gpu::Device* device) {
  if (!IsUsable()) return nullptr;
  std::shared_ptr<gpu::Texture> drawn = current_;
  // 0 becomes 1, 1 becomes 0.
  index_ = (index_ + 1) % 2;
  current_ = textures_[static_cast<std::size_t>(index_)];
  // Outside Begin/End nothing would bring the saved target back, so only the
  // index moves then.
  if (IsBegun() && device != nullptr) {
    TargetCurrent(*device);
    device->Clear(gpu::ClearFlags::Target, kOpaqueBlack, 1.0f);
  }
  return drawn;
}

void TargetPair::EndPair(gpu::Device* device) {
  if (!IsBegun()) return;
  if (device != nullptr) {
    device->SetRenderTarget(0, savedTarget_);
    device->SetDepthStencilSurface(savedDepthStencil_);
  }
  // Clearing savedTarget_ ends IsBegun even when no device was given.
  savedTarget_.reset();
  savedDepthStencil_.reset();
}

void TargetPair::ReleasePair() {
  planned_ = false;
  current_.reset();
  surfaces_ = {};
  textures_ = {};
}

void TargetPair::TargetCurrent(gpu::Device& device) {
  device.SetRenderTarget(0, surfaces_[static_cast<std::size_t>(index_)]);
}

}  // namespace tl
