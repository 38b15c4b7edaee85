/*
 * Builds, for each adapter, the device types it can run with the full-screen modes each one
 * accepts, then picks adapters, monitors, devices and modes from those records. ListDevices drives
 * the pass: CandidateModes gives the sorted sizes, and each candidate format is checked with the
 * graphics system, ChooseBehaviour and ChooseDepthFormat. The modes whose format passed then fill
 * the device's fixed array. The choosers that follow only read the filled AdapterRecord and
 * MonitorRecord tables, except NextLowerMode, which moves a device's currentMode. MonitorPlays
 * underlies ScreenOfMonitor and MusicMonitor, and calls BestAdapter when only one screen plays, so
 * it relies on the monitor and adapter indices that ListDevices links.
 */
#include "host/device_list.h"

#include <algorithm>
#include <array>

namespace tl {
namespace {

// Gives the short label stored in DeviceRecord::typeName; a value outside the three cases falls
// through to the empty string.
const char* TypeName(DeviceType type) {
  switch (type) {
    case DeviceType::Hardware:
      return "HAL";
    case DeviceType::Reference:
      return "REF";
    case DeviceType::Software:
      return "SW";
  }
  return "";
}

// A depth-stencil format with the bit counts that are compared against the DeviceListOptions
// minima.
struct DepthCandidate {
  DisplayFormat format;
  std::uint32_t depthBits;
  std::uint32_t stencilBits;
};

// Listed in rising depth order, so ChooseDepthFormat takes the smallest format that meets the
// minima and passes the check.
constexpr std::array<DepthCandidate, 6> kDepthCandidates = {{
    {DisplayFormat::D16, 16, 0},
    {DisplayFormat::D15S1, 15, 1},
    {DisplayFormat::D24X8, 24, 0},
    {DisplayFormat::D24S8, 24, 8},
    {DisplayFormat::D24X4S4, 24, 4},
    {DisplayFormat::D32, 32, 0},
}};

// What one candidate format gave for one device type.
struct ConfirmedFormat {
  // For a format that fails any check these stay Unknown, false, 0 and Unknown; only a confirmed
  // entry's behaviour and depth format are copied into modes.
  DisplayFormat format = DisplayFormat::Unknown;
  bool confirmed = false;
  std::uint32_t behaviour = 0;
  DisplayFormat depthFormat = DisplayFormat::Unknown;
};

// Full-screen modes of the adapter: X8R8G8B8, at least 640 × 400, one per size
// and format, at most 100, sorted by width, height and then format (descending).
std::vector<DisplayMode> CandidateModes(const GraphicsSystem& system, std::uint32_t adapter) {
  std::vector<DisplayMode> modes;
  // Asks only for X8R8G8B8 modes. The third field of each kept entry is stored as 0, and the
  // duplicate test ignores it, so entries that differ only there collapse into one.
  for (const DisplayMode& mode : system.AdapterModes(adapter, DisplayFormat::X8R8G8B8)) {
    if (mode.width < 640 || mode.height < 400) continue;
    const bool listed = std::any_of(modes.begin(), modes.end(), [&](const DisplayMode& m) {
      return m.width == mode.width && m.height == mode.height && m.format == mode.format;
    });
    if (listed) continue;
    // The cap is tested after the duplicate check, so a repeated size never ends the scan; only a
    // full list stops it.
    if (modes.size() == kMaxCandidateModes) break;
    modes.push_back({mode.width, mode.height, 0, mode.format});
  }
  std::sort(modes.begin(), modes.end(), [](const DisplayMode& a, const DisplayMode& b) {
    if (a.width != b.width) return a.width < b.width;
    if (a.height != b.height) return a.height < b.height;
    // Within one size the higher format value comes first, e.g. two 800 × 600 entries are ordered
    // by their format's enum value, larger first.
    return a.format > b.format;
  });
  return modes;
}

// Anything that is not a 32-bit format counts as 16 for the fallback comparison in
// ChooseFullScreenMode.
std::uint32_t ColourDepth(DisplayFormat format) { return Is32BitFormat(format) ? 32 : 16; }

bool IsSixteenBitFullScreenFormat(DisplayFormat format) {
  // Adds the two 4-bit-per-channel formats to Is16BitFormat for the software device's tie-break.
  return Is16BitFormat(format) || format == DisplayFormat::A4R4G4B4 || format == DisplayFormat::X4R4G4B4;
}

}  // namespace

std::optional<std::uint32_t> ChooseBehaviour(const DeviceCaps& caps, DisplayFormat format,
                                             const AcceptDeviceFunction& accept) {
  // With no accept function every behaviour is taken, so a device with pure-device caps always
  // gets pure hardware processing.
  const auto accepted = [&](std::uint32_t behaviour) { return !accept || Succeeded(accept(caps, behaviour, format)); };
  // The hardware options are tried from the most offloaded down; without transform-and-lighting
  // caps only software processing is asked for.
  if (caps.hardwareTransformAndLighting) {
    if (caps.pureDevice && accepted(kPureDevice | kHardwareVertexProcessing)) {
      return kPureDevice | kHardwareVertexProcessing;
    }
    if (accepted(kHardwareVertexProcessing)) return kHardwareVertexProcessing;
    if (accepted(kMixedVertexProcessing)) return kMixedVertexProcessing;
  }
  if (accepted(kSoftwareVertexProcessing)) return kSoftwareVertexProcessing;
  return std::nullopt;
}

std::optional<DisplayFormat> ChooseDepthFormat(const GraphicsSystem& system, const DeviceListOptions& options,
                                               std::uint32_t adapter, DeviceType type, DisplayFormat target) {
  // Example: minDepthBits 24 and minStencilBits 8 skip D16, D15S1 and D24X8, try D24S8, and skip
  // D24X4S4 (4 stencil bits) and D32 (0).
  for (const DepthCandidate& candidate : kDepthCandidates) {
    if (options.minDepthBits > candidate.depthBits || options.minStencilBits > candidate.stencilBits) continue;
    // The target format is passed as both the adapter format and the render target format.
    if (system.CheckDepthFormat(adapter, type, target, target, candidate.format)) return candidate.format;
  }
  return std::nullopt;
}

HResult ListDevices(GraphicsSystem& system, const DeviceListOptions& options, const AcceptDeviceFunction& accept,
                    std::vector<AdapterRecord>& adapters, std::span<MonitorRecord> monitors) {
  // Reference comes last, so it is tried only after hardware and software and only while
  // kMaxDevicesPerAdapter is not yet reached.
  std::vector<DeviceType> types = {DeviceType::Hardware, DeviceType::Software};
  if (options.allowReferenceRasterizer) types.push_back(DeviceType::Reference);

  // Adapters beyond kMaxAdapters are ignored; records past count in `adapters` are neither removed
  // nor touched.
  const std::uint32_t count = std::min<std::uint32_t>(system.AdapterCount(), kMaxAdapters);
  for (std::uint32_t a = 0; a < count; ++a) {
    // 1. The record, its identifier and desktop mode, and the monitor link.
    if (a >= adapters.size()) adapters.emplace_back();
    // Fields not assigned below, such as the preferred mode, currentDevice, leaveBlack and
    // disableHardware, keep the values of an earlier pass.
    AdapterRecord& adapter = adapters[a];
    adapter.identifier = system.GetAdapterIdentifier(a);
    adapter.desktopMode = system.AdapterDisplayMode(a);
    adapter.deviceCount = 0;
    adapter.hasHardware = adapter.hasUsableHardware = adapter.hasSoftware = adapter.hasUsableSoftware = false;
    adapter.monitorIndex = -1;
    // A zero handle means there is no monitor to link, which leaves monitorIndex at -1; only the
    // first monitor with a matching handle is linked.
    if (const std::uint64_t handle = system.AdapterMonitor(a); handle != 0) {
      for (std::size_t m = 0; m < monitors.size(); ++m) {
        if (monitors[m].monitorHandle != handle) continue;
        adapter.monitorIndex = static_cast<std::int32_t>(m);
        monitors[m].adapterIndex = static_cast<std::int32_t>(a);
        // The monitor's adapter is called what the graphics system calls it.
        if (!adapter.identifier.description.empty()) monitors[m].adapterDescription = adapter.identifier.description;
        break;
      }
    }

    // 2. and 3. Candidate modes, sorted, and candidate formats, the desktop's first.
    const std::vector<DisplayMode> modes = CandidateModes(system, a);
    // The desktop format is placed first, so confirmed.front() in step 7 always refers to it;
    // later formats are added once each, in the order the sorted modes first use them.
    std::vector<DisplayFormat> formats = {adapter.desktopMode.format};
    for (const DisplayMode& mode : modes) {
      if (std::find(formats.begin(), formats.end(), mode.format) == formats.end()) formats.push_back(mode.format);
    }

    // 4. to 8. One device record per device type that has modes.
    for (const DeviceType type : types) {
      if (adapter.deviceCount == kMaxDevicesPerAdapter) break;
      const std::optional<DeviceCaps> caps = system.GetDeviceCaps(a, type);
      if (!caps) continue;
      // The slot at deviceCount is overwritten and is kept only when step 8 increments
      // deviceCount, so a type with no modes leaves the slot free for the next type.
      DeviceRecord& device = adapter.devices[adapter.deviceCount];
      device = DeviceRecord{};
      device.deviceType = type;
      device.caps = *caps;
      device.typeName = TypeName(type);
      device.currentMode = 0;

      std::vector<ConfirmedFormat> confirmed;
      for (const DisplayFormat format : formats) {
        // The unconfirmed entry is pushed first, so every format gets an entry and `confirmed`
        // stays aligned with `formats` even when a check below bails out.
        ConfirmedFormat result{format};
        confirmed.push_back(result);
        if (!system.CheckDeviceType(a, type, format, format, false)) continue;
        // hasHardware and hasSoftware record that the device type exists for a format, even if no
        // behaviour or depth format is found afterwards; the usable flags wait for step 8.
        if (type == DeviceType::Hardware) adapter.hasHardware = true;
        if (type == DeviceType::Software) adapter.hasSoftware = true;
        const std::optional<std::uint32_t> behaviour = ChooseBehaviour(*caps, format, accept);
        if (!behaviour) continue;
        result.behaviour = *behaviour | (options.multithreadedDevice ? kMultithreadedDevice : 0u);
        if (options.useDepthBuffer) {
          const std::optional<DisplayFormat> depth = ChooseDepthFormat(system, options, a, type, format);
          // When a depth buffer is requested, a format without a suitable depth format stays
          // unconfirmed.
          if (!depth) continue;
          result.depthFormat = *depth;
        }
        result.confirmed = true;
        // Only a result that passed every check replaces the placeholder pushed above.
        confirmed.back() = result;
      }

      // 5. The modes of confirmed formats, in sorted order.
      for (const DisplayMode& mode : modes) {
        const auto found = std::find_if(confirmed.begin(), confirmed.end(), [&](const ConfirmedFormat& c) {
          return c.confirmed && c.format == mode.format;
        });
        // Modes beyond kMaxModesPerDevice are skipped without ending the loop, and the kept modes
        // follow the sorted order of CandidateModes.
        if (found == confirmed.end() || device.modeCount == kMaxModesPerDevice) continue;
        device.modes[device.modeCount++] = {mode.width, mode.height, mode.format, found->behaviour, found->depthFormat};
      }

      // 6. The last 640 × 480 mode, or the first such in 16 bits.
      bool sixteenBitFound = false;
      for (std::uint32_t m = 0; m < device.modeCount; ++m) {
        const ModeRecord& mode = device.modes[m];
        // Before a 16-bit 640 × 480 mode is seen, each 640 × 480 mode replaces the last; once one
        // is taken the flag blocks later ones. Example: 32-bit at 3, 16-bit at 4 and 32-bit at 5
        // give 4. With no 640 × 480 mode currentMode stays 0.
        if (mode.width != 640 || mode.height != 480 || sixteenBitFound) continue;
        device.currentMode = m;
        sixteenBitFound = Is16BitFormat(mode.format);
      }

      // 7. The desktop format passed: the device can draw into a window.
      if (!confirmed.empty() && confirmed.front().confirmed) device.canDoWindowed = device.windowed = true;

      // 8. Only a device with modes counts.
      if (device.modeCount > 0) {
        ++adapter.deviceCount;
        if (type == DeviceType::Hardware) adapter.hasUsableHardware = true;
        if (type == DeviceType::Software) adapter.hasUsableSoftware = true;
      }
    }
  }
  return kSuccess;
}

std::int32_t BestAdapter(std::span<const MonitorRecord> monitors, std::span<const AdapterRecord> adapters) {
  // Holds the last monitor whose adapter has only usable software; a hardware match returns at
  // once.
  std::int32_t remembered = -1;
  for (const MonitorRecord& monitor : monitors) {
    // Monitors not linked to an adapter, or linked to an index out of range, are passed over.
    if (monitor.adapterIndex < 0 || static_cast<std::size_t>(monitor.adapterIndex) >= adapters.size()) continue;
    const AdapterRecord& adapter = adapters[static_cast<std::size_t>(monitor.adapterIndex)];
    if (adapter.hasUsableHardware) return monitor.adapterIndex;
    if (adapter.hasUsableSoftware) remembered = monitor.adapterIndex;
  }
  return remembered;
}

std::int32_t MonitorOfRect(std::span<const MonitorRecord> monitors, const ScreenRect& rect) {
  // Starts at monitor 0, so a rect that overlaps no monitor still gets the first one.
  std::int32_t found = monitors.empty() ? -1 : 0;
  long long most = 0;
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const ScreenRect& monitor = monitors[i].screenRect;
    // The overlap of the two rectangles, where a zero or negative width or height means they do
    // not meet. Example: a 0–800 × 0–600 window on a 0–1024 × 0–768 monitor overlaps 800 × 600 =
    // 480000.
    const long long width = std::min(rect.right, monitor.right) - std::max(rect.left, monitor.left);
    const long long height = std::min(rect.bottom, monitor.bottom) - std::max(rect.top, monitor.top);
    // Only a strictly larger overlap wins, so among equal overlaps the earlier monitor stays.
    if (width <= 0 || height <= 0 || width * height <= most) continue;
    most = width * height;
    found = static_cast<std::int32_t>(i);
  }
  return found;
}

