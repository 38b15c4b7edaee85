// Monitors and the saver windows over them.

#include <cstdlib>
#include <iostream>

#include "host/d3d_screensaver.h"
#include "host/device_list.h"
#include "host/linux/desktop_graphics.h"
#include "platform/image/image_decode.h"

namespace tl {

void CD3DScreensaver::ListMonitors() {
  if (!desktop_) desktop_ = std::make_unique<Desktop>();
  desktopMonitors_ = desktop_->ListMonitors();
  monitors_.clear();
  for (const DesktopMonitor& monitor : desktopMonitors_) monitors_.push_back(monitor.record);
}

void CD3DScreensaver::ChooseRenderingDriver() {
  // One OpenGL driver serves every window of a process, and it is chosen when
  // the first window opens, before the device list exists. When the user
  // turned hardware rendering off for a screen, the software rasterizer draws
  // on all of them. The screen settings are read into stand-in records of
  // the adapters that the device list will find (one per monitor, the same
  // identifiers).
  if (!desktop_->HasDirectRendering()) return;
  for (std::size_t i = 0; i < desktopMonitors_.size(); ++i) {
    AdapterRecord adapter;
    adapter.identifier.deviceIdentifier =
        StableAdapterGuid(desktopMonitors_[i].rendererName, desktopMonitors_[i].record.monitorDescription);
    adapters_.push_back(adapter);
    monitors_[i].adapterIndex = static_cast<std::int32_t>(i);
  }
  LoadSettings();
  bool hardwareDisabled = false;
  for (const AdapterRecord& adapter : adapters_) hardwareDisabled = hardwareDisabled || adapter.disableHardware;
  // Under xscreensaver the process draws on one monitor only: its setting alone counts.
  if (runMode_ == RunMode::ModePreview && underXscreensaver_) {
    const std::int32_t own = MonitorOfRect(monitors_, desktop_->ForeignWindowRect(parentWindow_));
    if (own >= 0) hardwareDisabled = adapters_[static_cast<std::size_t>(own)].disableHardware;
  }
  adapters_.clear();
  for (MonitorRecord& monitor : monitors_) monitor.adapterIndex = -1;
  if (hardwareDisabled) setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
}

namespace {

constexpr std::uint32_t kIconId = 101;

}  // namespace

void CD3DScreensaver::SetWindowIcons() {
  if (instance_ == nullptr) return;
  const auto bytes = instance_->Find(res::ResourceType::Number(res::kRtGroupIcon), kIconId);
  if (!bytes) return;
  auto icon = DecodeImage(*bytes);
  if (!icon || icon->format != PixelFormat::A8R8G8B8 || icon->frames.empty()) return;
  for (const MonitorRecord& monitor : monitors_) {
    if (monitor.window) {
      desktop_->SetIcon(*monitor.window, static_cast<int>(icon->width), static_cast<int>(icon->height),
                        icon->frames[0].pixels.data());
    }
  }
}

HResult CD3DScreensaver::OpenSaverWindows() {
  const HResult opened = OpenWindowsOfMode();
  if (Succeeded(opened)) SetWindowIcons();
  return opened;
}

HResult CD3DScreensaver::OpenWindowsOfMode() {
  switch (runMode_) {
    case RunMode::ModePreview:
      if (!desktop_->WindowExists(parentWindow_)) {
        if (desktop_->HasDisplay()) {
          std::cerr << "tessaloom: there is no window " << parentWindow_ << " (0x" << std::hex << parentWindow_
                    << std::dec << ") to draw the preview in\n";
        } else {
          std::cerr << "tessaloom: no X display to draw the preview on (is DISPLAY set?)\n";
        }
        return ErrNoPreviewWindow;
      }
      mainWindow_ = desktop_->OpenChildWindow(windowTitle_, parentWindow_);
      break;
    case RunMode::ModeSaver:
      for (MonitorRecord& monitor : monitors_) {
        if (monitor.monitorHandle == 0) continue;
        monitor.window = desktop_->OpenSaverWindow(windowTitle_, monitor.screenRect);
        if (!monitor.window) return kGenericFailure;
        if (!mainWindow_) mainWindow_ = monitor.window;
      }
      if (!mainWindow_) return kGenericFailure;
      desktop_->TakeKeyboard(*mainWindow_);
      return kSuccess;
    case RunMode::ModeTest:
      mainWindow_ = desktop_->OpenTestWindow(windowTitle_, {50, 50, 650, 450});
      break;
    default:
      return kSuccess;
  }
  if (!mainWindow_) return kGenericFailure;
  // Preview and test: one window, monitor 0's, which is all there is to draw
  // on. Under xscreensaver, whose window covers one monitor, it is that
  // monitor's.
  std::size_t monitor = 0;
  if (runMode_ == RunMode::ModePreview && underXscreensaver_) {
    embeddedMonitor_ = MonitorOfRect(monitors_, desktop_->ForeignWindowRect(parentWindow_));
    if (embeddedMonitor_ >= 0) monitor = static_cast<std::size_t>(embeddedMonitor_);
  }
  if (monitor < monitors_.size()) monitors_[monitor].window = mainWindow_;
  renderingRectAll_ = renderingRect_ = desktop_->ClientRect(*mainWindow_);
  return kSuccess;
}

HResult CD3DScreensaver::ListDevices() {
  return tl::ListDevices(
      *graphics_, ListOptions(),
      [this](const DeviceCaps& caps, std::uint32_t behaviour, DisplayFormat format) {
        return AcceptDevice(caps, behaviour, format);
      },
      adapters_, monitors_);
}

DeviceListOptions CD3DScreensaver::ListOptions() const {
  return {allowReferenceRasterizer_, useDepthBuffer_, multithreadedDevice_, minDepthBits_, minStencilBits_};
}

std::int32_t CD3DScreensaver::BestAdapter() const { return tl::BestAdapter(monitors_, adapters_); }

}  // namespace tl
