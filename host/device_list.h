#pragma once
// The device list: per adapter, the device types it offers with the display
// modes, behaviour and depth format each can use; and the choices made from
// it (the best adapter, a full-screen mode, the next lower mode).

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "host/graphics_system.h"
#include "host/screen_records.h"

namespace tl {

// The host's options that shape the list.
struct DeviceListOptions {
  bool allowReferenceRasterizer = false;
  bool useDepthBuffer = false;
  bool multithreadedDevice = false;
  std::uint32_t minDepthBits = 16;
  std::uint32_t minStencilBits = 0;
};

// The application's say on a device type, behaviour and adapter format.
using AcceptDeviceFunction =
    std::function<HResult(const DeviceCaps& caps, std::uint32_t behaviour, DisplayFormat adapterFormat)>;

// Fills one adapter record per adapter (at most 9; records that exist are
// reused) and links adapters and monitors that name each other.
HResult ListDevices(GraphicsSystem& system, const DeviceListOptions& options, const AcceptDeviceFunction& accept,
                    std::vector<AdapterRecord>& adapters, std::span<MonitorRecord> monitors);

// The first depth format, in the order D16, D15S1, D24X8, D24S8, D24X4S4, D32,
// that has enough depth and stencil bits and works with `target`.
std::optional<DisplayFormat> ChooseDepthFormat(const GraphicsSystem& system, const DeviceListOptions& options,
                                               std::uint32_t adapter, DeviceType type, DisplayFormat target);

// The behaviour flags for format F: the first that `accept` takes of pure
// hardware, hardware and mixed vertex processing (with hardware transform and
// lighting), else software vertex processing; nullopt when none is taken.
std::optional<std::uint32_t> ChooseBehaviour(const DeviceCaps& caps, DisplayFormat format,
                                             const AcceptDeviceFunction& accept);

// The adapter of the first monitor whose adapter has usable hardware, else of
// the last with usable software; -1 when none.
std::int32_t BestAdapter(std::span<const MonitorRecord> monitors, std::span<const AdapterRecord> adapters);

// The monitor a window at `rect` (desktop coordinates) lies on: the one it
// covers most, the first of equals (the primary monitor comes first); the
// first monitor when it covers none. -1 when there is no monitor.
std::int32_t MonitorOfRect(std::span<const MonitorRecord> monitors, const ScreenRect& rect);

// Whether monitor `index` shows the project under the screen settings: its
// adapter has a device it may use, the monitor is not left black, and, when
// only one screen plays (`oneScreenOnly`), its adapter is the best one.
bool MonitorPlays(std::span<const MonitorRecord> monitors, std::span<const AdapterRecord> adapters, std::size_t index,
                  bool oneScreenOnly);

// The place of monitor `index` among the monitors that show the project (the
// screen unit it would have in a full-screen run); -1 when it shows nothing.
std::int32_t ScreenOfMonitor(std::span<const MonitorRecord> monitors, std::span<const AdapterRecord> adapters,
                             std::size_t index, bool oneScreenOnly);

// The monitor whose saver plays the music when each monitor's saver is a
// process of its own: the first that shows the project; -1 when none does.
std::int32_t MusicMonitor(std::span<const MonitorRecord> monitors, std::span<const AdapterRecord> adapters,
                          bool oneScreenOnly);

// The device a full-screen unit uses: the first hardware device unless
// hardware is disabled, else the software one, else (when allowed) the
// reference one. nullopt when none.
std::optional<std::uint32_t> ChooseFullScreenDevice(const AdapterRecord& adapter, bool allowReferenceRasterizer);

// The mode a full-screen unit starts with: the preferred one when it exists,
// else the automatic choice. Never fails for a device with modes.
std::uint32_t ChooseFullScreenMode(const AdapterRecord& adapter, const DeviceRecord& device);

// Moves the device's current mode to the next lower one: the same size in
// 16 bits after a 32-bit mode; else, of the modes with a smaller area, the
// largest, where a 32-bit mode displaces a best that is not 32-bit. False when
// there is none.
bool NextLowerMode(DeviceRecord& device);

}  // namespace tl
