/*
 * Gives the host its Linux display. Monitors come from the X server's RandR 1.5 list, or from
 * SDL's displays when that list is empty. Saver, test and preview-child windows are opened hidden
 * through the GPU device window, then styled and shown. State keeps its own X connection, raw
 * pointers to every open SaverWindow, and the foreign parents of preview children, so Close must
 * remove a window from these lists before it goes. PollEvent drains that X connection first
 * (parent resizes and destruction), then SDL's queue, then the sleep watch, and reports a pending
 * focus loss last.
 */
#include "host/linux/desktop.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "host/linux/sleep_watch.h"
#include "platform/gpu/window.h"

// Xlib's macros (None, Bool, Status) last, after every header of ours.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <cairo-xlib.h>
#include <cairo.h>

namespace tl {

namespace {

// The SDL event type of the music's notices, registered once.
Uint32 MediaEventType() {
  // The function-local static registers the type on the first call only, so every post and every
  // comparison in PollEvent sees the same number. SDL_RegisterEvents returns (Uint32)-1 when no
  // user event types are left.
  static const Uint32 type = SDL_RegisterEvents(1);
  return type;
}

}  // namespace

void Desktop::PostMediaNotice() {
  const Uint32 type = MediaEventType();
  // With no registered type, PollEvent would have nothing to match, so the notice is dropped.
  if (type == static_cast<Uint32>(-1)) return;
  SDL_Event event{};
  event.type = type;
  SDL_PushEvent(&event);
}

// Posts SDL_QUIT, which PollEvent turns into a Quit event, so the loop cannot tell this apart from
// the session's own request.
void Desktop::PostQuitNotice() {
  SDL_Event event{};
  event.type = SDL_QUIT;
  SDL_PushEvent(&event);
}

namespace {

// Errors for windows that went away behind our back (a preview's parent, a
// window closed by another program) are expected; no other program's
// mistake may end the saver either.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// An unset or empty variable, "0" and "false" count as off. Any other value counts as on.
bool EnvironmentFlag(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' && std::string_view(value) != "0" && std::string_view(value) != "false";
}

// The string XGetAtomName returns is allocated by Xlib, so it is copied before XFree. A failed
// lookup yields an empty name.
std::string AtomName(Display* display, Atom atom) {
  char* name = XGetAtomName(display, atom);
  if (name == nullptr) return {};
  std::string text(name);
  XFree(name);
  return text;
}

// Refresh rate rounded to the nearest whole Hz: (dotClock + total/2) / total, where total = hTotal
// × vTotal. For example, dotClock 148500000 with 2200 × 1125 (2475000) gives (148500000 + 1237500)
// / 2475000 = 60. A mode with no timings gives 0.
std::uint32_t RefreshRate(const XRRModeInfo& mode) {
  if (mode.hTotal == 0 || mode.vTotal == 0) return 0;
  return static_cast<std::uint32_t>((mode.dotClock + mode.hTotal * mode.vTotal / 2) /
                                    (std::uint64_t{mode.hTotal} * mode.vTotal));
}

// Keeps the list free of duplicates by a linear search on DisplayMode equality, so modes stay in
// the order they were first seen.
void AddMode(std::vector<DisplayMode>& modes, DisplayMode mode) {
  if (std::find(modes.begin(), modes.end(), mode) == modes.end()) modes.push_back(mode);
}

}  // namespace

// Everything the Desktop holds behind its opaque pointer, which keeps every X11 type out of the
// header.
struct Desktop::State {
  Display* x = nullptr;  // the desktop's own connection (RandR, painting, foreign windows)
  // Set only by StartVideo. The destructor shuts the video subsystem down only when this is true.
  bool sdlVideo = false;
  // Non-owning pointers. Open adds each window, Close removes it, and FromSdl and
  // DiscardPointerMotion search the list.
  std::vector<SaverWindow*> windows;
  struct Watch {
    unsigned long parent;
    SaverWindow* child;
  };
  std::vector<Watch> parents;  // foreign windows whose end closes our child
  // Set by a focus-lost window event and cleared by focus-gained. PollEvent acts on it only after
  // SDL's queue has run dry.
  bool focusLostPending = false;
  std::unique_ptr<SleepWatch> sleep;  // from the first window on

