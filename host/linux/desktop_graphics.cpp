#include "host/linux/desktop_graphics.h"

#include <iostream>

#include "platform/gpu/headless.h"
#include "platform/gpu/renderer_name.h"
#include "platform/gpu/window.h"

namespace tl {
namespace {

std::uint64_t Fnv1a(std::string_view text, std::uint64_t hash) {
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3ull;
  }
  return hash;
}

std::size_t FormatIndex(gpu::Format format) { return static_cast<std::size_t>(format); }

}  // namespace

Guid StableAdapterGuid(std::string_view rendererName, std::string_view monitorName) {
  std::string key(rendererName);
  key += '\n';
  key += monitorName;
  const std::uint64_t high = Fnv1a(key, 0xCBF29CE484222325ull);
  const std::uint64_t low = Fnv1a(key, high ^ 0x9E3779B97F4A7C15ull);
  Guid guid;
  guid.data1 = static_cast<std::uint32_t>(high >> 32);
  guid.data2 = static_cast<std::uint16_t>(high >> 16);
  // Marked as a name-based identifier (version 5, variant 1).
  guid.data3 = static_cast<std::uint16_t>((high & 0x0FFF) | 0x5000);
  for (std::size_t i = 0; i < guid.data4.size(); ++i) {
    guid.data4[i] = static_cast<std::uint8_t>(low >> (8 * (7 - i)));
  }
  guid.data4[0] = static_cast<std::uint8_t>((guid.data4[0] & 0x3F) | 0x80);
  return guid;
}

DesktopGraphicsSystem::DesktopGraphicsSystem(std::vector<DesktopMonitor> monitors, bool directRendering)
    : monitors_(std::move(monitors)), directRendering_(directRendering) {}

const std::optional<gpu::Caps>& DesktopGraphicsSystem::PlatformCaps() const {
  if (!probed_) {
    probed_ = true;
    auto device = gpu::CreateHeadlessDevice(16, 16);
    if (device) {
      caps_ = (*device)->GetCaps();
      renderer_ = gpu::RendererName(**device);
    } else {
      std::cerr << "tessaloom: no OpenGL device can be made: " << device.error() << '\n';
    }
  }
  return caps_;
}

bool DesktopGraphicsSystem::HasType(std::uint32_t adapter, DeviceType type) const {
  if (adapter >= monitors_.size() || !PlatformCaps()) return false;
  return type == DeviceType::Software || (type == DeviceType::Hardware && directRendering_);
}

AdapterIdentifier DesktopGraphicsSystem::GetAdapterIdentifier(std::uint32_t adapter) const {
  if (adapter >= monitors_.size()) return {};
  const DesktopMonitor& monitor = monitors_[adapter];
  // Named after the OpenGL renderer, which says what draws; the identifier
  // keeps the display's name, which the software renderer's turn does not change.
  PlatformCaps();  // finds the renderer's name
  return {StableAdapterGuid(monitor.rendererName, monitor.record.monitorDescription),
          renderer_.empty() ? monitor.rendererName : renderer_};
}

std::uint64_t DesktopGraphicsSystem::AdapterMonitor(std::uint32_t adapter) const {
  return adapter < monitors_.size() ? monitors_[adapter].record.monitorHandle : 0;
}

DisplayMode DesktopGraphicsSystem::AdapterDisplayMode(std::uint32_t adapter) const {
  return adapter < monitors_.size() ? monitors_[adapter].desktopMode : DisplayMode{};
}

std::vector<DisplayMode> DesktopGraphicsSystem::AdapterModes(std::uint32_t adapter, DisplayFormat format) const {
  if (adapter >= monitors_.size() || format != DisplayFormat::X8R8G8B8) return {};
  return monitors_[adapter].modes;
}

std::optional<DeviceCaps> DesktopGraphicsSystem::GetDeviceCaps(std::uint32_t adapter, DeviceType type) const {
  if (!HasType(adapter, type)) return std::nullopt;
  const gpu::Caps& caps = *PlatformCaps();
  DeviceCaps result;
  result.deviceType = type;
  result.adapterOrdinal = adapter;
  result.hardwareTransformAndLighting = caps.hardwareTransformAndLighting;
  result.pureDevice = caps.hardwareTransformAndLighting;
  result.bumpEnvMap = caps.bumpEnvMap;
  return result;
}

bool DesktopGraphicsSystem::CheckDeviceType(std::uint32_t adapter, DeviceType type, DisplayFormat adapterFormat,
                                            DisplayFormat backBufferFormat, bool) const {
  // The display is 24-bit colour; back buffers are 32-bit.
  return HasType(adapter, type) && adapterFormat == DisplayFormat::X8R8G8B8 && Is32BitFormat(backBufferFormat);
}

bool DesktopGraphicsSystem::CheckDepthFormat(std::uint32_t adapter, DeviceType type, DisplayFormat adapterFormat,
                                             DisplayFormat renderTargetFormat, DisplayFormat depthFormat) const {
  // The device's automatic depth surface is 16-bit.
  return CheckDeviceType(adapter, type, adapterFormat, renderTargetFormat, true) && depthFormat == DisplayFormat::D16;
}

bool DesktopGraphicsSystem::CheckTextureFormat(std::uint32_t adapter, DeviceType type, DisplayFormat adapterFormat,
                                               gpu::Format textureFormat) const {
  if (!HasType(adapter, type) || adapterFormat != DisplayFormat::X8R8G8B8) return false;
  const std::size_t index = FormatIndex(textureFormat);
  return index < std::size(PlatformCaps()->textureFormats) && PlatformCaps()->textureFormats[index];
}

HResult DesktopGraphicsSystem::CreateDevice(std::uint32_t adapter, DeviceType type, const SaverWindow&, std::uint32_t,
                                            PresentationParameters& parameters, std::unique_ptr<gpu::Device>& device) {
  if (!HasType(adapter, type) || !parameters.deviceWindow || !parameters.deviceWindow->deviceWindow) {
    return kGenericFailure;
  }
  gpu::PresentParameters present;
  present.width = static_cast<int>(parameters.backBufferWidth);
  present.height = static_cast<int>(parameters.backBufferHeight);
  present.autoDepthStencil = parameters.enableAutoDepthStencil;
  present.presentationInterval =
      parameters.presentationInterval == 0 ? 1 : static_cast<int>(parameters.presentationInterval);
  auto made = gpu::CreateWindowDevice(parameters.deviceWindow->deviceWindow, present);
  if (!made) {
    std::cerr << "tessaloom: the device could not be made: " << made.error() << '\n';
    return kGenericFailure;
  }
  device = std::move(*made);
  if (const std::shared_ptr<gpu::Surface> back = device->GetBackBuffer()) {
    parameters.backBufferWidth = static_cast<std::uint32_t>(back->Desc().width);
    parameters.backBufferHeight = static_cast<std::uint32_t>(back->Desc().height);
  }
  return kSuccess;
}

}  // namespace tl
