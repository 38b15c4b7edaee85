#pragma once
// GlContext: an OpenGL 3.3 core context made by a back end, shared by a device
// and every resource it made (a resource may outlive its device and still
// needs the context to free its GL objects).
//
// The back-end seam: the headless back end makes an EGL surfaceless context
// and presents nothing; a window back end makes a window's context and shows
// the back buffer at Present.

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>

#include "platform/base/expected.h"
#include "platform/gpu/gl/gl_state_cache.h"

namespace tl::gpu {
struct PresentParameters;
}

namespace tl::gpu::gl {

class GlContext {
 public:
  virtual ~GlContext() = default;

  // Makes this context current on the calling thread if it is not already
  // (several devices may live side by side, one per screen).
  void MakeCurrent() {
    if (current_ != this) {
      // GL's dispatch gives a thread to one window-system interface at a
      // time: a context of the other one is released first.
      if (current_ != nullptr && current_->Interface() != Interface()) current_->ReleaseNow();
      MakeCurrentNow();
      current_ = this;
    }
  }

  // Shows `framebuffer`'s colour (width × height, row 0 at the top) on the
  // back end's screen; framebuffer 0 is the window's own, already drawn
  // upright. Returns false if the platform reports a lost context.
  virtual bool Present(GLuint framebuffer, int width, int height) = 0;

  // With the context current: whether a back buffer of these parameters can
  // be the window's own framebuffer (the window's size, and GL able to draw
  // it upright), which saves the copy at every Present. The window has no
  // depth buffer: the device leaves it for a frame that needs one.
  virtual bool WindowFramebufferFits(const PresentParameters&) { return false; }

  // At device creation and Reset, with the context current: fills in what
  // the back end decides (a window's size for a back-buffer side of 0) and
  // applies the presentation interval.
  virtual void AdoptParameters(PresentParameters&) {}

  GlStateCache& Cache() { return cache_; }

  // Bytes sent to GL by the device and its resources since the device last took the count.
  std::uint64_t bytesUploaded = 0;

 protected:
  enum class WindowSystemInterface { Egl, Sdl };
  virtual WindowSystemInterface Interface() const = 0;
  virtual void MakeCurrentNow() = 0;
  // Leaves the calling thread with no current context of this interface.
  virtual void ReleaseNow() = 0;
  // For destructors: the context about to go must not stay remembered.
  void ForgetIfCurrent() {
    if (current_ == this) current_ = nullptr;
  }

 private:
  static inline thread_local GlContext* current_ = nullptr;
  GlStateCache cache_;
};

// The headless back end's context: EGL with Mesa's surfaceless platform, or the
// default display with surfaceless contexts.
Expected<std::shared_ptr<GlContext>> CreateSurfacelessContext();

}  // namespace tl::gpu::gl
