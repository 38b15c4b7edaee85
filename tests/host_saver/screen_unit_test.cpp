// Full-screen and windowed screen units on a graphics system of tables: the
// device and mode chosen, the fall back to lower modes, and the lower mode
// kept as the preference.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/app_settings.h"
#include "host/d3d_screensaver.h"
#include "host/screen_settings.h"
#include "platform/gpu/headless.h"
#include "tests/host_saver/fake_graphics_system.h"
#include "tests/settings/settings_test_support.h"

namespace tl {
namespace {

// Devices can be made up to a width; every attempt is counted.
class LimitedGraphicsSystem final : public GraphicsSystem {
 public:
  std::uint32_t AdapterCount() const override { return 1; }
  AdapterIdentifier GetAdapterIdentifier(std::uint32_t) const override { return {}; }
  std::uint64_t AdapterMonitor(std::uint32_t) const override { return 1; }
  DisplayMode AdapterDisplayMode(std::uint32_t) const override { return {1280, 1024, 60, DisplayFormat::X8R8G8B8}; }
  std::vector<DisplayMode> AdapterModes(std::uint32_t, DisplayFormat) const override { return {}; }
  std::optional<DeviceCaps> GetDeviceCaps(std::uint32_t, DeviceType) const override { return DeviceCaps{}; }
  bool CheckDeviceType(std::uint32_t, DeviceType, DisplayFormat, DisplayFormat backBuffer, bool) const override {
    return Is32BitFormat(backBuffer);
  }
  bool CheckDepthFormat(std::uint32_t, DeviceType, DisplayFormat, DisplayFormat, DisplayFormat depth) const override {
    return depth == DisplayFormat::D16;
  }
  bool CheckTextureFormat(std::uint32_t, DeviceType, DisplayFormat, gpu::Format) const override { return true; }
  HResult CreateDevice(std::uint32_t, DeviceType type, const SaverWindow&, std::uint32_t,
                       PresentationParameters& parameters, std::unique_ptr<gpu::Device>& device) override {
    attempts.push_back(parameters.backBufferWidth);
    types.push_back(type);
    if (parameters.backBufferWidth > maxWidth) return kOutOfVideoMemory;
    auto made = gpu::CreateHeadlessDevice(16, 16);
    if (!made) return kGenericFailure;
    device = std::move(*made);
    return kSuccess;
  }

  std::uint32_t maxWidth = 4096;
  std::vector<std::uint32_t> attempts;
  std::vector<DeviceType> types;
};

constexpr DisplayFormat X8 = DisplayFormat::X8R8G8B8;

class UnitHost final : public CD3DScreensaver {
 public:
  UnitHost(SettingsStore& store, LimitedGraphicsSystem*& system) {
    auto owned = std::make_unique<LimitedGraphicsSystem>();
    system = owned.get();
    graphics_ = std::move(owned);
    settingsKey_ = std::string(kSettingsKeyPath);
    settingsStore_ = &store;
    useDepthBuffer_ = true;  // as the application has it
    mainWindow_ = std::make_shared<SaverWindow>();
    monitors_ = {MonitorRecord{.adapterIndex = 0}};
    AdapterRecord adapter;
    adapter.monitorIndex = 0;
    adapter.identifier.deviceIdentifier.data1 = 0x5EED;
    adapter.desktopMode = {1280, 1024, 60, X8};
    adapter.deviceWindow = mainWindow_;
    adapters_ = {adapter};
  }
  void AddDevice(DeviceType type, bool canDoWindowed = true) {
    AdapterRecord& adapter = adapters_[0];
    DeviceRecord& device = adapter.devices[adapter.deviceCount++];
    device.deviceType = type;
    device.canDoWindowed = canDoWindowed;
    for (const auto& [w, h] : {std::pair{640u, 480u}, {800u, 600u}, {1024u, 768u}, {1280u, 1024u}}) {
      device.modes[device.modeCount++] = {w, h, X8, kHardwareVertexProcessing, DisplayFormat::D16};
    }
  }
  HResult AcceptMode(gpu::Device&) override { return refuseModes ? kGenericFailure : kSuccess; }

