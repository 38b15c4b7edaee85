#pragma once
// CD3DScreensaver: the screen-saver host. It turns the command line into a run
// mode and runs it: the configuration dialog, or saver windows on every
// monitor with one device per usable screen (a screen unit), driven by one
// message loop that sleeps 30 ms before every frame and ends on user input
// (full screen) or when its window closes (test, preview). The loop reads
// input only between frames; an end watch on a thread of its own ends the
// process when a frame keeps the loop from an end for long
// (host/linux/end_watch.h). Failures on the way put it into error state: the
// message then drifts in a box over every window.
//
// The application derives from it and overrides those of the virtual members
// below that it needs. One host object per process.
//
//   CVevazScreensaver saver;
//   HResult started = saver.Initialize(instance, commandLine);
//   return Failed(started) ? (saver.ShowErrorMessage(started), kExitFailure) : saver.ExecuteMode();

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "host/device_list.h"
#include "host/error_text.h"
#include "host/graphics_system.h"
#include "host/host_clock.h"
#include "host/linux/desktop.h"
#include "host/linux/end_watch.h"
#include "host/pointer_moves.h"
#include "host/result_codes.h"
#include "host/run_mode.h"
#include "host/screen_records.h"
#include "host/screen_unit.h"
#include "platform/resources/resource_module.h"

namespace tl {

class SettingsStore;

// The messages the window procedure answers.
enum class HostMessage {
  Destroy,
  Paint,
  ActivateApp,  // wParam 0: the application is being deactivated
  SetCursor,
  KeyDown,
  ButtonDown,      // left, right or middle
  SysCommand,      // wParam: kSysCommandClose or another command
  Timer,           // wParam: the timer's number
  MouseMove,       // x, y: the pointer in the window's coordinates
  PowerBroadcast,  // wParam: kPowerQuerySuspend or another event
  User,            // the first user message
  App,             // the first application message (background music)
  Other,
};

inline constexpr std::uint64_t kSysCommandClose = 0xF060;
inline constexpr std::uint64_t kPowerQuerySuspend = 4;
inline constexpr std::uint64_t kSettleTimer = 1;
inline constexpr int kSettleMilliseconds = 500;

struct WindowMessage {
  HostMessage message = HostMessage::Other;
  std::uint64_t wParam = 0;
  int x = 0, y = 0;
};

class CD3DScreensaver {
 public:
  CD3DScreensaver();
  virtual ~CD3DScreensaver();
  CD3DScreensaver(const CD3DScreensaver&) = delete;
  CD3DScreensaver& operator=(const CD3DScreensaver&) = delete;

  // Whether xscreensaver started the process (its window is the preview's
  // parent); before Initialize. Each monitor then runs a saver of its own.
  void SetUnderXscreensaver(bool under) { underXscreensaver_ = under; }

  // `instance`: the executable's resources (strings, pictures); may be null.
  virtual HResult Initialize(const res::ResourceModule* instance, std::u16string_view commandLine);
  // Runs the run mode that Initialize found; returns the exit status:
  // kExitFailure when the run could not start or ended showing its error
  // (saver_arguments.h), else kExitSuccess.
  int ExecuteMode();

  // ---- The overridable operations ----
  virtual void ShowConfigDialog() {}
  virtual void ShowNoticeDialog(std::uint64_t /*parent*/) {}
  virtual void LoadSettings() {}
  // Draws the window's error box (zero-sized outside error state) and blackens
  // the rest of its monitor. `cairo` is a cairo_t of the window's client area.
  virtual void PaintWindow(SaverWindow& window, void* cairo);
  virtual std::int64_t WindowProcedure(SaverWindow* window, const WindowMessage& message);
  // The message for `code` in `text` (at most capacity − 1 characters); false
  // when the code has no message of its own.
  virtual bool ErrorText(HResult code, std::string& text, std::size_t capacity);
  virtual void SelectScreenUnitHook(std::size_t /*index*/) {}
  virtual HResult AcceptDevice(const DeviceCaps& /*caps*/, std::uint32_t /*behaviour*/, DisplayFormat /*format*/) {
    return kSuccess;
  }
  virtual HResult AcceptMode(gpu::Device& /*device*/) { return kSuccess; }
  virtual HResult CreateDeviceResources() { return kSuccess; }
  virtual HResult RestoreDeviceResources() { return kSuccess; }
  virtual HResult AdvanceFrame() { return kSuccess; }
  virtual HResult RenderFrame() { return kSuccess; }
  virtual HResult ReleaseDeviceResources() { return kSuccess; }
  virtual HResult FinalShutdown() { return kSuccess; }
  virtual void MediaEvent(std::int32_t /*eventCode*/) {}
  // The next event of the background music, or -1 when none waits.
  virtual std::int32_t FetchMediaEvent() { return -1; }

  // Shows `code`'s message in a message box owned by the main window; returns the code.
  HResult ShowErrorMessage(HResult code);

  RunMode Mode() const { return runMode_; }
  bool ErrorShown() const { return errorShown_; }
  HResult ErrorCode() const { return errorCode_; }
  const std::string& ErrorTextShown() const { return errorText_; }

 protected:
  // ---- Start-up and run modes ----
  void RunPasswordChange();
  void SettleWait();
  HResult SaverLoop();
  HResult MessageLoop();
  // What ends this run, for the end watch.
  EndWatchSetup EndWatchSetupOfRun() const;
  void EndOnUserInput();
  void EndOnWindowClose();
  void SetError(HResult code);

