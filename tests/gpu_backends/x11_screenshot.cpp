#include "tests/gpu_backends/x11_screenshot.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>

namespace tl::gpu::test {
namespace {

// A channel of `pixel` under `mask`, scaled to 8 bits.
std::uint32_t Channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const unsigned long max = mask >> shift;
  return static_cast<std::uint32_t>(((pixel & mask) >> shift) * 255 / max);
}

}  // namespace

Screenshot TakeScreenshot(const DeviceWindow& window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window.NativeHandle()), &info) || info.subsystem != SDL_SYSWM_X11)
    return {};
  Display* display = info.info.x11.display;
  const ::Window xwindow = info.info.x11.window;
  XSync(display, False);  // every request of the present has been carried out
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, xwindow, &attributes)) return {};
  XImage* image = XGetImage(display, xwindow, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return {};
  Screenshot shot{attributes.width, attributes.height, {}};
  shot.pixels.reserve(static_cast<std::size_t>(shot.width * shot.height));
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      shot.pixels.push_back(0xFF000000u | Channel(p, image->red_mask) << 16 | Channel(p, image->green_mask) << 8 |
                            Channel(p, image->blue_mask));
    }
  XDestroyImage(image);
  return shot;
}

}  // namespace tl::gpu::test