bool MonitorPlays(std::span<const MonitorRecord> monitors, std::span<const AdapterRecord> adapters, std::size_t index,
                  bool oneScreenOnly) {
  if (index >= monitors.size()) return false;
  const std::int32_t adapterIndex = monitors[index].adapterIndex;
  if (adapterIndex < 0 || static_cast<std::size_t>(adapterIndex) >= adapters.size()) return false;
  const AdapterRecord& adapter = adapters[static_cast<std::size_t>(adapterIndex)];
  // An adapter left black, or one without devices, never plays.
  if (adapter.leaveBlack || adapter.deviceCount == 0) return false;
  if (!adapter.hasUsableHardware && !adapter.hasUsableSoftware) return false;
  // With hardware disabled, the adapter needs usable software to draw.
  if (adapter.disableHardware && !adapter.hasUsableSoftware) return false;
  // BestAdapter is asked last, only once the cheaper tests have passed.
  return !oneScreenOnly || BestAdapter(monitors, adapters) == adapterIndex;
}

std::int32_t ScreenOfMonitor(std::span<const MonitorRecord> monitors, std::span<const AdapterRecord> adapters,
                             std::size_t index, bool oneScreenOnly) {
  if (!MonitorPlays(monitors, adapters, index, oneScreenOnly)) return -1;
  std::int32_t before = 0;
  // Counts the playing monitors before index. Example: monitors 0 and 2 play and 1 is black, so
  // monitor 2 is screen 1.
  for (std::size_t i = 0; i < index; ++i) before += MonitorPlays(monitors, adapters, i, oneScreenOnly) ? 1 : 0;
  return before;
}

