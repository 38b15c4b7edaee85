// The headless back end's GL context: EGL without any surface. Mesa provides
// it with llvmpipe on machines without a GPU or a display.

#include <epoxy/egl.h>

#include <cstdio>
#include <string>

#include "platform/gpu/gl/gl_context.h"

namespace tl::gpu::gl {
namespace {

class EglSurfacelessContext final : public GlContext {
 public:
  EglSurfacelessContext(EGLDisplay display, EGLContext context) : display_(display), context_(context) {}

  ~EglSurfacelessContext() override {
    ForgetIfCurrent();
    // Releasing unconditionally would release whichever context is current,
    // another device's included.
    if (eglGetCurrentContext() == context_) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
    // The display stays initialised: it is one per process, shared by every
    // device, and initialising it again after eglTerminate costs time and
    // leaks memory inside Mesa.
  }

  bool Present(GLuint, int, int) override { return true; }  // nothing to show

 protected:
  WindowSystemInterface Interface() const override { return WindowSystemInterface::Egl; }
  void MakeCurrentNow() override { eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_); }
  void ReleaseNow() override { eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT); }

 private:
  EGLDisplay display_;
  EGLContext context_;
};

Error EglError(const std::string& what) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
  return Error{"EGL: " + what + " failed (error " + code + ")"};
}

EGLDisplay OpenDisplay() {
  if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
    EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display != EGL_NO_DISPLAY) return display;
  }
  return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

}  // namespace

Expected<std::shared_ptr<GlContext>> CreateSurfacelessContext() {
  EGLDisplay display = OpenDisplay();
  if (display == EGL_NO_DISPLAY) return Error{"EGL: no display (is Mesa's libEGL installed?)"};
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) return EglError("eglInitialize");
  auto fail = [](Error error) -> Expected<std::shared_ptr<GlContext>> { return error; };
  if (!epoxy_has_egl_extension(display, "EGL_KHR_surfaceless_context"))
    return fail(Error{"EGL: the display cannot make contexts without a surface"});
  if (!eglBindAPI(EGL_OPENGL_API)) return fail(EglError("eglBindAPI(OpenGL)"));

  // The context never draws to an EGL surface, so any config will do; without
  // EGL_KHR_no_config_context one that allows pbuffers (the only kind the
  // surfaceless platform offers; the default asks for windows).
  EGLConfig config = EGL_NO_CONFIG_KHR;
  if (!epoxy_has_egl_extension(display, "EGL_KHR_no_config_context")) {
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                       EGL_NONE};
    EGLint configs = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configs) || configs == 0)
      return fail(EglError("eglChooseConfig"));
  }

  const EGLint contextAttributes[] = {
      EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
      EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
  if (context == EGL_NO_CONTEXT) return fail(EglError("eglCreateContext(OpenGL 3.3 core)"));
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    Error error = EglError("eglMakeCurrent");
    eglDestroyContext(display, context);
    return fail(error);
  }
  std::shared_ptr<GlContext> made = std::make_shared<EglSurfacelessContext>(display, context);
  made->MakeCurrent();  // records it as current; the EGL call above already made it so
  return made;
}

}  // namespace tl::gpu::gl
