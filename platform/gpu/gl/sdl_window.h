#pragma once
// SDL windows with OpenGL 3.3 core contexts: the window back end, and the
// headless back end's fallback on SDL's off-screen video driver.
//
// On X11 SDL picks GLX, whose software rasterizer hands finished frames to
// the X server in shared memory (Mesa's EGL there writes them into the
// socket). A thread may still take turns between window devices and headless
// (EGL) ones: GlContext::MakeCurrent releases the other interface's context
// first.

#include <SDL.h>

#include <memory>

#include "platform/base/expected.h"
#include "platform/gpu/gl/gl_context.h"
#include "platform/gpu/window.h"

namespace tl::gpu::gl {

enum class SdlVideo {
  Default,    // the driver SDL picks for the display (or already runs)
  Offscreen,  // SDL's off-screen driver: no display needed
};

class SdlWindow final : public DeviceWindow {
 public:
  static Expected<std::shared_ptr<SdlWindow>> Create(const WindowDesc& desc, SdlVideo video);

 private:
  struct Key {
    explicit Key() = default;
  };

 public:
  SdlWindow(Key, SDL_Window* window) : window_(window) {}  // for Create only
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  WindowSize DrawableSize() const override;
  void Show() override { SDL_ShowWindow(window_); }
  std::uint32_t Id() const override { return SDL_GetWindowID(window_); }
  void* NativeHandle() const override { return window_; }

  SDL_Window* Get() const { return window_; }

 private:
  SDL_Window* window_;
};

// An OpenGL 3.3 core context drawing into `window`. With `presents`, Present
// shows the back buffer in the window; without, it shows nothing (headless).
Expected<std::shared_ptr<GlContext>> CreateSdlContext(std::shared_ptr<SdlWindow> window, bool presents);

}  // namespace tl::gpu::gl
