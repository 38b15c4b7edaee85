// Screen units: one device per usable screen (full screen) or one for the
// preview or test window.

#include <algorithm>

#include "host/app_settings.h"
#include "host/d3d_screensaver.h"
#include "host/device_list.h"
#include "host/screen_settings.h"

namespace tl {
namespace {

ScreenRect Union(const ScreenRect& a, const ScreenRect& b) {
  if (a.Width() <= 0 || a.Height() <= 0) return b;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace

HResult CD3DScreensaver::CreateScreenUnits() {
  if (runMode_ == RunMode::ModeSaver) {
    windowed_ = false;
    if (oneScreenOnly_) {
      for (AdapterRecord& adapter : adapters_) adapter.leaveBlack = true;
      // Never an index of −1: with no usable adapter every screen stays black.
      if (const std::int32_t best = BestAdapter(); best >= 0) {
        adapters_[static_cast<std::size_t>(best)].leaveBlack = false;
      } else {
        SetError(ErrNoCompatibleDevice);
      }
    }
    for (MonitorRecord& monitor : monitors_) {
      if (monitor.adapterIndex < 0 || static_cast<std::size_t>(monitor.adapterIndex) >= adapters_.size()) continue;
      AdapterRecord& adapter = adapters_[static_cast<std::size_t>(monitor.adapterIndex)];
      if (adapter.disableHardware && !adapter.hasUsableSoftware && !allowReferenceRasterizer_)
        adapter.leaveBlack = true;
      if (adapter.leaveBlack || adapter.deviceCount == 0) continue;
      adapter.deviceWindow = monitor.window;
      ScreenUnit unit;
      unit.adapterIndex = static_cast<std::uint32_t>(monitor.adapterIndex);
      if (Succeeded(CreateFullScreenUnit(unit))) {
        screenUnits_.push_back(std::move(unit));
      } else {
        SetError(ErrDeviceCreateFailed);
      }
    }
  } else {
    windowed_ = true;
    if (mainWindow_) renderingRectAll_ = renderingRect_ = desktop_->ClientRect(*mainWindow_);
    std::int32_t best = BestAdapter();
    bool leaveBlack = false;
    if (embeddedMonitor_ >= 0) {
      // Under xscreensaver: the settings of the monitor the window lies on.
      const auto index = static_cast<std::size_t>(embeddedMonitor_);
      playsSound_ = MusicMonitor(monitors_, adapters_, oneScreenOnly_) == embeddedMonitor_;
      embeddedScreen_ = ScreenOfMonitor(monitors_, adapters_, index, oneScreenOnly_);
      const std::int32_t own = monitors_[index].adapterIndex;
      if (own >= 0 && static_cast<std::size_t>(own) < adapters_.size()) {
        const AdapterRecord& adapter = adapters_[static_cast<std::size_t>(own)];
        if (adapter.hasUsableHardware || adapter.hasUsableSoftware) best = own;
        // "Display nothing on this monitor", or another screen that plays
        // alone: the window stays black.
        leaveBlack =
            adapter.leaveBlack || (oneScreenOnly_ && !MonitorPlays(monitors_, adapters_, index, oneScreenOnly_));
      }
    }
    if (leaveBlack) {
      // Nothing to draw.
    } else if (best < 0) {
      SetError(ErrDeviceCreateFailed);
    } else {
      adapters_[static_cast<std::size_t>(best)].deviceWindow = mainWindow_;
      ScreenUnit unit;
      unit.adapterIndex = static_cast<std::uint32_t>(best);
      if (Succeeded(CreateWindowedUnit(unit))) {
        screenUnits_.push_back(std::move(unit));
      } else {
        SetError(runMode_ == RunMode::ModePreview ? ErrNoPreview : ErrDeviceCreateFailed);
      }
    }
  }

  // The monitors' rectangles as they are now.
  const std::vector<DesktopMonitor> now = desktop_->ListMonitors();
  for (MonitorRecord& monitor : monitors_) {
    for (const DesktopMonitor& current : now) {
      if (current.record.monitorHandle == monitor.monitorHandle) monitor.screenRect = current.record.screenRect;
    }
  }
  if (runMode_ == RunMode::ModeSaver) {
    for (const MonitorRecord& monitor : monitors_) {
      if (monitor.window) desktop_->RaiseOverMonitor(*monitor.window, monitor.screenRect);
    }
    renderingRectAll_ = {};
    for (const ScreenUnit& unit : screenUnits_) {
      renderingRectAll_ = Union(renderingRectAll_, monitors_[unit.monitorIndex].screenRect);
    }
  }

  if (!errorShown_) {
    CreateAllDeviceResources();
    DescribeDevices();
  }
  // Mouse moves while the devices came up do not end the saver, nor do those
  // still waiting to be seen (the pointer entering the new windows).
  desktop_->DiscardPointerMotion();
  pointerMoves_.Forget();
  if (endWatch_) endWatch_->ForgetPointerMoves();
  return kSuccess;
}

void CD3DScreensaver::CreateAllDeviceResources() {
  for (std::size_t i = 0; i < screenUnits_.size(); ++i) {
    SelectScreenUnit(i);
    // A unit that fails puts the host into error state; the units after it
    // are still created and restored, as the release at the end expects of
    // every unit its flag marks.
    if (Failed(CreateDeviceResources()) || Failed(RestoreDeviceResources())) {
      SetError(ErrDeviceResourcesFailed);
      continue;
    }
    screenUnits_[i].resourcesRestored = true;
  }
}

HResult CD3DScreensaver::CreateFullScreenUnit(ScreenUnit& unit) {
  // 1. The adapter and its devices.
  if (unit.adapterIndex >= adapters_.size()) return kGenericFailure;
  AdapterRecord& adapter = adapters_[unit.adapterIndex];
  if (adapter.deviceCount == 0 || adapter.monitorIndex < 0 || !adapter.deviceWindow || !mainWindow_) {
    return kGenericFailure;
  }
  // 2. The device.
  const std::optional<std::uint32_t> chosen = ChooseFullScreenDevice(adapter, allowReferenceRasterizer_);
  if (!chosen) return ErrNoAcceleratedDevice;
  adapter.currentDevice = *chosen;
  DeviceRecord& device = adapter.devices[*chosen];
  // 3. The mode.
  device.currentMode = ChooseFullScreenMode(adapter, device);

  bool lowered = false;
  HResult result = kGenericFailure;
  for (;;) {
    // 4. The presentation parameters of the mode.
    const ModeRecord& mode = device.modes[device.currentMode];
    PresentationParameters& pp = unit.presentation;
    pp = {};
    pp.backBufferWidth = mode.width;
    pp.backBufferHeight = mode.height;
    pp.backBufferFormat = mode.format;
    pp.backBufferCount = 1;
    pp.swapEffect = fullScreenSwapEffect_;
    pp.deviceWindow = adapter.deviceWindow;
    pp.windowed = false;
    pp.enableAutoDepthStencil = useDepthBuffer_;
    pp.autoDepthStencilFormat = useDepthBuffer_ ? mode.depthStencilFormat : DisplayFormat::Unknown;
    pp.presentationInterval = 1;
    unit.deviceType = device.deviceType;
    unit.behaviour = mode.behaviour;
    unit.monitorIndex = static_cast<std::uint32_t>(adapter.monitorIndex);
    // 5. The device, and the application's say on the mode.
    result =
        graphics_->CreateDevice(unit.adapterIndex, device.deviceType, *mainWindow_, mode.behaviour, pp, unit.device);
    if (Succeeded(result)) {
      result = AcceptMode(*unit.device);
      if (Failed(result)) unit.device.reset();
    }
    if (Succeeded(result)) break;
    // 6. A lower mode, while there is one.
    if (!NextLowerMode(device)) return result;
    lowered = true;
  }

  // 7. The lower mode that worked is the preference from now on.
  if (lowered && !settingsKey_.empty() && settingsStore_ != nullptr) {
    const ModeRecord& mode = device.modes[device.currentMode];
    adapter.preferredWidth = mode.width;
    adapter.preferredHeight = mode.height;
    adapter.preferredFormat = static_cast<std::uint32_t>(mode.format);
    SettingsKey key = CreateSettingsKey(*settingsStore_);
    SaveScreenMode(key, static_cast<std::size_t>(adapter.monitorIndex), adapter);
    settingsStore_->Save();
  }
  return result;
}

HResult CD3DScreensaver::CheckWindowedFormat(std::uint32_t adapterIndex, const DeviceRecord& device,
                                             DisplayFormat format, std::uint32_t& behaviour,
                                             DisplayFormat& depthFormat) {
  const AdapterRecord& adapter = adapters_[adapterIndex];
  if (!graphics_->CheckDeviceType(adapterIndex, device.deviceType, adapter.desktopMode.format, format, true)) {
    return kGenericFailure;
  }
  const std::optional<std::uint32_t> chosen = ChooseBehaviour(
      device.caps, format,
      [this](const DeviceCaps& caps, std::uint32_t b, DisplayFormat f) { return AcceptDevice(caps, b, f); });
  if (!chosen) return kGenericFailure;
  behaviour = *chosen | (multithreadedDevice_ ? kMultithreadedDevice : 0u);
  depthFormat = DisplayFormat::Unknown;
  if (useDepthBuffer_) {
    const std::optional<DisplayFormat> depth =
        ChooseDepthFormat(*graphics_, ListOptions(), adapterIndex, device.deviceType, format);
    if (!depth) return kGenericFailure;
    depthFormat = *depth;
  }
  return kSuccess;
}

HResult CD3DScreensaver::CreateWindowedUnit(ScreenUnit& unit) {
  if (unit.adapterIndex >= adapters_.size() || !mainWindow_) return kGenericFailure;
  AdapterRecord& adapter = adapters_[unit.adapterIndex];
  // 1. The device.
  std::optional<std::uint32_t> chosen;
  bool softwareTaken = false;
  for (std::uint32_t d = 0; d < adapter.deviceCount; ++d) {
    const DeviceRecord& device = adapter.devices[d];
    if (device.deviceType == DeviceType::Hardware && device.canDoWindowed && !adapter.disableHardware) {
      chosen = d;
      break;
    }
    if (device.deviceType == DeviceType::Software && device.canDoWindowed) {
      chosen = d;
      softwareTaken = true;
    }
    if (device.deviceType == DeviceType::Reference && allowReferenceRasterizer_ && !softwareTaken) chosen = d;
  }
  if (!chosen) return ErrNoAcceleratedDevice;
  adapter.currentDevice = *chosen;
  const DeviceRecord& device = adapter.devices[*chosen];

  // 2. The back-buffer format.
  std::uint32_t behaviour = 0;
  DisplayFormat depthFormat = DisplayFormat::Unknown;
  std::optional<DisplayFormat> format;
  for (const DisplayFormat candidate : {adapter.desktopMode.format, DisplayFormat::A8R8G8B8, DisplayFormat::X8R8G8B8,
                                        DisplayFormat::A1R5G5B5, DisplayFormat::R5G6B5}) {
    if (Succeeded(CheckWindowedFormat(unit.adapterIndex, device, candidate, behaviour, depthFormat))) {
      format = candidate;
      break;
    }
  }
  if (!format) return kGenericFailure;

  // 3. The presentation parameters.
  PresentationParameters& pp = unit.presentation;
  pp = {};
  pp.backBufferFormat = *format;
  pp.backBufferCount = 1;
  pp.swapEffect = windowedSwapEffect_;
  pp.deviceWindow = adapter.deviceWindow;
  pp.windowed = true;
  pp.enableAutoDepthStencil = useDepthBuffer_;
  pp.autoDepthStencilFormat = depthFormat;
  unit.deviceType = device.deviceType;
  unit.behaviour = behaviour;
  unit.monitorIndex = adapter.monitorIndex >= 0 ? static_cast<std::uint32_t>(adapter.monitorIndex) : 0;

  // 4. The device.
  return graphics_->CreateDevice(unit.adapterIndex, device.deviceType, *mainWindow_, behaviour, pp, unit.device);
}

void CD3DScreensaver::SelectScreenUnit(std::size_t index) {
  ScreenUnit& unit = screenUnits_[index];
  currentDevice_ = unit.device.get();
  if (!windowed_ && unit.monitorIndex < monitors_.size()) renderingRect_ = monitors_[unit.monitorIndex].screenRect;
  if (currentDevice_ != nullptr) {
    if (const std::shared_ptr<gpu::Surface> back = currentDevice_->GetBackBuffer()) backBufferDesc_ = back->Desc();
  }
  deviceStatistics_ = unit.deviceStatistics;
  frameStatistics_ = unit.frameStatistics;
  SelectScreenUnitHook(index);
}

}  // namespace tl
