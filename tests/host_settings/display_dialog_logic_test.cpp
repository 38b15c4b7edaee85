// What the display settings dialog shows and changes, driven without a
// display: which dialog, which monitor, the texts and the state of every
// control per kind of adapter, the mode list, and what OK and Cancel leave in
// the records and, through the configuration dialog, in the store.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/config_dialog_logic.h"
#include "host/display_dialog_logic.h"
#include "tests/host_settings/host_settings_fixture.h"
#include "tests/host_settings/saver_strings.h"

namespace tl {
namespace {

// Modes built with this format are listed as "32 bit color", as the expected entries below show.
constexpr DisplayFormat k32Bit = DisplayFormat::X8R8G8B8;

// What Direct3D found on an adapter.
struct Rendering {
  // Each kind of rendering has two flags: whether the adapter has it and whether it is usable. The
  // control table combines them, including hardware that is present but unusable.
  bool hasHardware = false;
  bool hasUsableHardware = false;
  bool hasSoftware = false;
  bool hasUsableSoftware = false;
};
constexpr Rendering kHardwareOnly{true, true, false, false};
constexpr Rendering kSoftwareOnly{false, false, true, true};

// Unless a format is given, the mode is 32-bit.
ModeRecord Mode(std::uint32_t width, std::uint32_t height, DisplayFormat format = k32Bit) {
  return {.width = width, .height = height, .format = format};
}

// Appends the modes in order and advances modeCount, so a mode's index in the vector is its index
// in the device record.
DeviceRecord Device(DeviceType type, const std::vector<ModeRecord>& modes) {
  DeviceRecord device;
  device.deviceType = type;
  for (const ModeRecord& mode : modes) device.modes[device.modeCount++] = mode;
  return device;
}

// Copies the four rendering flags and appends the devices in order. The monitor index links the
// adapter back to its monitor.
AdapterRecord Adapter(std::int32_t monitor, Rendering rendering, const std::vector<DeviceRecord>& devices = {}) {
  AdapterRecord adapter;
  adapter.monitorIndex = monitor;
  adapter.hasHardware = rendering.hasHardware;
  adapter.hasUsableHardware = rendering.hasUsableHardware;
  adapter.hasSoftware = rendering.hasSoftware;
  adapter.hasUsableSoftware = rendering.hasUsableSoftware;
  for (const DeviceRecord& device : devices) adapter.devices[adapter.deviceCount++] = device;
  return adapter;
}

// An adapter index of -1, or one past the adapters, leaves the monitor without an adapter.
MonitorRecord Monitor(std::int32_t adapter, std::string description) {
  return {.adapterDescription = std::move(description), .adapterIndex = adapter};
}

// Adapter 0 offers three modes, the last one 16-bit. Adapter 1 offers one, so its mode list has
// two entries once "Automatic" is counted.
class DisplayDialog : public test::HostSettingsFixture {
 protected:
  // Two monitors, each with its own hardware adapter: dialog 201.
  std::vector<MonitorRecord> monitors_ = {Monitor(0, "First Adapter"), Monitor(1, "Second Adapter")};
  std::vector<AdapterRecord> adapters_ = {
      Adapter(0, kHardwareOnly,
              {Device(DeviceType::Hardware, {Mode(640, 480), Mode(800, 600), Mode(1024, 768, DisplayFormat::R5G6B5)})}),
      Adapter(1, kHardwareOnly, {Device(DeviceType::Hardware, {Mode(1280, 1024)})}),
  };
  std::uint32_t reverseOrder_ = 0;