  // Device resources: each call logged as "create N" or "restore N"; the
  // units named in failCreate and failRestore fail there.
  void SelectScreenUnitHook(std::size_t index) override { selected_ = index; }
  HResult CreateDeviceResources() override { return Resources("create ", failCreate); }
  HResult RestoreDeviceResources() override { return Resources("restore ", failRestore); }
  void AddUnits(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      ScreenUnit unit;
      auto made = gpu::CreateHeadlessDevice(16, 16);
      if (made) unit.device = std::move(*made);
      screenUnits_.push_back(std::move(unit));
    }
  }
  void CreateResources() { CreateAllDeviceResources(); }
  const std::vector<ScreenUnit>& Units() const { return screenUnits_; }
  std::vector<std::size_t> failCreate, failRestore;
  std::vector<std::string> calls;

  AdapterRecord& Adapter() { return adapters_[0]; }
  std::vector<MonitorRecord>& Monitors() { return monitors_; }
  std::vector<AdapterRecord>& Adapters() { return adapters_; }
  std::uint32_t& ReverseOrder() { return reverseOrder_; }
  HResult FullScreen(ScreenUnit& unit) { return CreateFullScreenUnit(unit); }
  HResult Windowed(ScreenUnit& unit) { return CreateWindowedUnit(unit); }

  bool refuseModes = false;

