#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "host/device_list.h"
#include "tests/host_saver/fake_graphics_system.h"

namespace tl {
namespace {

using test::FakeAdapter;
using test::FakeGraphicsSystem;
using test::Mode;

constexpr DeviceCaps kTnL{.hardwareTransformAndLighting = true, .pureDevice = true, .bumpEnvMap = true};
constexpr DeviceCaps kNoTnL{.bumpEnvMap = true};

std::vector<std::pair<std::uint32_t, std::uint32_t>> Sizes(const DeviceRecord& device) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
  for (std::uint32_t m = 0; m < device.modeCount; ++m)
    sizes.emplace_back(device.modes[m].width, device.modes[m].height);
  return sizes;
}

class DeviceListTest : public ::testing::Test {
 protected:
  std::vector<AdapterRecord> adapters_;
  std::vector<MonitorRecord> monitors_ = {{.monitorHandle = 11}, {.monitorHandle = 22}};
  DeviceListOptions options_;
};

TEST_F(DeviceListTest, ModesAreFilteredCollapsedAndSortedAndMonitorsLinkedBothWays) {
  FakeAdapter adapter;
  adapter.monitorHandle = 22;  // the second monitor
  adapter.modes = {Mode(1280, 1024, 75), Mode(800, 600),  Mode(640, 480, 60), Mode(1280, 1024, 60), Mode(640, 400),
                   Mode(320, 240),       Mode(1024, 384), Mode(640, 480, 75), Mode(1024, 768)};
  adapter.types = {{DeviceType::Hardware, kTnL}, {DeviceType::Software, kNoTnL}};
  FakeGraphicsSystem system({adapter});

  ASSERT_EQ(ListDevices(system, options_, {}, adapters_, monitors_), kSuccess);
  ASSERT_EQ(adapters_.size(), 1u);
  const AdapterRecord& record = adapters_[0];
  EXPECT_EQ(record.monitorIndex, 1);
  EXPECT_EQ(monitors_[1].adapterIndex, 0);
  EXPECT_EQ(monitors_[0].adapterIndex, -1);
  EXPECT_EQ(record.identifier.description, "Fake adapter 0");
  ASSERT_EQ(record.deviceCount, 2u);
  EXPECT_TRUE(record.hasHardware && record.hasUsableHardware && record.hasSoftware && record.hasUsableSoftware);

  const DeviceRecord& hal = record.devices[0];
  EXPECT_EQ(hal.deviceType, DeviceType::Hardware);
  EXPECT_EQ(hal.typeName, "HAL");
  using Sizes_t = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  EXPECT_EQ(Sizes(hal), (Sizes_t{{640, 400}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}}));
  EXPECT_EQ(hal.currentMode, 1u);  // 640 × 480
  EXPECT_TRUE(hal.canDoWindowed && hal.windowed);
  EXPECT_EQ(hal.modes[0].behaviour, kPureDevice | kHardwareVertexProcessing);
  EXPECT_EQ(hal.modes[0].depthStencilFormat, DisplayFormat::Unknown);  // no depth buffer asked for

  const DeviceRecord& sw = record.devices[1];
  EXPECT_EQ(sw.typeName, "SW");
  EXPECT_EQ(sw.modes[0].behaviour, kSoftwareVertexProcessing);
}

TEST_F(DeviceListTest, RefusedDevicesCountAsPresentButNotUsable) {
  FakeAdapter adapter;
  adapter.monitorHandle = 11;
  adapter.modes = {Mode(1024, 768)};
  adapter.types = {{DeviceType::Hardware, kTnL}};
  FakeGraphicsSystem system({adapter});
  const AcceptDeviceFunction refuseAll = [](const DeviceCaps&, std::uint32_t, DisplayFormat) {
    return kGenericFailure;
  };
  ListDevices(system, options_, refuseAll, adapters_, monitors_);
  EXPECT_TRUE(adapters_[0].hasHardware);
  EXPECT_FALSE(adapters_[0].hasUsableHardware);
  EXPECT_EQ(adapters_[0].deviceCount, 0u);
  EXPECT_EQ(BestAdapter(monitors_, adapters_), -1);
}