  // ---- Monitors, adapters and devices ----
  void ListMonitors();
  void ChooseRenderingDriver();
  HResult OpenSaverWindows();
  HResult OpenWindowsOfMode();
  void SetWindowIcons();  // icon 101 of the executable
  HResult ListDevices();
  HResult CreateScreenUnits();
  // CreateDeviceResources, then RestoreDeviceResources, for every screen unit;
  // a failure of one sets the error and the others go on.
  void CreateAllDeviceResources();
  HResult CreateFullScreenUnit(ScreenUnit& unit);
  HResult CreateWindowedUnit(ScreenUnit& unit);
  HResult CheckWindowedFormat(std::uint32_t adapterIndex, const DeviceRecord& device, DisplayFormat format,
                              std::uint32_t& behaviour, DisplayFormat& depthFormat);
  void SelectScreenUnit(std::size_t index);
  std::int32_t BestAdapter() const;
  DeviceListOptions ListOptions() const;

  // ---- Render loop, timing and errors ----
  void Render3DEnvironment();
  // The device and frame statistics strings of every screen unit.
  void DescribeDevices();
  void MeasureFrameRate();
  void ReleaseAllScreenUnits();
  void UpdateErrorBox();
  void PaintNow(SaverWindow& window);
  MonitorRecord* MonitorOf(const SaverWindow& window);

  // ---- The message queue ----
  void PostMessage(SaverWindow* window, HostMessage message, std::uint64_t wParam = 0);
  void PostQuitMessage(int exitCode);
  void SetTimer(SaverWindow* window, std::uint64_t id, int milliseconds);
  void KillTimer(SaverWindow* window, std::uint64_t id);
  struct QueuedMessage {
    SaverWindow* window = nullptr;
    WindowMessage message;
    bool quit = false;
  };
  // The next message of `onlyFor` (any window when null), if one waits.
  bool PeekHostMessage(QueuedMessage& out, SaverWindow* onlyFor);
  void DispatchHostMessage(const QueuedMessage& message);

  // The string `id` of the executable; nullopt when it has none.
  std::optional<std::string> LoadString(std::uint32_t id) const;

  // ---- Host state ----
  RunMode runMode_ = RunMode::ModeConfigure;
  std::uint32_t reverseOrder_ = 0;
  std::shared_ptr<SaverWindow> mainWindow_;
  std::uint64_t parentWindow_ = 0;
  const res::ResourceModule* instance_ = nullptr;
  bool settleWait_ = false;
  bool underXscreensaver_ = false;
  // Under xscreensaver: the monitor the window lies on (-1 when not known),
  // and whether this process plays the sound, the music and the sound layers
  // (the first monitor that shows the project does; each process of the
  // others stays silent and writes no music file).
  std::int32_t embeddedMonitor_ = -1;
  bool playsSound_ = true;
  // Under xscreensaver: the screen unit this monitor would be in a full-screen run.
  std::int32_t embeddedScreen_ = -1;
  PointerMoves pointerMoves_;
  bool windowed_ = false;
  bool errorShown_ = false;
  HResult errorCode_ = kSuccess;
  std::string errorText_;                     // at most 400 characters
  std::string windowTitle_ = "Screen Saver";  // at most 200 characters
  std::string settingsKey_;                   // empty: the host keeps no settings
  SettingsStore* settingsStore_ = nullptr;    // where the settings key lives (the application's)
  bool allowReferenceRasterizer_ = false;
  bool useDepthBuffer_ = false;
  bool multithreadedDevice_ = false;
  bool oneScreenOnly_ = false;
  std::uint32_t minDepthBits_ = 16;
  std::uint32_t minStencilBits_ = 0;
  std::uint32_t fullScreenSwapEffect_ = 1;
  std::uint32_t windowedSwapEffect_ = 3;

  // Monitors, adapters, screen units.
  std::vector<DesktopMonitor> desktopMonitors_;  // as listed at start-up, with their modes
  std::vector<MonitorRecord> monitors_;
  std::vector<AdapterRecord> adapters_;
  std::vector<ScreenUnit> screenUnits_;
  ScreenRect renderingRectAll_;
  ScreenRect renderingRect_;
  gpu::SurfaceDesc backBufferDesc_;
  gpu::Device* currentDevice_ = nullptr;

  // Timing and statistics.
  HostClock clock_;
  float time_ = 0;
  float elapsedTime_ = 0;
  float frameRate_ = 0;
  std::string deviceStatistics_;
  std::string frameStatistics_;
  std::uint32_t framesSinceMeasure_ = 0;
  double lastMeasureTime_ = 0;
  bool errorBoxTimerStarted_ = false;
  HostClock::Clock::time_point lastErrorBoxTurn_{};

  // The desktop and the graphics system (the stand-in of the Direct3D object).
  std::unique_ptr<Desktop> desktop_;
  std::unique_ptr<GraphicsSystem> graphics_;
  // While the saver loop runs.
  std::unique_ptr<EndWatch> endWatch_;

 private:
  struct Timer {
    SaverWindow* window;
    std::uint64_t id;
    HostClock::Clock::duration period;
    HostClock::Clock::time_point due;
  };
  std::deque<QueuedMessage> posted_;
  std::vector<Timer> timers_;
  bool quitSeen_ = false;
  int exitCode_ = 0;
};

}  // namespace tl
