// The frame loop: one frame on every screen unit, shutdown of the units, the
// error box, and the statistics strings.

#include <cstdio>

#include "host/d3d_screensaver.h"
#include "host/error_box.h"
#include "host/linux/error_painter.h"

namespace tl {
namespace {

constexpr std::size_t kErrorTextCapacity = 400;
constexpr std::size_t kDeviceStatisticsCapacity = 90;
constexpr std::size_t kFrameStatisticsCapacity = 40;
constexpr std::size_t kAdapterDescriptionCapacity = 300;

gpu::PresentParameters DevicePresentParameters(const PresentationParameters& pp) {
  gpu::PresentParameters present;
  present.width = static_cast<int>(pp.backBufferWidth);
  present.height = static_cast<int>(pp.backBufferHeight);
  present.autoDepthStencil = pp.enableAutoDepthStencil;
  present.presentationInterval = pp.presentationInterval == 0 ? 1 : static_cast<int>(pp.presentationInterval);
  return present;
}

const char* DepthFormatName(DisplayFormat format) {
  switch (format) {
    case DisplayFormat::D32:
      return " (D32)";
    case DisplayFormat::D15S1:
      return " (D15S1)";
    case DisplayFormat::D24S8:
      return " (D24S8)";
    case DisplayFormat::D24X8:
      return " (D24X8)";
    case DisplayFormat::D24X4S4:
      return " (D24X4S4)";
    case DisplayFormat::D16:
      return " (D16)";
    default:
      return "";
  }
}

}  // namespace

void CD3DScreensaver::Render3DEnvironment() {
  // 1. The clock.
  time_ = static_cast<float>(clock_.Time());
  elapsedTime_ = static_cast<float>(clock_.Elapsed());
  // 2. The application's step and the frame rate.
  AdvanceFrame();
  MeasureFrameRate();
  // 3. Every unit draws, unless a device is lost.
  for (std::size_t i = 0; i < screenUnits_.size(); ++i) {
    SelectScreenUnit(i);
    ScreenUnit& unit = screenUnits_[i];
    if (unit.device) {
      const gpu::CooperativeLevel level = unit.device->TestCooperativeLevel();
      if (level == gpu::CooperativeLevel::Lost) return;  // the next idle turn tries again
      if (level == gpu::CooperativeLevel::NotReset) {
        if (windowed_ && graphics_) {
          adapters_[unit.adapterIndex].desktopMode = graphics_->AdapterDisplayMode(unit.adapterIndex);
        }
        if (unit.resourcesRestored) {
          ReleaseDeviceResources();
          unit.resourcesRestored = false;
        }
        const bool reset = unit.device->Reset(DevicePresentParameters(unit.presentation));
        if (reset && Succeeded(RestoreDeviceResources())) {
          unit.resourcesRestored = true;
        } else {
          // The unit's resources are gone: nothing more is drawn with them.
          SetError(ErrDeviceResetFailed);
          return;
        }
      }
    }
    RenderFrame();
  }
  // 4. Every unit shows its frame.
  for (std::size_t i = 0; i < screenUnits_.size(); ++i) {
    SelectScreenUnit(i);
    if (currentDevice_ != nullptr && currentDevice_->Present()) ++screenUnits_[i].framesPresented;
  }
}

void CD3DScreensaver::ReleaseAllScreenUnits() {
  for (std::size_t i = 0; i < screenUnits_.size(); ++i) {
    SelectScreenUnit(i);
    ScreenUnit& unit = screenUnits_[i];
    if (unit.resourcesRestored) {
      ReleaseDeviceResources();
      unit.resourcesRestored = false;
    }
    unit.device.reset();
    currentDevice_ = nullptr;
  }
  screenUnits_.clear();
  graphics_.reset();
}

MonitorRecord* CD3DScreensaver::MonitorOf(const SaverWindow& window) {
  for (MonitorRecord& monitor : monitors_) {
    if (monitor.window.get() == &window) return &monitor;
  }
  return nullptr;
}

void CD3DScreensaver::UpdateErrorBox() {
  // 1. No device lives on in error state.
  if (!screenUnits_.empty()) ReleaseAllScreenUnits();
  // 2. The time since the previous turn.
  const auto now = HostClock::Clock::now();
  float dt = 0;
  if (errorBoxTimerStarted_) {
    dt = static_cast<float>(std::chrono::duration_cast<std::chrono::milliseconds>(now - lastErrorBoxTurn_).count()) /
         1000.0f;
  }
  errorBoxTimerStarted_ = true;
  lastErrorBoxTurn_ = now;
  // 3. The message.
  if (errorText_.empty()) ErrorText(errorCode_, errorText_, kErrorTextCapacity);
  // 4. Every window's box.
  for (MonitorRecord& monitor : monitors_) {
    if (!monitor.window) continue;
    ScreenRect bounds = renderingRectAll_;
    if (runMode_ == RunMode::ModeSaver) {
      const ScreenRect window = desktop_->WindowRect(*monitor.window);
      bounds = {monitor.screenRect.left - window.left, monitor.screenRect.top - window.top,
                monitor.screenRect.right - window.left, monitor.screenRect.bottom - window.top};
    }
    if (monitor.errorBox.width == 0) {
      PlaceErrorBox(monitor.errorBox, bounds, runMode_ == RunMode::ModePreview);
      if (runMode_ == RunMode::ModePreview) PaintNow(*monitor.window);
    } else if (runMode_ != RunMode::ModePreview) {
      if (MoveErrorBox(monitor.errorBox, bounds, dt)) PaintNow(*monitor.window);
    }
  }
}

void CD3DScreensaver::PaintNow(SaverWindow& window) {
  if (!desktop_) return;
  desktop_->Paint(window, [&](void* cairo, int width, int height) {
    if (!errorShown_ && runMode_ == RunMode::ModePreview) {
      PaintErrorBox(cairo, {}, {}, {0, 0, width, height});
    } else {
      PaintWindow(window, cairo);
    }
  });
}

void CD3DScreensaver::PaintWindow(SaverWindow& window, void* cairo) {
  // 1. The window's monitor.
  const MonitorRecord* monitor = MonitorOf(window);
  if (monitor == nullptr) return;
  // 2. to 4. The box, its text and the black around it, over the monitor's area.
  ScreenRect area = renderingRectAll_;
  if (runMode_ == RunMode::ModeSaver) {
    const ScreenRect windowRect = desktop_->WindowRect(window);
    area = {monitor->screenRect.left - windowRect.left, monitor->screenRect.top - windowRect.top,
            monitor->screenRect.right - windowRect.left, monitor->screenRect.bottom - windowRect.top};
  }
  PaintErrorBox(cairo, ErrorBoxRect(monitor->errorBox), errorText_, area);
}

bool CD3DScreensaver::ErrorText(HResult code, std::string& text, std::size_t capacity) {
  const ErrorMessage message = ErrorTextFor(
      code, [this](std::uint32_t id) { return LoadString(id); }, capacity);
  text = message.text;
  return message.listed;
}

void CD3DScreensaver::DescribeDevices() {
  for (ScreenUnit& unit : screenUnits_) {
    std::string text;
    switch (unit.deviceType) {
      case DeviceType::Reference:
        text = "REF";
        break;
      case DeviceType::Hardware:
        text = "HAL";
        break;
      case DeviceType::Software:
        text = "SW";
        break;
    }
    const bool simulated = unit.deviceType != DeviceType::Hardware;
    if ((unit.behaviour & kPureDevice) != 0 && (unit.behaviour & kHardwareVertexProcessing) != 0) {
      text += simulated ? " (simulated pure hw vp)" : " (pure hw vp)";
    } else if ((unit.behaviour & kHardwareVertexProcessing) != 0) {
      text += simulated ? " (simulated hw vp)" : " (hw vp)";
    } else if ((unit.behaviour & kMixedVertexProcessing) != 0) {
      text += simulated ? " (simulated mixed vp)" : " (mixed vp)";
    } else if ((unit.behaviour & kSoftwareVertexProcessing) != 0) {
      text += " (sw vp)";
    }
    if (unit.deviceType == DeviceType::Hardware && unit.adapterIndex < adapters_.size()) {
      text +=
          ": " + FirstCharacters(adapters_[unit.adapterIndex].identifier.description, kAdapterDescriptionCapacity - 1);
    }
    unit.deviceStatistics = FirstCharacters(text, kDeviceStatisticsCapacity - 1);
  }
}

void CD3DScreensaver::MeasureFrameRate() {
  ++framesSinceMeasure_;
  const double now = clock_.Time();
  if (now - lastMeasureTime_ <= 1.0) return;
  frameRate_ = static_cast<float>(framesSinceMeasure_ / (now - lastMeasureTime_));
  framesSinceMeasure_ = 0;
  lastMeasureTime_ = now;
  for (ScreenUnit& unit : screenUnits_) {
    if (unit.adapterIndex >= adapters_.size()) continue;
    const AdapterRecord& adapter = adapters_[unit.adapterIndex];
    const DisplayMode& mode = adapter.desktopMode;
    char buffer[kFrameStatisticsCapacity];
    std::snprintf(buffer, sizeof buffer, "%.02f fps (%ux%ux%d)", static_cast<double>(frameRate_), mode.width,
                  mode.height, mode.format == DisplayFormat::X8R8G8B8 ? 32 : 16);
    std::string text = buffer;
    if (useDepthBuffer_ && adapter.currentDevice < adapter.deviceCount) {
      const DeviceRecord& device = adapter.devices[adapter.currentDevice];
      if (device.currentMode < device.modeCount)
        text += DepthFormatName(device.modes[device.currentMode].depthStencilFormat);
    }
    unit.frameStatistics = FirstCharacters(text, kFrameStatisticsCapacity - 1);
  }
}

}  // namespace tl