TEST_F(DeviceListTest, BehaviourFallsFromPureToHardwareToMixedToSoftware) {
  struct Case {
    DeviceCaps caps;
    std::uint32_t refused;  // flags the application refuses
    std::optional<std::uint32_t> chosen;
  };
  const std::vector<Case> cases = {
      {kTnL, 0, kPureDevice | kHardwareVertexProcessing},
      {kTnL, kPureDevice, kHardwareVertexProcessing},
      {kTnL, kPureDevice | kHardwareVertexProcessing, kMixedVertexProcessing},
      {kTnL, kPureDevice | kHardwareVertexProcessing | kMixedVertexProcessing, kSoftwareVertexProcessing},
      {DeviceCaps{.hardwareTransformAndLighting = true}, 0, kHardwareVertexProcessing},
      {kNoTnL, 0, kSoftwareVertexProcessing},
      {kNoTnL, kSoftwareVertexProcessing, std::nullopt},
  };
  for (const Case& c : cases) {
    const AcceptDeviceFunction accept = [&](const DeviceCaps&, std::uint32_t behaviour, DisplayFormat) {
      return (behaviour & c.refused) != 0 ? kGenericFailure : kSuccess;
    };
    EXPECT_EQ(ChooseBehaviour(c.caps, DisplayFormat::X8R8G8B8, accept), c.chosen) << c.refused;
  }
}

TEST_F(DeviceListTest, DepthFormatsFollowTheBitsAskedFor) {
  FakeAdapter adapter;
  adapter.monitorHandle = 11;
  adapter.modes = {Mode(800, 600)};
  adapter.types = {{DeviceType::Software, kNoTnL}};
  adapter.depthFormats = {DisplayFormat::D24S8, DisplayFormat::D24X8, DisplayFormat::D32};
  FakeGraphicsSystem system({adapter});
  struct Case {
    std::uint32_t depthBits, stencilBits;
    std::optional<DisplayFormat> chosen;
  };
  for (const Case& c : std::vector<Case>{{16, 0, DisplayFormat::D24X8},
                                         {16, 1, DisplayFormat::D24S8},
                                         {32, 0, DisplayFormat::D32},
                                         {32, 1, std::nullopt}}) {
    options_.minDepthBits = c.depthBits;
    options_.minStencilBits = c.stencilBits;
    EXPECT_EQ(ChooseDepthFormat(system, options_, 0, DeviceType::Software, DisplayFormat::X8R8G8B8), c.chosen);
  }
  // A depth buffer that cannot be had leaves the device without modes.
  options_.useDepthBuffer = true;
  ListDevices(system, options_, {}, adapters_, monitors_);
  EXPECT_TRUE(adapters_[0].hasSoftware);
  EXPECT_FALSE(adapters_[0].hasUsableSoftware);
  // With the usual bits the first listed format that exists is taken.
  options_.minDepthBits = 16;
  options_.minStencilBits = 0;
  ListDevices(system, options_, {}, adapters_, monitors_);
  ASSERT_EQ(adapters_[0].deviceCount, 1u);
  EXPECT_EQ(adapters_[0].devices[0].modes[0].depthStencilFormat, DisplayFormat::D24X8);
}

TEST(BestAdapter, HardwareAtOnceElseTheLastSoftware) {
  std::vector<AdapterRecord> adapters(4);
  adapters[0].hasUsableSoftware = true;
  adapters[1].hasUsableSoftware = true;
  adapters[2].hasUsableHardware = true;
  std::vector<MonitorRecord> monitors = {{.adapterIndex = 0}, {.adapterIndex = -1}, {.adapterIndex = 1},
                                         {.adapterIndex = 2}, {.adapterIndex = 3},  {.adapterIndex = 9}};
  EXPECT_EQ(BestAdapter(monitors, adapters), 2);
  adapters[2].hasUsableHardware = false;
  EXPECT_EQ(BestAdapter(monitors, adapters), 1);
  adapters[0].hasUsableSoftware = adapters[1].hasUsableSoftware = false;
  EXPECT_EQ(BestAdapter(monitors, adapters), -1);
}

AdapterRecord AdapterWith(std::initializer_list<DeviceType> types) {
  AdapterRecord adapter;
  for (const DeviceType type : types) adapter.devices[adapter.deviceCount++].deviceType = type;
  return adapter;
}