  ScreenTables Tables() { return {monitors_, adapters_, reverseOrder_}; }
  // Builds the dialog over the fixture's tables with the test strings and initializes it. The
  // dialog is returned by value, and its setters still change the fixture's records.
  DisplayDialogLogic Opened(bool oneScreenOnly = false) {
    DisplayDialogLogic logic(Tables(), {oneScreenOnly, test::SaverStrings()});
    logic.Initialize();
    return logic;
  }
  // Reads through a fresh store so the value comes from the file, under the subkey
  // ScreenSubkeyName gives for that monitor.
  std::optional<std::uint32_t> StoredScreen(std::size_t monitor, std::string_view name) {
    SettingsStore fresh(file_);
    const std::optional<SettingsKey> key = OpenSettingsKey(fresh);
    const std::optional<SettingsKey> screen = key ? key->OpenSubkey(ScreenSubkeyName(monitor)) : std::nullopt;
    return screen ? screen->QueryDword(name) : std::nullopt;
  }
};

// Dialog 200 has no tabs. It is used when there are fewer than two adapters or only one screen is
// shown. Dialog 201 has one tab per monitor.
TEST_F(DisplayDialog, OneAdapterOrOneScreenOnlyIsDialog200WithoutTabs) {
  struct Case {
    const char* name;
    std::size_t adapters;  // the first ones of the fixture
    bool oneScreenOnly;
    int dialog;
    std::vector<std::string> tabs;
  };
  const Case cases[] = {
      {"one adapter", 1, false, 200, {}},
      {"no adapter", 0, false, 200, {}},
      {"one screen only", 2, true, 200, {}},
      {"two adapters", 2, false, 201, {"Monitor 1", "Monitor 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Keeps the first N adapters. Monitors that point past them are set to -1, so no monitor
    // refers to a dropped adapter.
    std::vector<AdapterRecord> adapters(adapters_.begin(), adapters_.begin() + static_cast<std::ptrdiff_t>(c.adapters));
    std::vector<MonitorRecord> monitors = monitors_;
    for (MonitorRecord& monitor : monitors) {
      if (static_cast<std::size_t>(monitor.adapterIndex) >= adapters.size()) monitor.adapterIndex = -1;
    }
    // An empty string loader leaves all texts blank. The choice of dialog does not depend on
    // strings.
    DisplayDialogLogic logic({monitors, adapters, reverseOrder_}, {c.oneScreenOnly, {}});
    logic.Initialize();
    EXPECT_EQ(logic.DialogId(), c.dialog);
    EXPECT_EQ(logic.PerMonitor(), c.dialog == 201);
    EXPECT_EQ(logic.TabLabels(), c.tabs);
    // Each of these rows shows monitor 0, whether or not there are tabs.
    EXPECT_EQ(logic.MonitorShown(), std::optional<std::size_t>(0));
  }
}

TEST_F(DisplayDialog, DialogWithoutTabsShowsTheMonitorOfTheAdapterInUse) {
  // One screen only: the best adapter (the first with usable hardware) drives monitor 1.
  adapters_[0] = Adapter(0, kSoftwareOnly, {Device(DeviceType::Software, {Mode(640, 480)})});
  DisplayDialogLogic best = Opened(true);
  EXPECT_EQ(best.MonitorShown(), std::optional<std::size_t>(1));
  EXPECT_EQ(best.Controls().adapterName, "Second Adapter");

  // The only adapter drives the second monitor; the first has none.
  monitors_ = {Monitor(-1, "Old Adapter"), Monitor(0, "Only Adapter")};
  adapters_ = {Adapter(1, kHardwareOnly)};
  DisplayDialogLogic only = Opened();
  EXPECT_EQ(only.MonitorShown(), std::optional<std::size_t>(1));
  EXPECT_EQ(only.Controls().adapterName, "Only Adapter");
  EXPECT_EQ(only.Controls().renderingStringId, kRenderingHardwareStringId);
}

// Each row sets up monitor 0's adapter and checks every control and the help text.
TEST_F(DisplayDialog, ControlsAndHelpFollowWhatTheAdapterCanDo) {
  struct Case {
    const char* name;
    Rendering rendering;
    bool disableHardware;
    bool leaveBlack;
    std::uint32_t renderingText;
    std::uint32_t help;
    DialogControlState disableBox;
    bool usageEnabled;
    bool showNothing;
  };
  // Rendering text 2210 is used for hardware, 2211 for software and 2212 for nothing usable. Each
  // row has its own help id. In these rows the disable box is enabled only when hardware is
  // usable, and it is checked only when it is also enabled. Show-nothing is on when the adapter is
  // left black or nothing usable remains. Usage is off only in the second of these cases.
  const Case cases[] = {
      {"hardware", kHardwareOnly, false, false, 2210, 2200, {true, false}, true, false},
      {"hardware, left black", kHardwareOnly, false, true, 2210, 2200, {true, false}, true, true},
      {"hardware disabled, software", {true, true, true, true}, true, false, 2211, 2207, {true, true}, true, false},
      {"hardware disabled, software unusable",
       {true, true, true, false},
       true,
       false,
       2212,
       2208,
       {true, true},
       false,
       true},
      {"hardware disabled, no software", kHardwareOnly, true, false, 2212, 2209, {true, true}, false, true},
      {"unusable hardware, software", {true, false, true, true}, false, false, 2211, 2201, {false, false}, true, false},
      {"unusable hardware and software",
       {true, false, true, false},
       false,
       false,
       2212,
       2202,
       {false, false},
       false,
       true},
      {"unusable hardware, no software",
       {true, false, false, false},
       false,
       false,
       2212,
       2203,
       {false, false},
       false,
       true},
      // The stored "Disable Hardware" of an adapter without hardware is not shown as checked.
      {"software only", kSoftwareOnly, true, false, 2211, 2204, {false, false}, true, false},
      {"unusable software only", {false, false, true, false}, false, false, 2212, 2205, {false, false}, false, true},
      {"nothing", {}, false, false, 2212, 2206, {false, false}, false, true},
  };
  const StringLoader strings = test::SaverStrings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row gives adapter 0 the same single 640 by 480 device, so only the flags vary between
    // rows.
    adapters_[0] = Adapter(0, c.rendering, {Device(DeviceType::Hardware, {Mode(640, 480)})});
    adapters_[0].disableHardware = c.disableHardware;
    adapters_[0].leaveBlack = c.leaveBlack;
    DisplayDialogLogic logic = Opened();
    const DisplayControls& shown = logic.Controls();
    EXPECT_EQ(shown.adapterName, "First Adapter");
    EXPECT_EQ(shown.renderingStringId, c.renderingText);
    EXPECT_EQ(shown.renderingText, strings(c.renderingText));
    EXPECT_EQ(shown.disableHardware.enabled, c.disableBox.enabled);
    EXPECT_EQ(shown.disableHardware.checked, c.disableBox.checked);
    EXPECT_EQ(shown.usageEnabled, c.usageEnabled);
    EXPECT_EQ(shown.showNothing, c.showNothing);
    // In every row the mode controls are enabled exactly when nothing is shown as "show nothing".
    EXPECT_EQ(shown.modeControlsEnabled, !c.showNothing);
    const DisplayHelpMessage help = logic.Help();
    EXPECT_EQ(help.stringId, c.help);
    EXPECT_EQ(help.text, strings(c.help));
    EXPECT_EQ(help.title, "First Adapter");
  }
}

TEST_F(DisplayDialog, MonitorWithoutAnAdapterCanShowNothing) {
  monitors_.push_back(Monitor(-1, "Plain Frame Buffer"));
  // Monitors 2 and 3 get tabs but no adapter: one has index -1, the other an index past the two
  // adapters.
  monitors_.push_back(Monitor(7, "Adapter Gone"));  // an index past the adapters is no adapter either
  DisplayDialogLogic logic = Opened();
  ASSERT_EQ(logic.TabLabels().size(), 4u);
  for (const std::size_t tab : {2u, 3u}) {
    logic.SelectTab(tab);
    const DisplayControls& shown = logic.Controls();
    EXPECT_EQ(shown.adapterName, monitors_[tab].adapterDescription);
    EXPECT_EQ(shown.renderingText, "The screen saver cannot be displayed on this monitor.");
    EXPECT_TRUE(shown.modes.empty());
    EXPECT_EQ(shown.selectedMode, -1);
    EXPECT_TRUE(shown.showNothing);
    EXPECT_FALSE(shown.usageEnabled);
    EXPECT_FALSE(shown.disableHardware.enabled);
    EXPECT_FALSE(shown.modeControlsEnabled);
    EXPECT_EQ(logic.Help().stringId, 2206u);
    EXPECT_EQ(logic.Help().title, monitors_[tab].adapterDescription);

    // On a monitor without an adapter these setters are ignored, so every adapter record compares
    // equal to the snapshot.
    const std::vector<AdapterRecord> before = adapters_;
    logic.SetDisableHardware(true);
    logic.ChooseShowNothing(false);
    logic.SelectMode(0);
    EXPECT_EQ(adapters_, before) << "the disabled controls change nothing";
  }
}

TEST_F(DisplayDialog, DisablingTheOnlyHardwareLeavesNothingToShow) {
  const AdapterRecord other = adapters_[1];
  DisplayDialogLogic logic = Opened();
  EXPECT_EQ(logic.Controls().renderingText, "The screen saver can use hardware 3D rendering on this monitor.");
  EXPECT_FALSE(logic.Controls().showNothing);

  // With hardware disabled and no software, nothing can render. The controls show "nothing" while
  // the adapter's own leaveBlack choice stays false.
  logic.SetDisableHardware(true);
  EXPECT_TRUE(adapters_[0].disableHardware);
  EXPECT_EQ(logic.Controls().renderingStringId, kRenderingNoneStringId);
  EXPECT_EQ(logic.Controls().renderingText, "The screen saver cannot be displayed on this monitor.");
  EXPECT_TRUE(logic.Controls().disableHardware.checked);
  EXPECT_FALSE(logic.Controls().usageEnabled);
  EXPECT_TRUE(logic.Controls().showNothing);
  EXPECT_FALSE(logic.Controls().modeControlsEnabled);
  EXPECT_FALSE(adapters_[0].leaveBlack) << "only shown as nothing; the choice itself stays";

  // Turning hardware back on restores the hardware text and usage. The other adapter's record is
  // never touched.
  logic.SetDisableHardware(false);
  EXPECT_FALSE(adapters_[0].disableHardware);
  EXPECT_EQ(logic.Controls().renderingStringId, kRenderingHardwareStringId);
  EXPECT_TRUE(logic.Controls().usageEnabled);
  EXPECT_FALSE(logic.Controls().showNothing);
  EXPECT_EQ(adapters_[1], other);
}

TEST_F(DisplayDialog, ModeListOffersTheDevicesModesAndSelectsThePreferredOne) {
  // "Automatic" comes first and carries index -1. The device's modes follow in order, each
  // carrying its own index, so a mode's list position is its index plus 1.
  const std::vector<DisplayModeEntry> expected = {{"Automatic", -1},
                                                  {"640 by 480, 32 bit color", 0},
                                                  {"800 by 600, 32 bit color", 1},
                                                  {"1024 by 768, 16 bit color", 2}};
  struct Case {
    const char* name;
    std::uint32_t width, height, format;
    int selected;
  };
  // The preference selects an entry only when width, height and format all match one mode. Format
  // 21 matches neither of the 800 by 600 candidates here, so it shows as "Automatic" at position
  // 0. A size the adapter no longer offers does the same. All zeros means "Automatic".
  const Case cases[] = {
      {"automatic", 0, 0, 0, 0},
      {"800 by 600", 800, 600, 22, 2},
      {"16-bit mode", 1024, 768, 23, 3},
      {"same size, other format", 800, 600, 21, 0},
      {"a mode the adapter lost", 1600, 1200, 22, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    adapters_[0].preferredWidth = c.width;
    adapters_[0].preferredHeight = c.height;
    adapters_[0].preferredFormat = c.format;
    DisplayDialogLogic logic = Opened();
    EXPECT_EQ(logic.Controls().modes, expected);
    EXPECT_EQ(logic.Controls().selectedMode, c.selected);
    EXPECT_EQ(adapters_[0].preferredWidth, c.width) << "showing the list changes no preference";
  }
}

// A mode larger than the monitor would only be drawn and shrunk: the list
// leaves it out, and a preference for it shows as "Automatic".
TEST_F(DisplayDialog, ModeListOffersOnlyModesThatFitTheMonitor) {
  struct Case {
    const char* monitor;
    ScreenRect rect;
    std::vector<DisplayModeEntry> modes;
  };
  // Modes wider or taller than the monitor's rectangle are dropped, while equal sizes are kept.
  // The third rectangle leaves room for 640 by 480 but not for 600 rows. An empty rectangle counts
  // as unknown size and keeps every mode.
  const Case cases[] = {
      {"larger than every mode", {0, 0, 1920, 1080}, {{"Automatic", -1}, {"640 by 480, 32 bit color", 0},
                                                      {"800 by 600, 32 bit color", 1}, {"1024 by 768, 16 bit color", 2}}},
      {"as large as a mode", {0, 0, 1024, 768}, {{"Automatic", -1}, {"640 by 480, 32 bit color", 0},
                                                 {"800 by 600, 32 bit color", 1}, {"1024 by 768, 16 bit color", 2}}},
      {"wide enough, too low for 800 by 600", {960, 0, 1920, 540}, {{"Automatic", -1}, {"640 by 480, 32 bit color", 0}}},
      {"one pixel", {0, 0, 1, 1}, {{"Automatic", -1}}},
      {"of unknown size", {}, {{"Automatic", -1}, {"640 by 480, 32 bit color", 0},
                               {"800 by 600, 32 bit color", 1}, {"1024 by 768, 16 bit color", 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.monitor);
    adapters_[0].preferredWidth = 1024;
    adapters_[0].preferredHeight = 768;
    adapters_[0].preferredFormat = static_cast<std::uint32_t>(DisplayFormat::R5G6B5);
    monitors_[0].screenRect = c.rect;
    DisplayDialogLogic logic = Opened();
    EXPECT_EQ(logic.Controls().modes, c.modes);
    // The preferred 1024 by 768 16-bit mode is at position 3 when all four entries are listed.
    // When it is filtered out, the preference shows as "Automatic".
    const int preferred = c.modes.size() == 4 ? 3 : 0;
    EXPECT_EQ(logic.Controls().selectedMode, preferred);
    if (c.modes.size() > 1) {
      // List position 1 is always the 640 by 480 mode here, and selecting it writes that mode's
      // width into the preference.
      logic.SelectMode(1);  // the entry keeps its mode's index
      EXPECT_EQ(adapters_[0].preferredWidth, 640u);
    }
  }
}

TEST_F(DisplayDialog, ModeListComesFromTheDeviceInUse) {
  // A second, software device with one mode is added, and currentDevice points at it, so the list
  // comes from that device.
  adapters_[0].devices[adapters_[0].deviceCount++] = Device(DeviceType::Software, {Mode(1152, 864)});
  adapters_[0].currentDevice = 1;
  EXPECT_EQ(Opened().Controls().modes,
            (std::vector<DisplayModeEntry>{{"Automatic", -1}, {"1152 by 864, 32 bit color", 0}}));

  // A current device past deviceCount falls back to device 0 and its three modes.
  adapters_[0].currentDevice = 5;  // past the devices: the first one
  EXPECT_EQ(Opened().Controls().modes.size(), 4u);

  // With no devices only "Automatic" remains.
  adapters_[0].deviceCount = 0;
  EXPECT_EQ(Opened().Controls().modes, (std::vector<DisplayModeEntry>{{"Automatic", -1}}));
}

TEST_F(DisplayDialog, ChoosingAModeSetsThePreference) {
  DisplayDialogLogic logic = Opened();
  // Position 3 maps to mode index 2, the 1024 by 768 16-bit mode, and all three preferred fields
  // are written from it.
  logic.SelectMode(3);
  EXPECT_EQ(adapters_[0].preferredWidth, 1024u);
  EXPECT_EQ(adapters_[0].preferredHeight, 768u);
  EXPECT_EQ(adapters_[0].preferredFormat, static_cast<std::uint32_t>(DisplayFormat::R5G6B5));
  EXPECT_EQ(logic.Controls().selectedMode, 3);

  // Positions past the list and -1 are ignored, so both the preference and the selection stay as
  // they were.
  logic.SelectMode(4);   // no such entry
  logic.SelectMode(-1);  // none
  EXPECT_EQ(adapters_[0].preferredWidth, 1024u);
  EXPECT_EQ(logic.Controls().selectedMode, 3);

  // "Automatic" zeroes width, height and format on adapter 0 only.
  logic.SelectMode(0);
  EXPECT_EQ(adapters_[0].preferredWidth, 0u);
  EXPECT_EQ(adapters_[0].preferredHeight, 0u);
  EXPECT_EQ(adapters_[0].preferredFormat, 0u);
  EXPECT_EQ(adapters_[1].preferredWidth, 0u);
}

TEST_F(DisplayDialog, EachTabEditsItsOwnMonitor) {
  DisplayDialogLogic logic = Opened();
  logic.SelectTab(1);
  EXPECT_EQ(logic.MonitorShown(), std::optional<std::size_t>(1));
  EXPECT_EQ(logic.Controls().adapterName, "Second Adapter");
  EXPECT_EQ(logic.Controls().modes.size(), 2u);
  logic.SelectMode(1);
  logic.ChooseShowNothing(true);
  EXPECT_FALSE(logic.Controls().modeControlsEnabled);
  // A tab index past the monitors is ignored, so the shown monitor stays 1.
  logic.SelectTab(2);  // no third monitor: stays
  EXPECT_EQ(logic.MonitorShown(), std::optional<std::size_t>(1));

  EXPECT_EQ(adapters_[1].preferredWidth, 1280u);
  EXPECT_TRUE(adapters_[1].leaveBlack);
  EXPECT_EQ(adapters_[0].preferredWidth, 0u);
  EXPECT_FALSE(adapters_[0].leaveBlack);

  // Switching tabs rereads the monitor's own record, so the show-nothing choice made on tab 1 is
  // shown again.
  logic.SelectTab(0);
  EXPECT_FALSE(logic.Controls().showNothing);
  logic.SelectTab(1);
  EXPECT_TRUE(logic.Controls().showNothing) << "the tab shows its monitor's choice again";
  logic.ChooseShowNothing(false);
  EXPECT_FALSE(adapters_[1].leaveBlack);
  EXPECT_TRUE(logic.Controls().modeControlsEnabled);
}

// Dialog 200 offers neither the usage radios nor reverse order. Their setters and SelectTab do
// nothing, and the mode controls stay enabled even though leaveBlack is set.
TEST_F(DisplayDialog, DialogWithoutTabsHasNoUsageOrReverseOrder) {
  adapters_.resize(1);
  monitors_[1].adapterIndex = -1;
  adapters_[0].leaveBlack = true;
  reverseOrder_ = 1;
  DisplayDialogLogic logic = Opened();
  ASSERT_EQ(logic.DialogId(), 200);
  EXPECT_TRUE(logic.Controls().modeControlsEnabled) << "no \"nothing\" radio to turn them off";
  EXPECT_FALSE(logic.Controls().reverseOrder);
  logic.ChooseShowNothing(false);
  logic.SetReverseOrder(false);
  logic.SelectTab(1);
  EXPECT_TRUE(adapters_[0].leaveBlack);
  EXPECT_EQ(reverseOrder_, 1u);
  EXPECT_EQ(logic.MonitorShown(), std::optional<std::size_t>(0));
}

TEST_F(DisplayDialog, ReverseOrderFollowsTheCheckBox) {
  // Any nonzero value reads as checked. Setting the box writes exactly 1 or 0.
  reverseOrder_ = 7;  // any value but 0 is on
  DisplayDialogLogic logic = Opened();
  EXPECT_TRUE(logic.Controls().reverseOrder);
  logic.SetReverseOrder(false);
  EXPECT_EQ(reverseOrder_, 0u);
  logic.SetReverseOrder(true);
  EXPECT_EQ(reverseOrder_, 1u);
  EXPECT_TRUE(logic.Controls().reverseOrder);
}

TEST_F(DisplayDialog, CancelRestoresEveryRecordAndOkKeepsThem) {
  adapters_[0].preferredWidth = 800;
  adapters_[0].preferredHeight = 600;
  adapters_[0].preferredFormat = 22;
  const std::vector<AdapterRecord> before = adapters_;
  // The same edits are run twice, once ending in Cancel and once in Ok. Cancel restores every
  // record and the reverse-order flag from the snapshot taken at Initialize. After Ok there is no
  // snapshot left, so a later Cancel changes nothing.
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    adapters_ = before;
    reverseOrder_ = 0;
    DisplayDialogLogic logic = Opened();
    logic.SelectMode(0);
    logic.SetDisableHardware(true);
    logic.SelectTab(1);
    logic.ChooseShowNothing(true);
    logic.SetReverseOrder(true);
    if (ok) {
      logic.Ok();
      EXPECT_EQ(adapters_[0].preferredWidth, 0u);
      EXPECT_TRUE(adapters_[0].disableHardware);
      EXPECT_TRUE(adapters_[1].leaveBlack);
      EXPECT_EQ(reverseOrder_, 1u);
      logic.Cancel();  // after OK there is nothing left to restore
      EXPECT_TRUE(adapters_[1].leaveBlack);
    } else {
      logic.Cancel();
      EXPECT_EQ(adapters_, before);
      EXPECT_EQ(reverseOrder_, 0u);
    }
  }
}

// The dialog's OK and Cancel act on the records; the configuration dialog's
// decide what reaches the store.
TEST_F(DisplayDialog, StoreGetsTheChangesOnlyThroughBothOks) {
  struct Case {
    bool displayOk;
    bool configOk;
    std::uint32_t storedWidth;
    std::uint32_t storedLeaveBlack;
    std::uint32_t storedReverse;
  };
  // Only display OK followed by configuration OK stores 800, leave-black 1 and reverse 1. In every
  // other row the configuration's Cancel, or the display Cancel, leaves the records as they were
  // and the stored values at 640, 0, 0.
  const Case cases[] = {
      {true, true, 800, 1, 1},
      {true, false, 640, 0, 0},
      {false, true, 640, 0, 0},
      {false, false, 640, 0, 0},
  };
  adapters_[0].preferredWidth = 640;
  adapters_[0].preferredHeight = 480;
  adapters_[0].preferredFormat = 22;
  const std::vector<AdapterRecord> before = adapters_;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.displayOk ? "display OK" : "display Cancel") +
                 (c.configOk ? ", configuration OK" : ", configuration Cancel"));
    std::filesystem::remove(file_);
    adapters_ = before;
    reverseOrder_ = 0;
    SettingsStore store(file_);
    ApplicationSettings settings(store);
    // The display dialog obtained from the configuration dialog works on the same tables, so its
    // Ok changes the records that the configuration's Ok writes and its Cancel restores.
    ConfigDialogLogic config(settings, Tables(), "Tessaloom", {false, test::SaverStrings()});
    config.Initialize();

    DisplayDialogLogic display = config.DisplaySettings();
    display.Initialize();
    // List position 2 is mode index 1, 800 by 600.
    display.SelectMode(2);  // 800 by 600
    display.ChooseShowNothing(true);
    display.SetReverseOrder(true);
    c.displayOk ? display.Ok() : display.Cancel();
    if (c.configOk) {
      EXPECT_TRUE(config.Ok().ok());
    } else {
      config.Cancel();
    }
    if (c.configOk) {
      EXPECT_EQ(StoredScreen(0, "Width"), c.storedWidth);
      EXPECT_EQ(StoredScreen(0, "Leave Black"), c.storedLeaveBlack);
      // The reverse-order flag is stored as "AllScreensSame".
      EXPECT_EQ(Stored("AllScreensSame"), c.storedReverse);
    } else {
      EXPECT_FALSE(std::filesystem::exists(file_)) << "the configuration's Cancel writes nothing";
    }
    // Whichever path is taken, the records end up holding what the store holds.
    EXPECT_EQ(adapters_[0].preferredWidth, c.storedWidth) << "the records hold what the store holds";
    EXPECT_EQ(adapters_[0].leaveBlack, c.storedLeaveBlack != 0);
    EXPECT_EQ(reverseOrder_, c.storedReverse);
  }
}

TEST_F(DisplayDialog, HelpTextIsCutAt500Characters) {
  // Builds 490 one-byte characters followed by 20 two-byte ones: 510 characters in 530 bytes.
  // Cutting at 500 characters keeps 490 plus 10 of the two-byte characters, 510 bytes, without
  // splitting any character.
  std::string utf8Long(490, 'a');
  for (int i = 0; i < 20; ++i) utf8Long += "\xC3\xA9";  // "é", two bytes each
  DisplayDialogLogic logic(Tables(), {false, [&](std::uint32_t) { return std::optional<std::string>(utf8Long); }});
  logic.Initialize();
  const DisplayHelpMessage help = logic.Help();
  EXPECT_EQ(help.text, utf8Long.substr(0, 490 + 10 * 2));

  // Without a string loader the string ids are still chosen, and every text is empty.
  DisplayDialogLogic withoutStrings(Tables(), {});
  withoutStrings.Initialize();
  EXPECT_EQ(withoutStrings.Help().stringId, 2200u);
  EXPECT_EQ(withoutStrings.Help().text, "");
  EXPECT_EQ(withoutStrings.Controls().renderingText, "");
}

TEST_F(DisplayDialog, NoMonitorAtAllShowsNothing) {
  // With no monitors the two adapters still give dialog 201, but there are no tabs and no monitor
  // is shown. Every setter is then ignored.
  monitors_.clear();
  DisplayDialogLogic logic = Opened();
  EXPECT_EQ(logic.DialogId(), 201);
  EXPECT_TRUE(logic.TabLabels().empty());
  EXPECT_EQ(logic.MonitorShown(), std::nullopt);
  EXPECT_EQ(logic.Controls().adapterName, "");
  EXPECT_EQ(logic.Controls().renderingStringId, kRenderingNoneStringId);
  EXPECT_TRUE(logic.Controls().modes.empty());
  EXPECT_EQ(logic.Help().stringId, 2206u);
  logic.SelectTab(0);
  logic.SetDisableHardware(true);
  EXPECT_FALSE(adapters_[0].disableHardware);
}

}  // namespace
}  // namespace tl
