#pragma once
// The host's monitor, adapter, device, mode and screen-unit records. Monitors
// and adapters are filled from the real monitors and rendering adapters; the
// screen settings values are read into and written from the adapter records.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "archive/guid.h"
#include "host/display_types.h"

namespace tl::gpu {
class DeviceWindow;
}

namespace tl {

inline constexpr std::size_t kMaxMonitors = 9;
inline constexpr std::size_t kMaxAdapters = 9;
inline constexpr std::size_t kMaxDevicesPerAdapter = 3;
inline constexpr std::size_t kMaxModesPerDevice = 150;
inline constexpr std::size_t kMaxCandidateModes = 100;
inline constexpr std::uint32_t kNoSelection = 0xFFFF;  // current device or mode while none is chosen

struct AdapterIdentifier {
  Guid deviceIdentifier;  // kept under "Adapter ID" so values follow their adapter
  std::string description{};

  friend bool operator==(const AdapterIdentifier&, const AdapterIdentifier&) = default;
};

struct ScreenRect {
  int left = 0, top = 0, right = 0, bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// The error box of one monitor (moving over its window while the host shows an
// error), in the window's coordinates; a width of 0: not placed yet.
struct ErrorBox {
  float x = 0, y = 0, width = 0, height = 0;
  float xSpeed = 0, ySpeed = 0;  // pixels per second
};

// A window of the host: the device window with the platform's number for it.
struct SaverWindow {
  std::shared_ptr<gpu::DeviceWindow> deviceWindow{};
  std::uint64_t nativeId = 0;  // the X11 window, 0 when not known
};

struct MonitorRecord {
  std::string adapterDescription{};       // the display adapter's description
  std::string monitorDescription{};       // the monitor's name
  std::uint64_t monitorHandle = 0;        // 0 when the monitor is not part of the desktop
  ScreenRect screenRect{};                // desktop coordinates
  std::int32_t adapterIndex = -1;         // index into the adapter records, -1 when no adapter drives it
  std::shared_ptr<SaverWindow> window{};  // the saver window on this monitor, or null
  ErrorBox errorBox{};
};

struct ModeRecord {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  DisplayFormat format = DisplayFormat::Unknown;
  std::uint32_t behaviour = 0;                                // the behaviour flags that passed AcceptDevice
  DisplayFormat depthStencilFormat = DisplayFormat::Unknown;  // Unknown when no depth buffer is used

  friend bool operator==(const ModeRecord&, const ModeRecord&) = default;
};

struct DeviceRecord {
  DeviceType deviceType = DeviceType::Hardware;
  DeviceCaps caps{};
  std::string typeName{};      // "HAL", "REF" or "SW"
  bool canDoWindowed = false;  // the desktop format passed every check
  std::uint32_t modeCount = 0;
  std::array<ModeRecord, kMaxModesPerDevice> modes{};
  std::uint32_t currentMode = kNoSelection;
  bool windowed = false;
  std::uint32_t multisampleType = 0;

  friend bool operator==(const DeviceRecord&, const DeviceRecord&) = default;
};

struct AdapterRecord {
  std::int32_t monitorIndex = -1;  // the monitor this adapter drives, -1 when none
  AdapterIdentifier identifier{};
  DisplayMode desktopMode{};
  std::uint32_t deviceCount = 0;
  std::array<DeviceRecord, kMaxDevicesPerAdapter> devices{};
  bool hasHardware = false;
  bool hasUsableHardware = false;
  bool hasSoftware = false;
  bool hasUsableSoftware = false;
  // The user's full-screen mode; 0, 0, 0 means automatic.
  std::uint32_t preferredWidth = 0;
  std::uint32_t preferredHeight = 0;
  std::uint32_t preferredFormat = 0;
  bool leaveBlack = false;       // draw nothing on this adapter's monitor
  bool disableHardware = false;  // do not use the hardware device type
  std::uint32_t currentDevice = kNoSelection;
  std::shared_ptr<SaverWindow> deviceWindow{};  // the window the device presents to

  friend bool operator==(const AdapterRecord&, const AdapterRecord&) = default;
};

}  // namespace tl
