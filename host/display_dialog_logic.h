#pragma once
// What the display settings dialog does to the screen records, without its
// widgets.
//
//   DisplayDialogLogic logic(tables, {.oneScreenOnly = false, .strings = strings});
//   logic.Initialize();                 // tabs, the copies for Cancel, the controls
//   show logic.Controls(); pass every user change in (SelectTab, SetDisableHardware, ...)
//   and show logic.Controls() again;
//   ok ? logic.Ok() : logic.Cancel();
//
// With fewer than two adapters, or when the saver uses one screen only, it is
// dialog 200: one monitor, no tabs, no monitor usage and no reverse order.
// Otherwise it is dialog 201 with one tab per monitor. The dialog changes only
// the records in memory: the configuration dialog writes them on its OK and
// reads them back on its Cancel. Cancel here puts back every adapter record
// and the reverse-order option as they were when the dialog opened.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/error_text.h"
#include "host/screen_settings.h"

namespace tl {

inline constexpr int kSingleDisplayDialogId = 200;
inline constexpr int kPerMonitorDisplayDialogId = 201;

// Strings of the executable's string table. The help texts come in triples,
// picked by the adapter's software renderer: usable, present but not usable, none.
inline constexpr std::uint32_t kHelpHardwareStringId = 2200;          // hardware usable
inline constexpr std::uint32_t kHelpHardwareUnusableStringId = 2201;  // triple 2201-2203
inline constexpr std::uint32_t kHelpNoHardwareStringId = 2204;        // triple 2204-2206
inline constexpr std::uint32_t kHelpHardwareDisabledStringId = 2207;  // triple 2207-2209
inline constexpr std::uint32_t kRenderingHardwareStringId = 2210;
inline constexpr std::uint32_t kRenderingSoftwareStringId = 2211;
inline constexpr std::uint32_t kRenderingNoneStringId = 2212;
inline constexpr std::size_t kHelpTextCapacity = 500;  // characters shown of a help text

// What the dialog needs besides the records.
struct DisplayDialogSetup {
  bool oneScreenOnly = false;  // the host's option: the saver runs on the best adapter's monitor only
  StringLoader strings{};      // the help and rendering texts; without it they are empty
};

struct DialogControlState {
  bool enabled = false;
  bool checked = false;
};

struct DisplayModeEntry {
  std::string text;
  std::int32_t itemData = -1;  // the mode's index in the device, -1 for "Automatic"

  friend bool operator==(const DisplayModeEntry&, const DisplayModeEntry&) = default;
};

// What the controls show for the monitor shown.
struct DisplayControls {
  std::string adapterName;  // 2002
  std::uint32_t renderingStringId = kRenderingNoneStringId;
  std::string renderingText;            // 2003
  DialogControlState disableHardware;   // 2005
  bool usageEnabled = false;            // 2006, 2007 and 2008 (dialog 201)
  bool showNothing = true;              // 2008 checked; 2007 otherwise
  bool modeControlsEnabled = false;     // 2009, 2010, 2011 and 2013
  std::vector<DisplayModeEntry> modes;  // 2011; empty for a monitor without an adapter
  int selectedMode = -1;                // the entry of 2011, -1 while the list is empty
  bool reverseOrder = false;            // 2015 (dialog 201)
};

struct DisplayHelpMessage {
  std::string title;  // the adapter's description
  std::uint32_t stringId = 0;
  std::string text;  // at most kHelpTextCapacity characters
};

class DisplayDialogLogic {
 public:
  DisplayDialogLogic(ScreenTables tables, DisplayDialogSetup setup);

  int DialogId() const { return perMonitor_ ? kPerMonitorDisplayDialogId : kSingleDisplayDialogId; }
  // Dialog 201: tabs, monitor usage and the reverse-order option.
  bool PerMonitor() const { return perMonitor_; }

  void Initialize();

  // "DP-1 (left, 1920 × 1080)", ... in dialog 201 (monitor_labels.h); none in dialog 200.
  const std::vector<std::string>& TabLabels() const { return tabLabels_; }
  // The monitor whose settings the controls show; nullopt when there is no monitor at all.
  std::optional<std::size_t> MonitorShown() const { return monitorShown_; }
  const DisplayControls& Controls() const { return controls_; }

  // The user's commands. One for a control that is missing or disabled changes nothing.
  void SelectTab(std::size_t tab);
  DisplayHelpMessage Help() const;
  void SetDisableHardware(bool checked);
  void ChooseShowNothing(bool nothing);  // radio 2008 when true, 2007 when false
  void SelectMode(int entry);
  void SetReverseOrder(bool checked);
  void Ok();
  void Cancel();

 private:
  AdapterRecord* ShownAdapter() const;
  const DeviceRecord* ModeDevice(const AdapterRecord& adapter) const;
  std::optional<std::size_t> SingleDialogMonitor() const;
  void UpdateControls();
  void FillModeList(const AdapterRecord* adapter);

  ScreenTables tables_;
  DisplayDialogSetup setup_;
  bool perMonitor_ = false;
  std::optional<std::size_t> monitorShown_;
  std::vector<std::string> tabLabels_;
  DisplayControls controls_;
  // The records as they were at opening, for Cancel.
  std::vector<AdapterRecord> savedAdapters_;
  std::uint32_t savedReverseOrder_ = 0;
  bool saved_ = false;
};

}  // namespace tl
