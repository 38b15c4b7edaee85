#pragma once
// A screen unit: one device on one screen, with what it was made with.

#include <cstdint>
#include <memory>
#include <string>

#include "host/screen_records.h"
#include "platform/gpu/device.h"

namespace tl {

// The presentation parameters of a screen unit's device.
struct PresentationParameters {
  std::uint32_t backBufferWidth = 0;  // 0: the window's size
  std::uint32_t backBufferHeight = 0;
  DisplayFormat backBufferFormat = DisplayFormat::Unknown;
  std::uint32_t backBufferCount = 0;
  std::uint32_t multisampleType = 0;
  std::uint32_t swapEffect = 0;
  std::shared_ptr<SaverWindow> deviceWindow;
  bool windowed = false;
  bool enableAutoDepthStencil = false;
  DisplayFormat autoDepthStencilFormat = DisplayFormat::Unknown;
  std::uint32_t flags = 0;
  std::uint32_t fullScreenRefreshRate = 0;
  std::uint32_t presentationInterval = 0;  // 0: the default (one vertical blank)
};

// One device on one screen. Its index is also the index of the scene player
// that serves it.
struct ScreenUnit {
  std::uint32_t adapterIndex = 0;
  std::uint32_t monitorIndex = 0;
  DeviceType deviceType = DeviceType::Hardware;
  std::uint32_t behaviour = 0;
  std::unique_ptr<gpu::Device> device;
  PresentationParameters presentation;
  bool resourcesRestored = false;
  std::string deviceStatistics;       // at most 90 characters
  std::string frameStatistics;        // at most 40 characters
  std::uint64_t framesPresented = 0;  // presents that reached the screen
};

}  // namespace tl
