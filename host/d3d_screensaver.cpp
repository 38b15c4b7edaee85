#include "host/d3d_screensaver.h"

#include <sys/resource.h>
#include <unistd.h>

#include <exception>
#include <iostream>
#include <thread>

#include "host/dialogs.h"
#include "host/linux/desktop_graphics.h"
#include "host/saver_arguments.h"

namespace tl {
namespace {

constexpr std::size_t kErrorMessageCapacity = 512;
constexpr auto kIdleSleep = std::chrono::milliseconds(30);
// While waiting for one window's messages (the preview's settle wait).
constexpr auto kWaitSleep = std::chrono::milliseconds(5);
// The lowest priority a thread can take: the saver yields to every other program.
constexpr int kIdleNice = 19;

bool IsSaverMode(RunMode mode) {
  return mode == RunMode::ModePreview || mode == RunMode::ModeTest || mode == RunMode::ModeSaver;
}

}  // namespace

CD3DScreensaver::CD3DScreensaver() = default;
CD3DScreensaver::~CD3DScreensaver() = default;

std::optional<std::string> CD3DScreensaver::LoadString(std::uint32_t id) const {
  if (instance_ == nullptr) return std::nullopt;
  return instance_->String(id);
}

void CD3DScreensaver::SetError(HResult code) {
  errorShown_ = true;
  errorCode_ = code;
}

HResult CD3DScreensaver::Initialize(const res::ResourceModule* instance, std::u16string_view commandLine) {
  // 1. Idle priority for this thread.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kIdleNice);

  // 2. The instance and the run mode.
  instance_ = instance;
  const CommandLine parsed = ParseCommandLine(commandLine);
  runMode_ = parsed.mode;
  parentWindow_ = parsed.parentWindow;

  // 3. The monitors.
  ListMonitors();

  // 4. The saver windows.
  if (IsSaverMode(runMode_)) {
    ChooseRenderingDriver();
    if (const HResult opened = OpenSaverWindows(); Failed(opened)) SetError(opened);
  }

  // 5. A preview lets its parent settle before the devices come.
  if (runMode_ == RunMode::ModePreview && mainWindow_) SettleWait();

  // 6. The graphics system: without any OpenGL there is nothing to list.
  auto graphics = std::make_unique<DesktopGraphicsSystem>(desktopMonitors_, desktop_->HasDirectRendering());
  if (!graphics->Available()) {
    SetError(ErrDirect3DUnavailable);
    return kSuccess;
  }
  graphics_ = std::move(graphics);

  // 7. The device list.
  if (const HResult listed = ListDevices(); Failed(listed)) {
    SetError(listed);
    return kSuccess;
  }

  // 8. Some adapter must have a usable device.
  bool usable = false;
  for (const AdapterRecord& adapter : adapters_)
    usable = usable || adapter.hasUsableHardware || adapter.hasUsableSoftware;
  if (!usable) {
    SetError(ErrNoCompatibleDevice);
    return kSuccess;
  }

  // 9. The settings.
  LoadSettings();
  return kSuccess;
}

int CD3DScreensaver::ExecuteMode() {
  int status = kExitSuccess;
  switch (runMode_) {
    case RunMode::ModeConfigure:
      // Shown once: the message box is the whole of this run.
      if (errorShown_) {
        ShowErrorMessage(errorCode_);
        status = kExitFailure;
      } else {
        ShowConfigDialog();
      }
      break;
    case RunMode::ModePreview:
    case RunMode::ModeTest:
    case RunMode::ModeSaver: {
      const HResult result = SaverLoop();
      // A preview without its window was said on standard error; no window could own a box.
      if (Failed(result) && result != ErrNoPreviewWindow) ShowErrorMessage(result);
      // The run could not start, or stopped with its message shown.
      if (Failed(result) || errorShown_) status = kExitFailure;
      break;
    }
    case RunMode::ModeChangePassword:
      RunPasswordChange();
      break;
    case RunMode::ModeNotice:
      ShowNoticeDialog(0);
      break;
    case RunMode::ModeSilent:
      break;
  }
  adapters_.clear();
  graphics_.reset();
  return status;
}

HResult CD3DScreensaver::ShowErrorMessage(HResult code) {
  std::string text;
  ErrorText(code, text, kErrorMessageCapacity);
  const std::uint64_t owner = mainWindow_ && mainWindow_->nativeId != 0 ? mainWindow_->nativeId : parentWindow_;
  const Expected<void> shown = ShowErrorBox(windowTitle_, text, owner);
  if (!shown && !Desktop::ShowFallbackMessage(windowTitle_, text)) {
    std::cerr << windowTitle_ << ": " << text << '\n';
  }
  return code;
}

void CD3DScreensaver::RunPasswordChange() {
  // Saver passwords belong to the desktop's screen locker on Linux: nothing to change here.
}

void CD3DScreensaver::SettleWait() {
  settleWait_ = true;
  PostMessage(mainWindow_.get(), HostMessage::User);
  while (settleWait_) {
    QueuedMessage message;
    if (!PeekHostMessage(message, mainWindow_.get())) {
      std::this_thread::sleep_for(kWaitSleep);
      continue;
    }
    if (message.quit) {
      PostQuitMessage(exitCode_);
      break;
    }
    DispatchHostMessage(message);
  }
}

HResult CD3DScreensaver::SaverLoop() {
  // Without any window nothing could show the error or end the saver: the
  // message goes to a message box and the saver ends at once.
  if (!mainWindow_) return errorShown_ && Failed(errorCode_) ? errorCode_ : kGenericFailure;
  if (auto watch = EndWatch::Start(EndWatchSetupOfRun(), &Desktop::PostQuitNotice)) {
    endWatch_ = std::move(*watch);
  } else {
    std::cerr << windowTitle_ << ": " << watch.error() << "; a long frame delays the end\n";
  }
  const HResult result = MessageLoop();
  endWatch_.reset();
  return result;
}

EndWatchSetup CD3DScreensaver::EndWatchSetupOfRun() const {
  EndWatchSetup setup;
  setup.endOnInput = runMode_ == RunMode::ModeSaver;
  if (runMode_ == RunMode::ModePreview) setup.parentWindow = parentWindow_;
  if (mainWindow_ && mainWindow_->nativeId != 0) setup.windows.push_back(mainWindow_->nativeId);
  for (const MonitorRecord& monitor : monitors_) {
    if (monitor.window && monitor.window != mainWindow_ && monitor.window->nativeId != 0)
      setup.windows.push_back(monitor.window->nativeId);
  }
  return setup;
}

HResult CD3DScreensaver::MessageLoop() {
  // 1. The clock.
  clock_.Start();
  // 2. The screen units.
  if (!errorShown_) {
    const EndWatch::Work work(endWatch_.get());
    if (const HResult created = CreateScreenUnits(); Failed(created)) return created;
  }
  // 3. (Linux has no flag for a running screen saver.)
  // 4. Messages first; otherwise, after 30 ms, one frame.
  while (!quitSeen_) {
    QueuedMessage message;
    if (PeekHostMessage(message, nullptr)) {
      if (message.quit) {
        quitSeen_ = true;
        break;
      }
      DispatchHostMessage(message);
      continue;
    }
    std::this_thread::sleep_for(kIdleSleep);
    if (errorShown_) {
      UpdateErrorBox();
    } else {
      const EndWatch::Work work(endWatch_.get());
      Render3DEnvironment();
    }
  }
  return kSuccess;
}

void CD3DScreensaver::EndOnUserInput() {
  if (runMode_ != RunMode::ModeTest && runMode_ != RunMode::ModeSaver) return;
  ReleaseAllScreenUnits();
  FinalShutdown();
  PostQuitMessage(0);
}

void CD3DScreensaver::EndOnWindowClose() {
  ReleaseAllScreenUnits();
  FinalShutdown();
  PostQuitMessage(0);
}

std::int64_t CD3DScreensaver::WindowProcedure(SaverWindow* window, const WindowMessage& message) {
  switch (message.message) {
    case HostMessage::Destroy:
      if (runMode_ == RunMode::ModePreview || runMode_ == RunMode::ModeTest) EndOnWindowClose();
      return 0;
    case HostMessage::Paint:
      if (window != nullptr) PaintNow(*window);
      return 0;
    case HostMessage::ActivateApp:
      if (message.wParam == 0 && runMode_ != RunMode::ModeTest) EndOnUserInput();
      return 0;
    case HostMessage::SetCursor:
      return runMode_ == RunMode::ModeSaver ? 1 : 0;  // the saver windows have no cursor
    case HostMessage::KeyDown:
    case HostMessage::ButtonDown:
      if (runMode_ != RunMode::ModeTest) EndOnUserInput();
      return 0;
    case HostMessage::SysCommand:
      // In a full-screen saver close, screen save and window switching are ignored.
      return 0;
    case HostMessage::Timer:
      settleWait_ = false;
      KillTimer(window, kSettleTimer);
      return 0;
    case HostMessage::MouseMove:
      if (runMode_ != RunMode::ModeTest && pointerMoves_.Report(message.x, message.y)) EndOnUserInput();
      return 0;
    case HostMessage::PowerBroadcast:
      if (message.wParam == kPowerQuerySuspend) EndOnUserInput();
      return 0;
    case HostMessage::User:
      SetTimer(window, kSettleTimer, kSettleMilliseconds);
      return 0;
    case HostMessage::App:
      // Every event the music has waiting, in order.
      for (std::int32_t code; (code = FetchMediaEvent()) != -1;) MediaEvent(code);
      return 0;
    case HostMessage::Other:
      return 0;
  }
  return 0;
}

// ---- The message queue ----

void CD3DScreensaver::PostMessage(SaverWindow* window, HostMessage message, std::uint64_t wParam) {
  posted_.push_back({window, {message, wParam}, false});
}

void CD3DScreensaver::PostQuitMessage(int exitCode) {
  exitCode_ = exitCode;
  posted_.push_back({nullptr, {}, true});
}

void CD3DScreensaver::SetTimer(SaverWindow* window, std::uint64_t id, int milliseconds) {
  KillTimer(window, id);
  const auto period = std::chrono::milliseconds(milliseconds);
  timers_.push_back({window, id, period, HostClock::Clock::now() + period});
}

void CD3DScreensaver::KillTimer(SaverWindow* window, std::uint64_t id) {
  std::erase_if(timers_, [&](const Timer& timer) { return timer.window == window && timer.id == id; });
}

bool CD3DScreensaver::PeekHostMessage(QueuedMessage& out, SaverWindow* onlyFor) {
  for (auto it = posted_.begin(); it != posted_.end(); ++it) {
    if (it->quit || onlyFor == nullptr || it->window == onlyFor) {
      out = *it;
      posted_.erase(it);
      return true;
    }
  }
  const auto now = HostClock::Clock::now();
  for (Timer& timer : timers_) {
    if ((onlyFor != nullptr && timer.window != onlyFor) || now < timer.due) continue;
    timer.due = now + timer.period;
    out = {timer.window, {HostMessage::Timer, timer.id}, false};
    return true;
  }
  if (!desktop_) return false;
  while (const std::optional<DesktopEvent> event = desktop_->PollEvent()) {
    out = {event->window, {}, false};
    switch (event->kind) {
      case DesktopEventKind::Close:
        // A window closed from outside: the saver's own windows take it as
        // the close command, the others are destroyed.
        out.message.message = runMode_ == RunMode::ModeSaver ? HostMessage::SysCommand : HostMessage::Destroy;
        out.message.wParam = kSysCommandClose;
        return true;
      case DesktopEventKind::Paint:
        out.message.message = HostMessage::Paint;
        return true;
      case DesktopEventKind::Deactivate:
        out.message = {HostMessage::ActivateApp, 0};
        out.window = mainWindow_.get();
        return true;
      case DesktopEventKind::KeyDown:
        out.message.message = HostMessage::KeyDown;
        return true;
      case DesktopEventKind::ButtonDown:
        out.message.message = HostMessage::ButtonDown;
        return true;
      case DesktopEventKind::MouseMove:
        out.message = {HostMessage::MouseMove, 0, event->x, event->y};
        return true;
      case DesktopEventKind::Suspend:
        out.message = {HostMessage::PowerBroadcast, kPowerQuerySuspend};
        out.window = mainWindow_.get();
        return true;
      case DesktopEventKind::Media:
        out.message = {HostMessage::App, 0};
        out.window = mainWindow_.get();
        return true;
      case DesktopEventKind::Quit:
        // The session ends the program: as if its window had closed.
        EndOnWindowClose();
        continue;
      case DesktopEventKind::Nothing:
        continue;
    }
  }
  return false;
}

void CD3DScreensaver::DispatchHostMessage(const QueuedMessage& message) {
  // A mistake in one message's handling must not take the desktop's saver down with it.
  try {
    WindowProcedure(message.window, message.message);
  } catch (const std::exception& error) {
    std::cerr << windowTitle_ << ": " << error.what() << '\n';
  }
  // After the procedure has seen it, a destroyed window goes.
  if (message.message.message == HostMessage::Destroy && message.window != nullptr && desktop_) {
    desktop_->Close(*message.window);
    for (MonitorRecord& monitor : monitors_) {
      if (monitor.window.get() == message.window) monitor.window.reset();
    }
  }
}

}  // namespace tl