std::int32_t MusicMonitor(std::span<const MonitorRecord> monitors, std::span<const AdapterRecord> adapters,
                          bool oneScreenOnly) {
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    if (MonitorPlays(monitors, adapters, i, oneScreenOnly)) return static_cast<std::int32_t>(i);
  }
  return -1;
}

std::optional<std::uint32_t> ChooseFullScreenDevice(const AdapterRecord& adapter, bool allowReferenceRasterizer) {
  std::optional<std::uint32_t> software;
  std::optional<std::uint32_t> reference;
  for (std::uint32_t d = 0; d < adapter.deviceCount; ++d) {
    const DeviceType type = adapter.devices[d].deviceType;
    // Returns the first hardware device unless hardware is disabled; software and reference
    // devices are remembered by their first index.
    if (type == DeviceType::Hardware && !adapter.disableHardware) return d;
    if (type == DeviceType::Software && !software) software = d;
    if (type == DeviceType::Reference && !reference) reference = d;
  }
  if (software) return software;
  if (reference && allowReferenceRasterizer) return reference;
  return std::nullopt;
}

std::uint32_t ChooseFullScreenMode(const AdapterRecord& adapter, const DeviceRecord& device) {
  // Only the filled part of the fixed array is searched, so every index returned is below
  // modeCount.
  const std::span<const ModeRecord> modes(device.modes.data(), device.modeCount);
  const auto index = [&](const ModeRecord* mode) { return static_cast<std::uint32_t>(mode - modes.data()); };

  // A preferred mode counts only when all three parts are set; any zero means automatic.
  if (adapter.preferredWidth != 0 && adapter.preferredHeight != 0 && adapter.preferredFormat != 0) {
    for (const ModeRecord& mode : modes) {
      if (mode.width == adapter.preferredWidth && mode.height == adapter.preferredHeight &&
          static_cast<std::uint32_t>(mode.format) == adapter.preferredFormat) {
        return index(&mode);
      }
    }
  }

  const ModeRecord* chosen = nullptr;
  if (device.deviceType == DeviceType::Software) {
    // The smallest height other than 400, 16 bits preferred among equal heights.
    for (const ModeRecord& mode : modes) {
      // Modes of height 400 are passed over. Among the rest the smallest height wins, and an equal
      // height replaces the choice only when it moves from a non-16-bit format to a 16-bit one.
      if (mode.height == 400) continue;
      if (chosen == nullptr || mode.height < chosen->height ||
          (mode.height == chosen->height && IsSixteenBitFullScreenFormat(mode.format) &&
           !IsSixteenBitFullScreenFormat(chosen->format))) {
        chosen = &mode;
      }
    }
  } else {
    const DisplayMode& desktop = adapter.desktopMode;
    for (const ModeRecord& mode : modes) {
      // At desktop size a 32-bit mode is taken first, then any mode of that size.
      if (mode.width == desktop.width && mode.height == desktop.height && Is32BitFormat(mode.format)) {
        chosen = &mode;
        break;
      }
    }
    if (chosen == nullptr) {
      for (const ModeRecord& mode : modes) {
        if (mode.width == desktop.width && mode.height == desktop.height) {
          chosen = &mode;
          break;
        }
      }
    }
  }
  if (chosen == nullptr) {
    std::uint32_t bestWidth = 0, bestHeight = 0, bestDepth = 0;
    for (const ModeRecord& mode : modes) {
      const std::uint32_t depth = ColourDepth(mode.format);
      // Example: for 800 × 600, 1024 × 768 and 1280 × 720 in that order, 1024 × 768 replaces 800 ×
      // 600. Then 1280 × 720 replaces it because its width is larger, even though its height is
      // smaller.
      if (mode.width > bestWidth || mode.height > bestHeight ||
          (mode.width == bestWidth && mode.height == bestHeight && depth > bestDepth)) {
        chosen = &mode;
        bestWidth = mode.width;
        bestHeight = mode.height;
        bestDepth = depth;
      }
    }
  }
  // A device with no modes gives 0.
  return chosen == nullptr ? 0 : index(chosen);
}