  // Starts SDL video lazily and tries again on every call while it keeps failing.
  bool StartVideo() {
    if (!sdlVideo) sdlVideo = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    return sdlVideo;
  }

  // Maps an SDL window id back to our window. Returns null for an id that belongs to no listed
  // window or to a window whose device window is gone.
  SaverWindow* FromSdl(std::uint32_t windowId) {
    for (SaverWindow* window : windows) {
      if (window->deviceWindow && window->deviceWindow->Id() == windowId) return window;
    }
    return nullptr;
  }

  // The X window went with its parent. SDL believes it still shown, and would
  // wait for ever for it to be hidden when it is closed: tell SDL it is.
  void Gone(SaverWindow& window) {
    // Builds a synthetic UnmapNotify for the window, puts it back on SDL's own X connection and
    // pumps it at once. SDL then records the window as hidden.
    if (!window.deviceWindow) return;
    auto* sdl = static_cast<SDL_Window*>(window.deviceWindow->NativeHandle());
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(sdl, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    XEvent unmap{};
    unmap.xunmap.type = UnmapNotify;
    unmap.xunmap.display = info.info.x11.display;
    unmap.xunmap.event = info.info.x11.window;
    unmap.xunmap.window = info.info.x11.window;
    XPutBackEvent(info.info.x11.display, &unmap);
    SDL_PumpEvents();
  }

  std::vector<DesktopMonitor> RandrMonitors();
  std::vector<DesktopMonitor> SdlMonitors();
  std::shared_ptr<SaverWindow> Open(gpu::WindowDesc desc);
};

// Returns empty when there is no X connection, no RandR, or RandR older than 1.5 (XRRGetMonitors
// needs 1.5). ListMonitors then falls back to SDL.
std::vector<DesktopMonitor> Desktop::State::RandrMonitors() {
  std::vector<DesktopMonitor> monitors;
  int event = 0, error = 0, major = 0, minor = 0;
  if (x == nullptr || !XRRQueryExtension(x, &event, &error) || !XRRQueryVersion(x, &major, &minor)) return monitors;
  if (major < 1 || (major == 1 && minor < 5)) return monitors;
  const Window root = DefaultRootWindow(x);

  // The adapter: the first RandR provider (the GPU driver), else the X server.
  std::string adapter = ServerVendor(x);
  // Both resource sets are fetched and freed here. A provider without a name leaves the X server's
  // vendor string as the adapter.
  if (XRRProviderResources* providers = XRRGetProviderResources(x, root)) {
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(x, root);
    if (providers->nproviders > 0 && resources != nullptr) {
      if (XRRProviderInfo* info = XRRGetProviderInfo(x, resources, providers->providers[0])) {
        if (info->name != nullptr && *info->name != '\0') adapter = info->name;
        XRRFreeProviderInfo(info);
      }
    }
    if (resources != nullptr) XRRFreeScreenResources(resources);
    XRRFreeProviderResources(providers);
  }

  int count = 0;
  // Passing True asks only for active monitors. A null list means no RandR monitors at all.
  XRRMonitorInfo* list = XRRGetMonitors(x, root, True, &count);
  if (list == nullptr) return monitors;
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(x, root);
  for (int i = 0; i < count; ++i) {
    const XRRMonitorInfo& info = list[i];
    DesktopMonitor monitor;
    monitor.record.adapterDescription = adapter;
    monitor.record.monitorDescription = AtomName(x, info.name);
    // The monitor's name atom also serves as its handle.
    monitor.record.monitorHandle = info.name;
    monitor.record.screenRect = {info.x, info.y, info.x + info.width, info.y + info.height};
    monitor.rendererName = adapter;
    // The monitor's full area at refresh 0. The loop below fills in the refresh rate from the mode
    // its output is driving.
    monitor.desktopMode = {static_cast<std::uint32_t>(info.width), static_cast<std::uint32_t>(info.height), 0,
                           DisplayFormat::X8R8G8B8};
    // The modes of the monitor's outputs; the refresh rate of the one in use.
    for (int o = 0; resources != nullptr && o < info.noutput; ++o) {
      XRROutputInfo* output = XRRGetOutputInfo(x, resources, info.outputs[o]);
      if (output == nullptr) continue;
      // An output that drives no CRTC has crtc 0, so none of its modes can be the one in use.
      XRRCrtcInfo* crtc = output->crtc != 0 ? XRRGetCrtcInfo(x, resources, output->crtc) : nullptr;
      for (int m = 0; m < output->nmode; ++m) {
        // Outputs list only mode ids. The timings are found by matching each id in the screen
        // resources.
        for (int r = 0; r < resources->nmode; ++r) {
          const XRRModeInfo& mode = resources->modes[r];
          if (mode.id != output->modes[m]) continue;
          AddMode(monitor.modes, {mode.width, mode.height, RefreshRate(mode), DisplayFormat::X8R8G8B8});
          // The mode in use counts only when its size equals the monitor's area. For example, a
          // 1920×1080 mode shown rotated as a 1080×1920 monitor leaves the refresh at 0.
          if (crtc != nullptr && crtc->mode == mode.id && mode.width == monitor.desktopMode.width &&
              mode.height == monitor.desktopMode.height) {
            monitor.desktopMode.refreshRate = RefreshRate(mode);
          }
        }
      }
      if (crtc != nullptr) XRRFreeCrtcInfo(crtc);
      XRRFreeOutputInfo(output);
    }
    // Appended last, so the desktop mode is listed even when no output mode matched it. An entry
    // equal in every field is not doubled.
    AddMode(monitor.modes, monitor.desktopMode);
    monitors.push_back(std::move(monitor));
    // Rotates the primary monitor, just appended, from the back to the front: [A, B, P] becomes
    // [P, A, B]. Later monitors are appended behind it, so the primary stays first.
    if (info.primary && monitors.size() > 1) std::rotate(monitors.begin(), monitors.end() - 1, monitors.end());
  }
  if (resources != nullptr) XRRFreeScreenResources(resources);
  XRRFreeMonitors(list);
  return monitors;
}

std::vector<DesktopMonitor> Desktop::State::SdlMonitors() {
  std::vector<DesktopMonitor> monitors;
  if (!StartVideo()) return monitors;
  const int count = SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
    DesktopMonitor monitor;
    const char* name = SDL_GetDisplayName(i);
    monitor.record.adapterDescription = SDL_GetCurrentVideoDriver();
    // Without a name from SDL, display index 0 becomes "Display 1".
    monitor.record.monitorDescription = name != nullptr ? name : "Display " + std::to_string(i + 1);
    // Index plus one, so no SDL monitor gets handle 0.
    monitor.record.monitorHandle = static_cast<std::uint64_t>(i) + 1;
    monitor.record.screenRect = {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
    monitor.rendererName = monitor.record.adapterDescription;
    SDL_DisplayMode current{};
    const std::uint32_t refresh =
        SDL_GetCurrentDisplayMode(i, &current) == 0 ? static_cast<std::uint32_t>(current.refresh_rate) : 0;
    monitor.desktopMode = {static_cast<std::uint32_t>(bounds.w), static_cast<std::uint32_t>(bounds.h), refresh,
                           DisplayFormat::X8R8G8B8};
    for (int m = 0; m < SDL_GetNumDisplayModes(i); ++m) {
      SDL_DisplayMode mode{};
      // Skips modes under 24 bits per pixel. Every mode kept is recorded as X8R8G8B8, whatever
      // SDL's own format is.
      if (SDL_GetDisplayMode(i, m, &mode) != 0 || SDL_BITSPERPIXEL(mode.format) < 24) continue;
      AddMode(monitor.modes, {static_cast<std::uint32_t>(mode.w), static_cast<std::uint32_t>(mode.h),
                              static_cast<std::uint32_t>(mode.refresh_rate), DisplayFormat::X8R8G8B8});
    }
    AddMode(monitor.modes, monitor.desktopMode);
    monitors.push_back(std::move(monitor));
  }
  return monitors;
}

// Opens every window hidden so callers can place and style it before showing it. Failures are
// logged to stderr and return null.
std::shared_ptr<SaverWindow> Desktop::State::Open(gpu::WindowDesc desc) {
  if (!StartVideo()) {
    std::cerr << "tessaloom: no display: " << SDL_GetError() << '\n';
    return nullptr;
  }
  // The sleep watch is created with the first window and lives as long as the Desktop.
  if (!sleep) sleep = std::make_unique<SleepWatch>();
  desc.hidden = true;
  auto opened = gpu::OpenDeviceWindow(desc);
  if (!opened) {
    std::cerr << "tessaloom: a window could not be opened: " << opened.error() << '\n';
    return nullptr;
  }
  auto window = std::make_shared<SaverWindow>();
  window->deviceWindow = std::move(*opened);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  auto* sdl = static_cast<SDL_Window*>(window->deviceWindow->NativeHandle());
  if (SDL_GetWindowWMInfo(sdl, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    // nativeId stays 0 when SDL is not running on X11. Painting, raising and reparenting then do
    // nothing or fail.
    window->nativeId = info.info.x11.window;
  }
  // Listed before returning, so FromSdl can match events for the window from the start.
  windows.push_back(window.get());
  return window;
}

Desktop::Desktop() : state_(std::make_unique<State>()) {
  // Xlib's error handler is process-wide, so errors on SDL's connection are ignored too, not only
  // on this one.
  XSetErrorHandler(IgnoreXError);
  // Null without an X server. HasDisplay, RandR and the foreign-window calls then report nothing.
  state_->x = XOpenDisplay(nullptr);
  // The saver ends on its own terms (a key, a closed window); SDL's own
  // handling of the last window and of signals would end it behind the host's back.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // Tells SDL not to disable the system screen saver while our windows are open.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
}

Desktop::~Desktop() {
  // SDL video is shut down before the desktop's own X connection is closed.
  if (state_->sdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (state_->x != nullptr) XCloseDisplay(state_->x);
}

std::vector<DesktopMonitor> Desktop::ListMonitors() {
  std::vector<DesktopMonitor> monitors = state_->RandrMonitors();
  if (monitors.empty()) monitors = state_->SdlMonitors();
  // The cut to kMaxMonitors comes after the primary was moved to the front, so the primary is
  // always kept.
  if (monitors.size() > kMaxMonitors) monitors.resize(kMaxMonitors);
  return monitors;
}

bool Desktop::HasDirectRendering() const {
  if (EnvironmentFlag("LIBGL_ALWAYS_SOFTWARE")) return false;
  // Without an X connection, direct rendering is assumed.
  if (state_->x == nullptr) return true;  // not X11: the compositor's GPU, as far as we can tell
  int opcode = 0, event = 0, error = 0;
  // The server offering DRI3 or DRI2 is taken to mean a GPU driver renders directly.
  return XQueryExtension(state_->x, "DRI3", &opcode, &event, &error) ||
         XQueryExtension(state_->x, "DRI2", &opcode, &event, &error);
}

std::shared_ptr<SaverWindow> Desktop::OpenSaverWindow(const std::string& title, const ScreenRect& rect) {
  // Unmanaged: the window manager neither moves nor decorates it, and it lies
  // over every managed window (panels included).
  SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, "1");
  // The hint is read when the window is created and reset right after. Test and child windows
  // opened later therefore stay managed.
  auto window =
      state_->Open({.title = title, .x = rect.left, .y = rect.top, .width = rect.Width(), .height = rect.Height()});
  SDL_ResetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT);
  if (!window) return nullptr;
  auto* sdl = static_cast<SDL_Window*>(window->deviceWindow->NativeHandle());
  SDL_SetWindowBordered(sdl, SDL_FALSE);
  SDL_SetWindowAlwaysOnTop(sdl, SDL_TRUE);
  // SDL's cursor switch applies to the whole application, not only to this window.
  SDL_ShowCursor(SDL_DISABLE);
  // Shown first and then raised, so it comes up on top of everything.
  window->deviceWindow->Show();
  SDL_RaiseWindow(sdl);
  return window;
}

std::shared_ptr<SaverWindow> Desktop::OpenTestWindow(const std::string& title, const ScreenRect& rect) {
  auto window =
      state_->Open({.title = title, .x = rect.left, .y = rect.top, .width = rect.Width(), .height = rect.Height()});
  if (window) window->deviceWindow->Show();
  return window;
}

bool Desktop::HasDisplay() const { return state_->x != nullptr; }

// False for 0, for no X connection, or when the attributes query fails. IgnoreXError keeps a
// BadWindow from ending the process.
bool Desktop::WindowExists(std::uint64_t window) const {
  XWindowAttributes attributes{};
  return state_->x != nullptr && window != 0 &&
         XGetWindowAttributes(state_->x, static_cast<Window>(window), &attributes) != 0;
}

ScreenRect Desktop::ForeignWindowRect(std::uint64_t window) const {
  Display* x = state_->x;
  XWindowAttributes attributes{};
  // Returns an empty rectangle when the window's attributes cannot be read.
  if (x == nullptr || window == 0 || XGetWindowAttributes(x, static_cast<Window>(window), &attributes) == 0) return {};
  int left = 0, top = 0;
  Window child = 0;
  // Translates the window's origin into root coordinates. For example, a 200×150 window whose
  // origin lies at (100, 50) gives {100, 50, 300, 200}.
  if (XTranslateCoordinates(x, static_cast<Window>(window), attributes.root, 0, 0, &left, &top, &child) == 0) return {};
  return {left, top, left + attributes.width, top + attributes.height};
}

std::shared_ptr<SaverWindow> Desktop::OpenChildWindow(const std::string& title, std::uint64_t parent) {
  Display* x = state_->x;
  if (x == nullptr || parent == 0) return nullptr;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(x, static_cast<Window>(parent), &attributes) == 0) return nullptr;
  // Sized to the parent, with at least 1 pixel on each side, because SDL needs a positive size.
  auto window = state_->Open({.title = title,
                              .x = 0,
                              .y = 0,
                              .width = std::max(attributes.width, 1),
                              .height = std::max(attributes.height, 1)});
  if (!window) return nullptr;
  // Reparenting needs an X window id, so a window opened without one is closed again.
  if (window->nativeId == 0) {
    Close(*window);
    return nullptr;
  }
  auto* sdl = static_cast<SDL_Window*>(window->deviceWindow->NativeHandle());
  SDL_SetWindowBordered(sdl, SDL_FALSE);
  // The parent's end is ours: watch it before the window goes in.
  XSelectInput(x, static_cast<Window>(parent), StructureNotifyMask);
  XReparentWindow(x, static_cast<Window>(window->nativeId), static_cast<Window>(parent), 0, 0);
  // Makes the server apply the selection and the reparent before the watch is recorded and the
  // window is shown.
  XSync(x, False);
  state_->parents.push_back({static_cast<unsigned long>(parent), window.get()});
  window->deviceWindow->Show();
  return window;
}

void Desktop::TakeKeyboard(const SaverWindow& window) {
  if (!window.deviceWindow) return;
  auto* sdl = static_cast<SDL_Window*>(window.deviceWindow->NativeHandle());
  SDL_SetWindowInputFocus(sdl);
}

void Desktop::SetIcon(const SaverWindow& window, int width, int height, const std::uint8_t* pixels) {
  if (!window.deviceWindow || width <= 0 || height <= 0) return;
  // Wraps the caller's pixels, 4 bytes per pixel with a pitch of width × 4. Packed ARGB8888 lies
  // in memory as B, G, R, A on a little-endian machine. The surface is freed right after the icon
  // is set.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(pixels), width, height, 32,
                                                         width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(static_cast<SDL_Window*>(window.deviceWindow->NativeHandle()), icon);
  SDL_FreeSurface(icon);
}

void Desktop::Close(SaverWindow& window) {
  // Drops the raw pointers first, so no later event or lookup reaches this window. Then the device
  // window is destroyed. The SaverWindow object lives on with its shared owners, with nativeId set
  // to 0.
  std::erase(state_->windows, &window);
  std::erase_if(state_->parents, [&](const State::Watch& watch) { return watch.child == &window; });
  window.deviceWindow.reset();
  window.nativeId = 0;
}

void Desktop::RaiseOverMonitor(const SaverWindow& window, const ScreenRect& rect) {
  if (!window.deviceWindow) return;
  auto* sdl = static_cast<SDL_Window*>(window.deviceWindow->NativeHandle());
  SDL_SetWindowPosition(sdl, rect.left, rect.top);
  SDL_SetWindowSize(sdl, rect.Width(), rect.Height());
  SDL_SetWindowAlwaysOnTop(sdl, SDL_TRUE);
  // Also raises the window on the desktop's own connection and flushes, so the request leaves at
  // once.
  if (state_->x != nullptr && window.nativeId != 0) {
    XRaiseWindow(state_->x, static_cast<Window>(window.nativeId));
    XFlush(state_->x);
  }
}

ScreenRect Desktop::ClientRect(const SaverWindow& window) const {
  if (!window.deviceWindow) return {};
  // Returns an empty rectangle for a closed window. Otherwise the origin is always 0, 0 and only
  // SDL's size is used.
  int width = 0, height = 0;
  SDL_GetWindowSize(static_cast<SDL_Window*>(window.deviceWindow->NativeHandle()), &width, &height);
  return {0, 0, width, height};
}

ScreenRect Desktop::WindowRect(const SaverWindow& window) const {
  if (!window.deviceWindow) return {};
  auto* sdl = static_cast<SDL_Window*>(window.deviceWindow->NativeHandle());
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowPosition(sdl, &x, &y);
  SDL_GetWindowSize(sdl, &width, &height);
  return {x, y, x + width, y + height};
}

// Does nothing before SDL video is up.
void Desktop::DiscardPointerMotion() {
  if (!state_->sdlVideo) return;
  // What the server has for SDL's connection, SDL's queue included.
  for (const SaverWindow* window : state_->windows) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window->deviceWindow &&
        SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window->deviceWindow->NativeHandle()), &info) == SDL_TRUE &&
        info.subsystem == SDL_SYSWM_X11) {
      // The round trip makes the server deliver everything pending for SDL's connection. One X11
      // window is enough, which is why the loop breaks after the first.
      XSync(info.info.x11.display, False);
      break;
    }
  }
  // Pumping moves the delivered motion into SDL's queue, so the flush that follows removes it.
  SDL_PumpEvents();
  SDL_FlushEvent(SDL_MOUSEMOTION);
}