 private:
  HResult Resources(const std::string& what, const std::vector<std::size_t>& failing) {
    calls.push_back(what + std::to_string(selected_));
    return std::find(failing.begin(), failing.end(), selected_) != failing.end() ? kGenericFailure : kSuccess;
  }
  std::size_t selected_ = 0;
};

class ScreenUnitTest : public ::testing::Test {
 protected:
  test::TempFolder folder_;
  std::filesystem::path file_ = folder_ / "settings.reg";
  SettingsStore store_{file_};
  LimitedGraphicsSystem* system_ = nullptr;
  UnitHost host_{store_, system_};
};

TEST_F(ScreenUnitTest, AModeThatFailsFallsToTheNextLowerAndThatOneIsKept) {
  host_.AddDevice(DeviceType::Hardware);
  system_->maxWidth = 800;
  ScreenUnit unit;
  ASSERT_EQ(host_.FullScreen(unit), kSuccess);
  EXPECT_EQ(system_->attempts, (std::vector<std::uint32_t>{1280, 1024, 800}));
  ASSERT_NE(unit.device, nullptr);
  EXPECT_EQ(unit.presentation.backBufferWidth, 800u);
  EXPECT_EQ(unit.presentation.autoDepthStencilFormat, DisplayFormat::D16);
  EXPECT_EQ(unit.presentation.presentationInterval, 1u);
  EXPECT_EQ(host_.Adapter().preferredWidth, 800u);

  // The next start reads the preference and begins with it.
  SettingsStore next(file_);
  const std::optional<SettingsKey> key = OpenSettingsKey(next);
  ASSERT_TRUE(key);
  std::vector<AdapterRecord> fresh = {AdapterRecord{}};
  fresh[0].identifier.deviceIdentifier.data1 = 0x5EED;
  std::uint32_t reverse = 0;
  LoadScreenSettings(*key, ScreenTables{host_.Monitors(), fresh, reverse});
  EXPECT_EQ(fresh[0].preferredWidth, 800u);
  EXPECT_EQ(fresh[0].preferredHeight, 600u);
  EXPECT_EQ(fresh[0].preferredFormat, static_cast<std::uint32_t>(X8));

  host_.Adapters()[0].preferredWidth = fresh[0].preferredWidth;
  system_->attempts.clear();
  ScreenUnit again;
  ASSERT_EQ(host_.FullScreen(again), kSuccess);
  EXPECT_EQ(system_->attempts, (std::vector<std::uint32_t>{800}));
}

TEST_F(ScreenUnitTest, WhenNoModeWorksTheFailureIsReturnedAndNothingKept) {
  host_.AddDevice(DeviceType::Hardware);
  host_.refuseModes = true;  // every device is made, then refused by the application
  ScreenUnit unit;
  EXPECT_EQ(host_.FullScreen(unit), kGenericFailure);
  EXPECT_EQ(system_->attempts.size(), 4u);
  EXPECT_EQ(unit.device, nullptr);
  EXPECT_EQ(host_.Adapter().preferredWidth, 0u);
  SettingsStore fresh(file_);
  EXPECT_FALSE(OpenSettingsKey(fresh));
}

TEST_F(ScreenUnitTest, DisabledHardwareTakesTheSoftwareDeviceOrNone) {
  host_.AddDevice(DeviceType::Hardware);
  host_.Adapter().disableHardware = true;
  ScreenUnit unit;
  EXPECT_EQ(host_.FullScreen(unit), ErrNoAcceleratedDevice);
  EXPECT_EQ(host_.Windowed(unit), ErrNoAcceleratedDevice);  // a preview shows "No preview available"
  EXPECT_TRUE(system_->attempts.empty());

  host_.AddDevice(DeviceType::Software);
  ASSERT_EQ(host_.FullScreen(unit), kSuccess);
  ASSERT_EQ(host_.Windowed(unit), kSuccess);
  EXPECT_EQ(system_->types, (std::vector<DeviceType>{DeviceType::Software, DeviceType::Software}));
  EXPECT_TRUE(unit.presentation.windowed);
  EXPECT_EQ(unit.presentation.backBufferWidth, 0u);   // the window's size
  EXPECT_EQ(unit.presentation.backBufferFormat, X8);  // the desktop's format passes first
}

TEST_F(ScreenUnitTest, ADeviceThatCannotDrawInAWindowIsNotUsedForOne) {
  host_.AddDevice(DeviceType::Hardware, false);
  ScreenUnit unit;
  EXPECT_EQ(host_.Windowed(unit), ErrNoAcceleratedDevice);
  host_.AddDevice(DeviceType::Software, true);
  ASSERT_EQ(host_.Windowed(unit), kSuccess);
  EXPECT_EQ(system_->types.back(), DeviceType::Software);
}

// A unit whose resources fail sets the error; the units after it are still
// created and restored, each flagged as far as it got.
TEST_F(ScreenUnitTest, AUnitWhoseResourcesFailLeavesTheOthersCreatedAndRestored) {
  struct Case {
    std::vector<std::size_t> failCreate, failRestore;
    std::vector<std::string> calls;
    std::vector<bool> restored;
  };
  const Case cases[] = {
      {{}, {}, {"create 0", "restore 0", "create 1", "restore 1", "create 2", "restore 2"}, {true, true, true}},
      {{0}, {}, {"create 0", "create 1", "restore 1", "create 2", "restore 2"}, {false, true, true}},
      {{}, {1}, {"create 0", "restore 0", "create 1", "restore 1", "create 2", "restore 2"}, {true, false, true}},
      {{0, 2}, {1}, {"create 0", "create 1", "restore 1", "create 2"}, {false, false, false}},
  };
  for (const Case& c : cases) {
    LimitedGraphicsSystem* system = nullptr;
    UnitHost host(store_, system);
    host.AddUnits(3);
    host.failCreate = c.failCreate;
    host.failRestore = c.failRestore;
    host.CreateResources();
    EXPECT_EQ(host.calls, c.calls);
    std::vector<bool> restored;
    for (const ScreenUnit& unit : host.Units()) restored.push_back(unit.resourcesRestored);
    EXPECT_EQ(restored, c.restored);
    const bool failed = !c.failCreate.empty() || !c.failRestore.empty();
    EXPECT_EQ(host.ErrorShown(), failed);
    EXPECT_EQ(host.ErrorCode(), failed ? ErrDeviceResourcesFailed : kSuccess);
  }
}

}  // namespace
}  // namespace tl
