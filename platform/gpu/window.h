#pragma once
// The window back end: a top-level window with OpenGL and a device that
// presents into it. The host opens one window per monitor and makes one device
// for each; the devices live side by side.
//
//   auto window = gpu::OpenDeviceWindow({.title = "Tessaloom", .x = 0, .y = 0, .width = 1920,
//                                        .height = 1080, .fullScreen = true});
//   if (!window) { report(window.error()); return; }
//   auto device = gpu::CreateWindowDevice(*window, {});   // 0 × 0: the window's size
//
// The device draws into its own off-screen back buffer like every other
// device; Present copies it into the window (scaled if the window's size
// differs) and swaps.

#include <climits>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/expected.h"
#include "platform/gpu/device.h"

namespace tl::gpu {

struct WindowDesc {
  static constexpr int kCentered = INT_MIN;  // for x or y: centred on the first monitor

  std::string title = {};
  int x = kCentered, y = kCentered;  // top-left corner on the desktop, in pixels
  int width = 640, height = 480;
  bool fullScreen = false;  // borderless over the whole monitor that holds (x, y)
  bool hidden = false;      // not shown until Show
};

struct WindowSize {
  int width = 0, height = 0;
};

class DeviceWindow {
 public:
  virtual ~DeviceWindow() = default;

  // The area a device draws into, in pixels.
  virtual WindowSize DrawableSize() const = 0;
  virtual void Show() = 0;
  // The identifier that the platform's window events carry.
  virtual std::uint32_t Id() const = 0;
  // The SDL_Window* underneath, for the host's own event handling. The window
  // stays open while this object or a device made for it (or any resource of
  // that device) is alive.
  virtual void* NativeHandle() const = 0;
};

// Opens a window on the platform's display (SDL's video; X11 or Wayland).
// Fails with a reason when there is no display or no OpenGL for it.
Expected<std::shared_ptr<DeviceWindow>> OpenDeviceWindow(const WindowDesc& desc);

// A device for `window` with its own OpenGL 3.3 core context.
// `parameters`: a width or height of 0 takes the window's drawable size;
// presentationInterval is the number of vertical blanks Present waits for
// (0: none; at most 4), where the platform lets us choose.
Expected<std::unique_ptr<Device>> CreateWindowDevice(std::shared_ptr<DeviceWindow> window,
                                                     const PresentParameters& parameters);

}  // namespace tl::gpu