std::optional<DesktopEvent> Desktop::PollEvent() {
  State& s = *state_;
  // The desktop's own X connection is drained before SDL's queue, so a parent's destruction is
  // reported before any SDL event.
  while (s.x != nullptr && XPending(s.x) > 0) {
    XEvent event;
    XNextEvent(s.x, &event);
    if (event.type == ConfigureNotify) {
      // The child keeps covering its parent.
      for (const State::Watch& watch : s.parents) {
        // Matches the parent's ConfigureNotify and resizes each of its children with live device
        // windows, to at least 1×1.
        if (watch.parent != event.xconfigure.window || !watch.child->deviceWindow) continue;
        SDL_SetWindowSize(static_cast<SDL_Window*>(watch.child->deviceWindow->NativeHandle()),
                          std::max(event.xconfigure.width, 1), std::max(event.xconfigure.height, 1));
      }
      continue;
    }
    // Every other event on this connection is discarded.
    if (event.type != DestroyNotify) continue;
    for (const State::Watch& watch : s.parents) {
      if (watch.parent != event.xdestroywindow.window) continue;
      s.Gone(*watch.child);
      // Reports a Close for the first child watching this parent. The watch stays in place until
      // Close removes it.
      return DesktopEvent{DesktopEventKind::Close, watch.child};
    }
  }
  // Without SDL video there is no SDL queue or focus state to check.
  if (!s.sdlVideo) return std::nullopt;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_QUIT:
        return DesktopEvent{DesktopEventKind::Quit};
      case SDL_WINDOWEVENT: {
        SaverWindow* window = s.FromSdl(event.window.windowID);
        // Window events for ids we do not list are skipped, and polling goes on.
        if (window == nullptr) break;
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            return DesktopEvent{DesktopEventKind::Close, window};
          case SDL_WINDOWEVENT_EXPOSED:
            return DesktopEvent{DesktopEventKind::Paint, window};
          case SDL_WINDOWEVENT_FOCUS_LOST:
            s.focusLostPending = true;
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            s.focusLostPending = false;
            break;
          default:
            break;
        }
        break;
      }
      case SDL_KEYDOWN:
        // Key, button and motion events may carry a null window when the id matches no listed
        // window.
        return DesktopEvent{DesktopEventKind::KeyDown, s.FromSdl(event.key.windowID)};
      case SDL_MOUSEBUTTONDOWN:
        // Only these three buttons wake the loop. Other buttons are swallowed without an event.
        if (event.button.button == SDL_BUTTON_LEFT || event.button.button == SDL_BUTTON_RIGHT ||
            event.button.button == SDL_BUTTON_MIDDLE) {
          return DesktopEvent{DesktopEventKind::ButtonDown, s.FromSdl(event.button.windowID)};
        }
        break;
      case SDL_MOUSEMOTION:
        return DesktopEvent{DesktopEventKind::MouseMove, s.FromSdl(event.motion.windowID), event.motion.x,
                            event.motion.y};
      default:
        // User event types are not constants, so the media type can only be compared in the
        // default branch.
        if (event.type == MediaEventType()) return DesktopEvent{DesktopEventKind::Media};
        break;
    }
  }
  // A coming sleep is reported only once SDL's queue is empty.
  if (s.sleep && s.sleep->SleepAnnounced()) return DesktopEvent{DesktopEventKind::Suspend};
  // Focus moving from one of our windows to another is no deactivation: only
  // once the queue is empty and none of ours has the keyboard.
  if (s.focusLostPending) {
    s.focusLostPending = false;
    // Focus lost to a window of ours leaves the keyboard focus set, so no Deactivate is sent for
    // it.
    if (SDL_GetKeyboardFocus() == nullptr) return DesktopEvent{DesktopEventKind::Deactivate};
  }
  return std::nullopt;
}

void Desktop::Paint(const SaverWindow& window, const std::function<void(void*, int, int)>& paint) {
  Display* x = state_->x;
  // Painting needs the X window id and the desktop's connection; without either it does nothing.
  if (x == nullptr || window.nativeId == 0) return;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(x, static_cast<Window>(window.nativeId), &attributes) == 0) return;
  // The Cairo surface covers the window's current size on its own visual.
  cairo_surface_t* surface = cairo_xlib_surface_create(x, static_cast<Drawable>(window.nativeId), attributes.visual,
                                                       attributes.width, attributes.height);
  cairo_t* cairo = cairo_create(surface);
  // Drawn aside first and shown in one piece, so a moving box does not flicker.
  cairo_push_group(cairo);
  paint(cairo, attributes.width, attributes.height);
  cairo_pop_group_to_source(cairo);
  cairo_paint(cairo);
  cairo_destroy(cairo);
  // Flushes Cairo's drawing to the X surface before the surface goes, and the XFlush below sends
  // it to the server at once.
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  XFlush(x);
}

bool Desktop::ShowFallbackMessage(const std::string& title, const std::string& text) {
  // Shown without a parent window. True only when SDL reports that the box was shown.
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0;
}

}  // namespace tl