bool NextLowerMode(DeviceRecord& device) {
  // Also false when the device has no modes.
  if (device.currentMode >= device.modeCount) return false;
  const ModeRecord current = device.modes[device.currentMode];
  const std::uint64_t currentArea = std::uint64_t{current.width} * current.height;
  const bool current32 = Is32BitFormat(current.format);
  std::optional<std::uint32_t> best;
  for (std::uint32_t m = 0; m < device.modeCount; ++m) {
    if (m == device.currentMode) continue;
    const ModeRecord& mode = device.modes[m];
    // After a 32-bit mode, the first same-size non-32-bit mode in index order is taken at once.
    if (current32 && !Is32BitFormat(mode.format) && mode.width == current.width && mode.height == current.height) {
      device.currentMode = m;
      return true;
    }
    const std::uint64_t area = std::uint64_t{mode.width} * mode.height;
    if (area >= currentArea) continue;
    if (!best) {
      best = m;
      continue;
    }
    const ModeRecord& bestMode = device.modes[*best];
    const std::uint64_t bestArea = std::uint64_t{bestMode.width} * bestMode.height;
    // A larger area below the current one wins, and a 32-bit mode displaces a non-32-bit best
    // whatever its area. Example from a 1024 × 768 current: a 16-bit 800 × 600 best followed by a
    // 32-bit 640 × 480 ends on 640 × 480.
    if (area > bestArea || (!Is32BitFormat(bestMode.format) && Is32BitFormat(mode.format))) best = m;
  }
  if (!best) return false;
  device.currentMode = *best;
  return true;
}

}  // namespace tl
