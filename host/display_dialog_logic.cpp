#include "host/display_dialog_logic.h"

#include <algorithm>

#include "host/device_list.h"
#include "host/dialog_texts.h"
#include "host/monitor_labels.h"

namespace tl {
namespace {

// Not among the formats the device list makes, but a 24-bit mode still counts as 32-bit colour.
constexpr std::uint32_t kR8G8B8 = 20;

int ColourDepth(DisplayFormat format) {
  return Is32BitFormat(format) || static_cast<std::uint32_t>(format) == kR8G8B8 ? 32 : 16;
}

bool IsPreferred(const ModeRecord& mode, const AdapterRecord& adapter) {
  return mode.width == adapter.preferredWidth && mode.height == adapter.preferredHeight &&
         static_cast<std::uint32_t>(mode.format) == adapter.preferredFormat;
}

}  // namespace

DisplayDialogLogic::DisplayDialogLogic(ScreenTables tables, DisplayDialogSetup setup)
    : tables_(tables), setup_(std::move(setup)), perMonitor_(tables_.adapters.size() >= 2 && !setup_.oneScreenOnly) {}

void DisplayDialogLogic::Initialize() {
  // 1. One tab per monitor, named so that the user can tell which it is.
  tabLabels_.clear();
  if (perMonitor_) {
    for (std::size_t i = 0; i < tables_.monitors.size(); ++i) tabLabels_.push_back(MonitorTabLabel(tables_.monitors, i));
    monitorShown_ = tables_.monitors.empty() ? std::nullopt : std::optional<std::size_t>(0);
  } else {
    monitorShown_ = SingleDialogMonitor();
  }
  // 2. The copies for Cancel.
  savedAdapters_.assign(tables_.adapters.begin(), tables_.adapters.end());
  savedReverseOrder_ = tables_.reverseOrder;
  saved_ = true;
  // 3. The controls.
  UpdateControls();
  controls_.reverseOrder = perMonitor_ && tables_.reverseOrder != 0;
}

// Without tabs the dialog shows the monitor of the adapter the saver would use:
// the best one in one-screen-only mode, otherwise the only one. An adapter that
// drives no monitor falls back to the first monitor.
std::optional<std::size_t> DisplayDialogLogic::SingleDialogMonitor() const {
  const std::int32_t adapter = setup_.oneScreenOnly ? BestAdapter(tables_.monitors, tables_.adapters) : 0;
  if (adapter >= 0 && static_cast<std::size_t>(adapter) < tables_.adapters.size()) {
    const std::int32_t monitor = tables_.adapters[static_cast<std::size_t>(adapter)].monitorIndex;
    if (monitor >= 0 && static_cast<std::size_t>(monitor) < tables_.monitors.size()) {
      return static_cast<std::size_t>(monitor);
    }
  }
  if (tables_.monitors.empty()) return std::nullopt;
  return 0;
}

AdapterRecord* DisplayDialogLogic::ShownAdapter() const {
  if (!monitorShown_) return nullptr;
  const std::int32_t index = tables_.monitors[*monitorShown_].adapterIndex;
  if (index < 0 || static_cast<std::size_t>(index) >= tables_.adapters.size()) return nullptr;
  return &tables_.adapters[static_cast<std::size_t>(index)];
}

// The device whose modes the list offers: the one in use, or the first before
// any device was made.
const DeviceRecord* DisplayDialogLogic::ModeDevice(const AdapterRecord& adapter) const {
  const std::uint32_t count = std::min<std::uint32_t>(adapter.deviceCount, kMaxDevicesPerAdapter);
  if (adapter.currentDevice < count) return &adapter.devices[adapter.currentDevice];
  if (count > 0) return &adapter.devices[0];
  return nullptr;
}

void DisplayDialogLogic::UpdateControls() {
  // 1. The monitor shown and its adapter, if any.
  const AdapterRecord* adapter = ShownAdapter();
  controls_.adapterName = monitorShown_ ? tables_.monitors[*monitorShown_].adapterDescription : std::string();

  // 2. What rendering the monitor gets.
  if (adapter != nullptr && adapter->hasHardware && adapter->hasUsableHardware && !adapter->disableHardware) {
    controls_.renderingStringId = kRenderingHardwareStringId;
  } else if (adapter != nullptr && adapter->hasSoftware && adapter->hasUsableSoftware) {
    controls_.renderingStringId = kRenderingSoftwareStringId;
  } else {
    controls_.renderingStringId = kRenderingNoneStringId;
  }
  controls_.renderingText.clear();
  if (setup_.strings) {
    if (std::optional<std::string> text = setup_.strings(controls_.renderingStringId)) controls_.renderingText = *text;
  }

  // 3. Hardware can only be turned off where there is hardware to use.
  controls_.disableHardware.enabled = adapter != nullptr && adapter->hasHardware && adapter->hasUsableHardware;
  controls_.disableHardware.checked = controls_.disableHardware.enabled && adapter->disableHardware;

  // 4. Monitor usage: a choice only where some device can draw.
  const bool canDraw =
      adapter != nullptr && ((adapter->hasUsableHardware && !adapter->disableHardware) || adapter->hasUsableSoftware);
  controls_.usageEnabled = canDraw;
  controls_.showNothing = canDraw ? adapter->leaveBlack : true;

  // 5. The mode controls. Dialog 200 has no "nothing" radio to turn them off.
  controls_.modeControlsEnabled = !(perMonitor_ && controls_.showNothing);

  // 6. The mode list.
  FillModeList(adapter);
}

void DisplayDialogLogic::FillModeList(const AdapterRecord* adapter) {
  controls_.modes.clear();
  controls_.selectedMode = -1;
  if (adapter == nullptr) return;
  controls_.modes.push_back({std::string(kAutomaticMode), -1});
  controls_.selectedMode = 0;
  const DeviceRecord* device = ModeDevice(*adapter);
  if (device == nullptr) return;
  // Only modes that fit the monitor: a larger one would be drawn and then
  // shrunk. A monitor of unknown size (none) offers them all.
  const ScreenRect& screen = tables_.monitors[*monitorShown_].screenRect;
  const bool sizeKnown = screen.Width() > 0 && screen.Height() > 0;
  const std::uint32_t count = std::min<std::uint32_t>(device->modeCount, kMaxModesPerDevice);
  for (std::uint32_t i = 0; i < count; ++i) {
    const ModeRecord& mode = device->modes[i];
    if (sizeKnown && (mode.width > static_cast<std::uint32_t>(screen.Width()) ||
                      mode.height > static_cast<std::uint32_t>(screen.Height()))) {
      continue;
    }
    controls_.modes.push_back({FormatDecimals(kModePattern, {mode.width, mode.height, ColourDepth(mode.format)}),
                               static_cast<std::int32_t>(i)});
    if (controls_.selectedMode == 0 && IsPreferred(mode, *adapter)) {
      controls_.selectedMode = static_cast<int>(controls_.modes.size()) - 1;
    }
  }
}

void DisplayDialogLogic::SelectTab(std::size_t tab) {
  if (!perMonitor_ || tab >= tables_.monitors.size()) return;
  monitorShown_ = tab;
  UpdateControls();
}

DisplayHelpMessage DisplayDialogLogic::Help() const {
  DisplayHelpMessage help;
  help.title = controls_.adapterName;
  const AdapterRecord* adapter = ShownAdapter();
  if (adapter == nullptr) {
    help.stringId = kHelpNoHardwareStringId + 2;
  } else {
    // Within a triple: usable software, software that cannot be used, no software.
    const std::uint32_t software = adapter->hasUsableSoftware ? 0 : adapter->hasSoftware ? 1 : 2;
    if (!adapter->hasHardware) {
      help.stringId = kHelpNoHardwareStringId + software;
    } else if (adapter->disableHardware) {
      help.stringId = kHelpHardwareDisabledStringId + software;
    } else if (adapter->hasUsableHardware) {
      help.stringId = kHelpHardwareStringId;
    } else {
      help.stringId = kHelpHardwareUnusableStringId + software;
    }
  }
  if (setup_.strings) {
    if (std::optional<std::string> text = setup_.strings(help.stringId)) {
      help.text = FirstCharacters(*text, kHelpTextCapacity);
    }
  }
  return help;
}

void DisplayDialogLogic::SetDisableHardware(bool checked) {
  if (!controls_.disableHardware.enabled) return;
  ShownAdapter()->disableHardware = checked;
  UpdateControls();
}

void DisplayDialogLogic::ChooseShowNothing(bool nothing) {
  if (!perMonitor_ || !controls_.usageEnabled) return;
  ShownAdapter()->leaveBlack = nothing;
  controls_.showNothing = nothing;
  controls_.modeControlsEnabled = !nothing;
}

void DisplayDialogLogic::SelectMode(int entry) {
  AdapterRecord* adapter = ShownAdapter();
  if (adapter == nullptr || entry < 0 || static_cast<std::size_t>(entry) >= controls_.modes.size()) return;
  const std::int32_t modeIndex = controls_.modes[static_cast<std::size_t>(entry)].itemData;
  if (modeIndex < 0) {
    adapter->preferredWidth = 0;
    adapter->preferredHeight = 0;
    adapter->preferredFormat = 0;
  } else {
    // The list was filled from this device, so the index names one of its modes.
    const ModeRecord& mode = ModeDevice(*adapter)->modes[static_cast<std::size_t>(modeIndex)];
    adapter->preferredWidth = mode.width;
    adapter->preferredHeight = mode.height;
    adapter->preferredFormat = static_cast<std::uint32_t>(mode.format);
  }
  controls_.selectedMode = entry;
}

void DisplayDialogLogic::SetReverseOrder(bool checked) {
  if (!perMonitor_) return;
  tables_.reverseOrder = checked ? 1u : 0u;
  controls_.reverseOrder = checked;
}

void DisplayDialogLogic::Ok() {
  savedAdapters_.clear();
  saved_ = false;
}

void DisplayDialogLogic::Cancel() {
  if (!saved_) return;
  std::copy(savedAdapters_.begin(), savedAdapters_.end(), tables_.adapters.begin());
  tables_.reverseOrder = savedReverseOrder_;
  savedAdapters_.clear();
  saved_ = false;
}

}  // namespace tl
