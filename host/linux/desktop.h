#pragma once
// Desktop: the host's way to the display on Linux. Monitors come from the X
// server's RandR monitors (so monitors that X defines with "xrandr
// --setmonitor" count), with SDL's displays as the fallback; windows are SDL
// windows with an OpenGL device window underneath; the host paints its error
// box into them with Cairo over Xlib; window events arrive through SDL, and
// the destruction of a preview's parent through the desktop's own X
// connection.
//
// Xlib's macros clash with ordinary names, so no X11 header shows here.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/display_types.h"
#include "host/screen_records.h"

namespace tl {

// What happened to one of the host's windows (or to the process), in the
// host's terms.
enum class DesktopEventKind {
  Nothing,
  Close,       // the user or the parent closes the window (it must go)
  Paint,       // part of the window must be drawn again
  Deactivate,  // the application lost the keyboard to another program
  KeyDown,
  ButtonDown,  // left, right or middle button
  MouseMove,
  Suspend,  // the machine is about to sleep
  Quit,     // the session asks the program to end
  Media,    // the background music has news (PostMediaNotice)
};

struct DesktopEvent {
  DesktopEventKind kind = DesktopEventKind::Nothing;
  SaverWindow* window = nullptr;  // null when no window of ours is concerned
  int x = 0, y = 0;               // MouseMove: the pointer in the window's coordinates
};

// One monitor with the display modes the desktop offers for it.
struct DesktopMonitor {
  MonitorRecord record;
  std::string rendererName;  // what draws on it, for the adapter's identifier
  DisplayMode desktopMode;
  std::vector<DisplayMode> modes;  // 32-bit modes, refresh rates included
};

class Desktop {
 public:
  Desktop();
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  // The monitors, at most 9, the primary one first.
  std::vector<DesktopMonitor> ListMonitors();
  // Whether the display offers direct rendering (a GPU driver rather than a
  // software rasterizer).
  bool HasDirectRendering() const;

  // A borderless window above all others exactly over `rect`, the cursor hidden over it.
  std::shared_ptr<SaverWindow> OpenSaverWindow(const std::string& title, const ScreenRect& rect);
  // A window with a title bar whose client area is `rect`.
  std::shared_ptr<SaverWindow> OpenTestWindow(const std::string& title, const ScreenRect& rect);
  // Whether the desktop has an X display, and whether `window` is one of its windows.
  bool HasDisplay() const;
  bool WindowExists(std::uint64_t window) const;
  // Where the foreign `window` lies on the desktop; empty when it is no window.
  ScreenRect ForeignWindowRect(std::uint64_t window) const;
  // A child of the foreign window `parent` covering its whole area; null
  // when `parent` names no window.
  std::shared_ptr<SaverWindow> OpenChildWindow(const std::string& title, std::uint64_t parent);
  // Takes the keyboard for the saver windows (a full-screen saver ends on any key).
  void TakeKeyboard(const SaverWindow& window);
  void Close(SaverWindow& window);
  // The window's icon: width × height pixels, 4 bytes each in the order B, G, R, A, top row first.
  void SetIcon(const SaverWindow& window, int width, int height, const std::uint8_t* pixels);
  // Moves and sizes a saver window over `rect`, above all others, without taking the keyboard.
  void RaiseOverMonitor(const SaverWindow& window, const ScreenRect& rect);

  // The window's client area (0, 0, width, height); empty for a closed window.
  ScreenRect ClientRect(const SaverWindow& window) const;
  // The window's client area on the desktop.
  ScreenRect WindowRect(const SaverWindow& window) const;
  // Forgets the pointer motion that has happened so far and not been polled.
  void DiscardPointerMotion();
  // The next event, or nullopt when none waits.
  std::optional<DesktopEvent> PollEvent();
  // Wakes the event loop with a Media event. Safe on any thread (the music
  // announces a finished file on the audio thread).
  static void PostMediaNotice();
  // Asks the event loop to end the program, as the session does (a Quit
  // event). Safe on any thread (the end watch passes on termination signals).
  static void PostQuitNotice();

  // Calls `paint` with a Cairo context (as void*: cairo_t) for the window's
  // client area; what it draws reaches the screen at once, in one piece.
  void Paint(const SaverWindow& window, const std::function<void(void* cairo, int width, int height)>& paint);

  // Shows a plain error message without GTK (SDL's message box); false when not even that works.
  static bool ShowFallbackMessage(const std::string& title, const std::string& text);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tl