// Under xscreensaver each monitor's window is a saver process of its own; it
// takes the monitor its window covers most.
TEST(MonitorOfRect, TheMonitorCoveredMostTheFirstOfEqualsElseTheFirst) {
  // Two monitors side by side and a third overlapping the second (a mirror of part of it).
  const std::vector<MonitorRecord> monitors = {
      {.screenRect = {0, 0, 640, 480}}, {.screenRect = {640, 0, 1280, 480}}, {.screenRect = {960, 0, 1280, 240}}};
  struct Case {
    const char* what;
    ScreenRect window;
    std::int32_t monitor;
  } const cases[] = {
      {"exactly the first", {0, 0, 640, 480}, 0},
      {"exactly the second", {640, 0, 1280, 480}, 1},
      {"inside the third, which the second holds: the first of equals", {1000, 10, 1100, 100}, 1},
      {"mostly on the second", {600, 0, 1240, 480}, 1},
      {"mostly on the first", {0, 0, 700, 480}, 0},
      {"half and half: the first of equals", {320, 0, 960, 480}, 0},
      {"touching the second's edge only", {1280, 0, 1400, 100}, 0},
      {"off every monitor", {2000, 2000, 2100, 2100}, 0},
      {"empty", {700, 10, 700, 10}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(MonitorOfRect(monitors, c.window), c.monitor) << c.what;
  EXPECT_EQ(MonitorOfRect({}, {0, 0, 10, 10}), -1);
}

// Each monitor's process decides alone, from the same settings, whether it
// plays the music: the first monitor that shows the project does.
TEST(MusicMonitor, TheFirstMonitorThatShowsTheProject) {
  struct Case {
    const char* what;
    std::function<void(std::vector<AdapterRecord>&)> settings;
    bool oneScreenOnly;
    std::array<bool, 3> plays;
    std::int32_t music;
  } const cases[] = {
      {"every monitor plays", [](auto&) {}, false, {true, true, true}, 0},
      {"the first left black", [](auto& a) { a[0].leaveBlack = true; }, false, {false, true, true}, 1},
      {"the first two left black",
       [](auto& a) { a[0].leaveBlack = a[1].leaveBlack = true; },
       false,
       {false, false, true},
       2},
      {"all left black",
       [](auto& a) { a[0].leaveBlack = a[1].leaveBlack = a[2].leaveBlack = true; },
       false,
       {false, false, false},
       -1},
      {"no device on the first", [](auto& a) { a[0].deviceCount = 0; }, false, {false, true, true}, 1},
      {"hardware turned off where only hardware exists",
       [](auto& a) {
         a[0].disableHardware = true;
         a[0].hasUsableSoftware = false;
       },
       false,
       {false, true, true},
       1},
      {"one screen only: the best adapter (the first with hardware)",
       [](auto& a) { a[0].hasUsableHardware = false; },
       true,
       {false, true, false},
       1},
      {"one screen only, every adapter in software: the last",
       [](auto& a) {
         for (AdapterRecord& adapter : a) adapter.hasUsableHardware = false;
       },
       true,
       {false, false, true},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<AdapterRecord> adapters(3, AdapterWith({DeviceType::Hardware, DeviceType::Software}));
    for (AdapterRecord& adapter : adapters) adapter.hasUsableHardware = adapter.hasUsableSoftware = true;
    c.settings(adapters);
    const std::vector<MonitorRecord> monitors = {{.adapterIndex = 0}, {.adapterIndex = 1}, {.adapterIndex = 2}};
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_EQ(MonitorPlays(monitors, adapters, i, c.oneScreenOnly), c.plays[i]) << i;
    EXPECT_EQ(MusicMonitor(monitors, adapters, c.oneScreenOnly), c.music);
    // The screen each would be in a full-screen run: counted over the monitors that show the project.
    std::int32_t screen = 0;
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(ScreenOfMonitor(monitors, adapters, i, c.oneScreenOnly), c.plays[i] ? screen : -1) << i;
      screen += c.plays[i] ? 1 : 0;
    }
  }
  // A monitor without an adapter shows nothing.
  const std::vector<AdapterRecord> adapters(1, AdapterWith({DeviceType::Software}));
  const std::vector<MonitorRecord> monitors = {{.adapterIndex = -1}, {.adapterIndex = 5}};
  EXPECT_EQ(MusicMonitor(monitors, adapters, false), -1);
}

TEST(FullScreenDevice, HardwareUnlessDisabledThenSoftwareThenReference) {
  AdapterRecord both = AdapterWith({DeviceType::Hardware, DeviceType::Software, DeviceType::Reference});
  EXPECT_EQ(ChooseFullScreenDevice(both, false), 0u);
  both.disableHardware = true;
  EXPECT_EQ(ChooseFullScreenDevice(both, true), 1u);  // a reference device never replaces a software one
  AdapterRecord hardwareAndReference = AdapterWith({DeviceType::Hardware, DeviceType::Reference});
  hardwareAndReference.disableHardware = true;
  EXPECT_EQ(ChooseFullScreenDevice(hardwareAndReference, false), std::nullopt);
  EXPECT_EQ(ChooseFullScreenDevice(hardwareAndReference, true), 1u);
}

DeviceRecord DeviceWithModes(DeviceType type, std::initializer_list<ModeRecord> modes) {
  DeviceRecord device;
  device.deviceType = type;
  for (const ModeRecord& mode : modes) device.modes[device.modeCount++] = mode;
  return device;
}

constexpr DisplayFormat X8 = DisplayFormat::X8R8G8B8;
constexpr DisplayFormat R565 = DisplayFormat::R5G6B5;

TEST(FullScreenMode, PreferredWhenItExistsElseTheDesktopsElseTheLargest) {
  const DeviceRecord device =
      DeviceWithModes(DeviceType::Hardware, {{640, 480, X8}, {1024, 768, R565}, {1024, 768, X8}, {1280, 1024, X8}});
  AdapterRecord adapter;
  adapter.desktopMode = {1024, 768, 60, X8};
  EXPECT_EQ(ChooseFullScreenMode(adapter, device), 2u);
  adapter.preferredWidth = 640;
  adapter.preferredHeight = 480;
  adapter.preferredFormat = static_cast<std::uint32_t>(X8);
  EXPECT_EQ(ChooseFullScreenMode(adapter, device), 0u);
  adapter.preferredWidth = 800;  // a stored mode that no longer exists: the automatic choice
  adapter.preferredHeight = 600;
  EXPECT_EQ(ChooseFullScreenMode(adapter, device), 2u);
  adapter.desktopMode = {1920, 1200, 60, X8};  // the desktop's size is not listed: the largest
  EXPECT_EQ(ChooseFullScreenMode(adapter, device), 3u);
}

TEST(FullScreenMode, SoftwareTakesTheSmallestHeightButNot400PreferringSixteenBits) {
  const DeviceRecord device =
      DeviceWithModes(DeviceType::Software, {{640, 400, X8}, {640, 480, X8}, {640, 480, R565}, {800, 600, X8}});
  AdapterRecord adapter;
  adapter.desktopMode = {800, 600, 60, X8};
  EXPECT_EQ(ChooseFullScreenMode(adapter, device), 2u);
}

TEST(NextLowerMode, SixteenBitsOfTheSameSizeFirstThenTheLargestSmallerArea) {
  DeviceRecord device = DeviceWithModes(
      DeviceType::Hardware, {{640, 480, X8}, {800, 600, R565}, {800, 600, X8}, {1024, 768, X8}, {1280, 720, X8}});
  device.currentMode = 3;  // 1024 × 768 (786 432 pixels; 1280 × 720 has 921 600)
  ASSERT_TRUE(NextLowerMode(device));
  EXPECT_EQ(device.currentMode, 2u);  // 800 × 600 in 32 bits beats the 16-bit one of the same area
  ASSERT_TRUE(NextLowerMode(device));
  EXPECT_EQ(device.currentMode, 1u);  // the same size in 16 bits
  ASSERT_TRUE(NextLowerMode(device));
  EXPECT_EQ(device.currentMode, 0u);
  EXPECT_FALSE(NextLowerMode(device));
  EXPECT_EQ(device.currentMode, 0u);
  device.currentMode = kNoSelection;
  EXPECT_FALSE(NextLowerMode(device));
}

}  // namespace
}  // namespace tl
