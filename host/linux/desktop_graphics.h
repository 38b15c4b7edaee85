#pragma once
// DesktopGraphicsSystem: the graphics system of the desktop. One adapter per
// monitor, driven by the OpenGL driver that serves the display: a hardware
// device type when the display offers direct rendering, and always a software
// one (Mesa's rasterizer). Capabilities come from a real device, made once.
//
// The display modes are the monitor's. A full-screen unit in a mode other than
// the desktop's draws a back buffer of that size, shown scaled over the
// monitor: the display itself keeps its mode.

#include <optional>
#include <string>
#include <vector>

#include "host/graphics_system.h"
#include "host/linux/desktop.h"
#include "platform/gpu/device_types.h"

namespace tl {

// The adapter identifier kept with the screen settings: the same renderer and
// monitor name give the same identifier in every run.
Guid StableAdapterGuid(std::string_view rendererName, std::string_view monitorName);

class DesktopGraphicsSystem final : public GraphicsSystem {
 public:
  DesktopGraphicsSystem(std::vector<DesktopMonitor> monitors, bool directRendering);

  // Whether devices can be made on this platform at all.
  bool Available() const { return PlatformCaps().has_value(); }

  std::uint32_t AdapterCount() const override { return static_cast<std::uint32_t>(monitors_.size()); }
  AdapterIdentifier GetAdapterIdentifier(std::uint32_t adapter) const override;
  std::uint64_t AdapterMonitor(std::uint32_t adapter) const override;
  DisplayMode AdapterDisplayMode(std::uint32_t adapter) const override;
  std::vector<DisplayMode> AdapterModes(std::uint32_t adapter, DisplayFormat format) const override;
  std::optional<DeviceCaps> GetDeviceCaps(std::uint32_t adapter, DeviceType type) const override;
  bool CheckDeviceType(std::uint32_t adapter, DeviceType type, DisplayFormat adapterFormat,
                       DisplayFormat backBufferFormat, bool windowed) const override;
  bool CheckDepthFormat(std::uint32_t adapter, DeviceType type, DisplayFormat adapterFormat,
                        DisplayFormat renderTargetFormat, DisplayFormat depthFormat) const override;
  bool CheckTextureFormat(std::uint32_t adapter, DeviceType type, DisplayFormat adapterFormat,
                          gpu::Format textureFormat) const override;
  HResult CreateDevice(std::uint32_t adapter, DeviceType type, const SaverWindow& focusWindow, std::uint32_t behaviour,
                       PresentationParameters& parameters, std::unique_ptr<gpu::Device>& device) override;

 private:
  // What a device of this platform supports; nullopt when none can be made.
  const std::optional<gpu::Caps>& PlatformCaps() const;
  bool HasType(std::uint32_t adapter, DeviceType type) const;

  std::vector<DesktopMonitor> monitors_;
  bool directRendering_;
  mutable bool probed_ = false;
  mutable std::optional<gpu::Caps> caps_;
  mutable std::string renderer_;  // the OpenGL renderer's name, the adapters' description
};

}  // namespace tl
