#include "platform/gpu/gl/sdl_window.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace tl::gpu::gl {
namespace {

Error SdlError(const std::string& what) { return Error{"SDL: " + what + " failed (" + SDL_GetError() + ")"}; }

// Once started, SDL's video and its GL library stay for the life of the
// process, as the EGL display does: SDL would otherwise terminate its EGL
// display with the last window, and starting again leaks memory inside Mesa.
void KeepVideo() {
  static const bool kept = [] {
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_GL_LoadLibrary(nullptr);
    return true;
  }();
  (void)kept;
}

// Starts SDL's video for one window. SDL counts the starts; each window's
// destructor ends one. Returns an empty message on success.
std::string StartVideo(SdlVideo video) {
  if (video == SdlVideo::Offscreen && SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    // The driver is chosen when video starts. The hint goes again at once, so
    // that windows opened after the last off-screen one has closed go to the
    // display as usual.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    const int result = SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (result != 0) return SdlError("starting the off-screen video driver").message;
    KeepVideo();
    return {};
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return SdlError("starting video").message;
  // Without a display SDL settles for a driver that shows nothing; a window
  // nobody can see is a failure unless someone asked for that driver.
  const std::string_view driver = SDL_GetCurrentVideoDriver();
  if (video == SdlVideo::Default && (driver == "offscreen" || driver == "dummy") &&
      SDL_GetHint(SDL_HINT_VIDEODRIVER) == nullptr) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return "SDL: no display to open a window on";
  }
  KeepVideo();
  return {};
}

// What every context of ours asks for. No depth and no stencil: a window
// framebuffer with a depth buffer keeps Mesa's software rasterizer off its fast
// path for plain textured quads, so the device draws a frame that needs depth
// into its own targets instead.
void SetGlAttributes() {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);  // each device owns its objects
}

class SdlGlContext final : public GlContext {
 public:
  SdlGlContext(std::shared_ptr<SdlWindow> window, SDL_GLContext context, bool presents)
      : window_(std::move(window)), context_(context), presents_(presents) {}

  ~SdlGlContext() override {
    // SDL releases the context it believes current before deleting it; make
    // that belief true, or the release would hit another device's context.
    MakeCurrent();
    ForgetIfCurrent();
    SDL_GL_DeleteContext(context_);
  }

  bool Present(GLuint framebuffer, int width, int height) override {
    if (!presents_) return true;
    if (framebuffer == 0) {
      SDL_GL_SwapWindow(window_->Get());
      return true;
    }
    const WindowSize size = window_->DrawableSize();
    GlStateCache& cache = Cache();
    cache.BindReadFramebuffer(framebuffer);
    cache.BindDrawFramebuffer(0);
    cache.SetClearMasks(true, false);  // all channels reach the window
    // Row 0 of the back buffer is the top of the picture, row 0 of the
    // window the bottom: the one flip of the whole device.
    const GLenum filter = size.width == width && size.height == height ? GL_NEAREST : GL_LINEAR;
    glBlitFramebuffer(0, 0, width, height, 0, size.height, size.width, 0, GL_COLOR_BUFFER_BIT, filter);
    SDL_GL_SwapWindow(window_->Get());
    return true;
  }

  bool WindowFramebufferFits(const PresentParameters& parameters) override {
    if (!presents_) return false;
    const WindowSize size = window_->DrawableSize();
    if (size.width != parameters.width || size.height != parameters.height) return false;
    if (!clipOrigin_) {
      // Asked once: the context keeps what it was made with. The clip origin
      // at the upper left draws the window upright with the device's programs
      // unchanged (core since 4.5, which Mesa offers).
      clipOrigin_ = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
    }
    return *clipOrigin_;
  }

  void AdoptParameters(PresentParameters& parameters) override {
    if (!presents_) return;
    const WindowSize size = window_->DrawableSize();
    if (parameters.width == 0) parameters.width = size.width;
    if (parameters.height == 0) parameters.height = size.height;
    MakeCurrent();
    // Not every platform lets us choose (GLX on Xvfb cannot); frames then come
    // as fast as the platform takes them.
    const int interval = std::clamp(parameters.presentationInterval, 0, 4);
    if (SDL_GL_SetSwapInterval(interval) != 0 && interval > 1) SDL_GL_SetSwapInterval(1);
  }

 protected:
  WindowSystemInterface Interface() const override { return WindowSystemInterface::Sdl; }
  void ReleaseNow() override { SDL_GL_MakeCurrent(window_->Get(), nullptr); }
  void MakeCurrentNow() override {
    // SDL skips a switch to the context it believes current, but a headless
    // device may have made its own current since, behind SDL's back.
    if (SDL_GL_GetCurrentContext() == context_) SDL_GL_MakeCurrent(window_->Get(), nullptr);
    SDL_GL_MakeCurrent(window_->Get(), context_);
  }

 private:
  std::shared_ptr<SdlWindow> window_;  // outlives the context
  SDL_GLContext context_;
  bool presents_;
  std::optional<bool> clipOrigin_;  // known after the first WindowFramebufferFits
};

}  // namespace

Expected<std::shared_ptr<SdlWindow>> SdlWindow::Create(const WindowDesc& desc, SdlVideo video) {
  if (desc.width <= 0 || desc.height <= 0)
    return Error{"a window cannot be " + std::to_string(desc.width) + " × " + std::to_string(desc.height)};
  if (std::string error = StartVideo(video); !error.empty()) return Error{error};
  SetGlAttributes();  // X11 chooses the window's visual from them
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= desc.hidden ? Uint32{SDL_WINDOW_HIDDEN} : Uint32{SDL_WINDOW_SHOWN};
  if (desc.fullScreen) flags |= Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP} | Uint32{SDL_WINDOW_BORDERLESS};
  auto position = [](int p) { return p == WindowDesc::kCentered ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : p; };
  SDL_Window* window =
      SDL_CreateWindow(desc.title.c_str(), position(desc.x), position(desc.y), desc.width, desc.height, flags);
  if (window == nullptr) {
    Error error = SdlError("opening an OpenGL window");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return error;
  }
  return std::make_shared<SdlWindow>(Key{}, window);
}

SdlWindow::~SdlWindow() {
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

WindowSize SdlWindow::DrawableSize() const {
  WindowSize size;
  SDL_GL_GetDrawableSize(window_, &size.width, &size.height);
  return size;
}

Expected<std::shared_ptr<GlContext>> CreateSdlContext(std::shared_ptr<SdlWindow> window, bool presents) {
  SetGlAttributes();  // a context takes the attributes set when it is made
  SDL_GLContext context = SDL_GL_CreateContext(window->Get());
  if (context == nullptr) return SdlError("making an OpenGL 3.3 core context");
  std::shared_ptr<GlContext> made = std::make_shared<SdlGlContext>(std::move(window), context, presents);
  made->MakeCurrent();  // records it as current; SDL already made it so
  return made;
}

}  // namespace tl::gpu::gl
