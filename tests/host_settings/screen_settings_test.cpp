// The per-screen values: written and read back per monitor, "Adapter ID"
// deciding which values apply, missing values leaving the records alone.

#include <vector>

#include <gtest/gtest.h>

#include "host/screen_settings.h"
#include "tests/host_settings/host_settings_fixture.h"

namespace tl {
namespace {

constexpr std::uint32_t kX8R8G8B8 = 22;  // a full-screen format code

Guid MakeGuid(std::uint8_t seed) {
  Guid guid;
  guid.data1 = 0x01020300u + seed;
  guid.data2 = 0x0405;
  guid.data3 = 0x0607;
  guid.data4 = {8, 9, 10, 11, 12, 13, 14, seed};
  return guid;
}

class HostSettingsScreens : public test::HostSettingsFixture {
 protected:
  // Monitor 0 and 2 have adapters 1 and 0; monitor 1 has none.
  std::vector<MonitorRecord> monitors_ = {{.adapterIndex = 1}, {.adapterIndex = -1}, {.adapterIndex = 0}};
  std::vector<AdapterRecord> adapters_ = {
      {.identifier = {MakeGuid(1)},
       .preferredWidth = 1024,
       .preferredHeight = 768,
       .preferredFormat = kX8R8G8B8,
       .leaveBlack = true,
       .disableHardware = false},
      {.identifier = {MakeGuid(2)},
       .preferredWidth = 0,
       .preferredHeight = 0,
       .preferredFormat = 0,
       .leaveBlack = false,
       .disableHardware = true},
  };
  std::uint32_t reverseOrder_ = 1;

  ScreenTables Tables() { return {monitors_, adapters_, reverseOrder_}; }

  void SaveAll() {
    SettingsStore store(file_);
    SettingsKey key = CreateSettingsKey(store);
    SaveScreenSettings(key, Tables());
    ASSERT_TRUE(store.Save().ok());
  }

  // Fresh records with the same identifiers, every other field at its default.
  std::vector<AdapterRecord> FreshAdapters() const {
    return {{.identifier = adapters_[0].identifier}, {.identifier = adapters_[1].identifier}};
  }
};

TEST_F(HostSettingsScreens, SavedValuesLoadIntoFreshRecords) {
  SaveAll();
  SettingsStore store(file_);
  std::vector<AdapterRecord> loaded = FreshAdapters();
  std::uint32_t reverse = 0;
  LoadScreenSettings(*OpenSettingsKey(store), {monitors_, loaded, reverse});
  EXPECT_EQ(loaded, adapters_);
  EXPECT_EQ(reverse, 1u);

  // One subkey per monitor with an adapter, numbered from 1, with all six values.
  const SettingsKey key = *OpenSettingsKey(store);
  EXPECT_EQ(key.QueryDword("AllScreensSame"), 1u);
  EXPECT_FALSE(key.OpenSubkey("Screen 2"));
  const std::optional<SettingsKey> first = key.OpenSubkey("Screen 1");
  ASSERT_TRUE(first);
  const std::array<std::uint8_t, 16> id = MakeGuid(2).Bytes();
  EXPECT_EQ(first->QueryBinary("Adapter ID"), SettingBytes(id.begin(), id.end()));
  EXPECT_EQ(first->QueryDword("Leave Black"), 0u);
  EXPECT_EQ(first->QueryDword("Disable Hardware"), 1u);
  const std::optional<SettingsKey> third = key.OpenSubkey("Screen 3");
  ASSERT_TRUE(third);
  EXPECT_EQ(third->QueryDword("Width"), 1024u);
  EXPECT_EQ(third->QueryDword("Height"), 768u);
  EXPECT_EQ(third->QueryDword("Format"), kX8R8G8B8);
}

enum class StoredId { Own, AllZero, Missing, Foreign, TooShort, NotBinary };

struct AdapterIdCase {
  const char* what;
  StoredId stored;
  bool modeApplies;
};

TEST_F(HostSettingsScreens, AdapterIdDecidesWhetherModeAndHardwareApply) {
  const std::array<std::uint8_t, 16> own = MakeGuid(1).Bytes();
  const std::array<std::uint8_t, 16> foreign = MakeGuid(9).Bytes();
  const std::vector<AdapterIdCase> cases = {
      {"own identifier", StoredId::Own, true},  {"all zero", StoredId::AllZero, true},
      {"missing", StoredId::Missing, true},     {"another adapter's", StoredId::Foreign, false},
      {"too short", StoredId::TooShort, false}, {"not binary", StoredId::NotBinary, false},
  };
  for (const AdapterIdCase& c : cases) {
    test::TempFolder folder;
    SettingsStore store(folder / "settings.reg");
    std::optional<SettingsKey> screen = CreateSettingsKey(store).CreateSubkey("Screen 1");
    switch (c.stored) {
      case StoredId::Own:
        screen->SetValue("Adapter ID", SettingBytes(own.begin(), own.end()));
        break;
      case StoredId::AllZero:
        screen->SetValue("Adapter ID", SettingBytes(16, 0));
        break;
      case StoredId::Missing:
        break;
      case StoredId::Foreign:
        screen->SetValue("Adapter ID", SettingBytes(foreign.begin(), foreign.end()));
        break;
      case StoredId::TooShort:
        screen->SetValue("Adapter ID", SettingBytes(own.begin(), own.begin() + 8));
        break;
      case StoredId::NotBinary:
        screen->SetDword("Adapter ID", 0);
        break;
    }
    screen->SetDword("Leave Black", 1);
    screen->SetDword("Disable Hardware", 1);
    screen->SetDword("Width", 800);
    screen->SetDword("Height", 600);
    screen->SetDword("Format", kX8R8G8B8);

    std::vector<MonitorRecord> monitors = {{.adapterIndex = 0}};
    std::vector<AdapterRecord> adapters = {{.identifier = {MakeGuid(1)}}};
    std::uint32_t reverse = 7;
    LoadScreenSettings(*OpenSettingsKey(store), {monitors, adapters, reverse});
    EXPECT_TRUE(adapters[0].leaveBlack) << c.what << ": honoured whatever the identifier";
    EXPECT_EQ(adapters[0].disableHardware, c.modeApplies) << c.what;
    EXPECT_EQ(adapters[0].preferredWidth, c.modeApplies ? 800u : 0u) << c.what;
    EXPECT_EQ(adapters[0].preferredHeight, c.modeApplies ? 600u : 0u) << c.what;
    EXPECT_EQ(adapters[0].preferredFormat, c.modeApplies ? kX8R8G8B8 : 0u) << c.what;
    EXPECT_EQ(reverse, 7u) << c.what << ": no \"AllScreensSame\", no change";
  }
}

TEST_F(HostSettingsScreens, MissingValuesLeaveTheRecordsAlone) {
  Store("Unrelated", std::uint32_t{1});
  SettingsStore store(file_);
  const std::vector<AdapterRecord> before = adapters_;
  LoadScreenSettings(*OpenSettingsKey(store), Tables());
  EXPECT_EQ(adapters_, before);
  EXPECT_EQ(reverseOrder_, 1u);
}

TEST_F(HostSettingsScreens, ALowerModeIsSavedForItsMonitor) {
  SettingsStore store(file_);
  SettingsKey key = CreateSettingsKey(store);
  AdapterRecord adapter{
      .identifier = {MakeGuid(4)}, .preferredWidth = 800, .preferredHeight = 600, .preferredFormat = kX8R8G8B8};
  SaveScreenMode(key, 1, adapter);
  std::vector<MonitorRecord> monitors = {{.adapterIndex = -1}, {.adapterIndex = 0}};
  std::vector<AdapterRecord> loaded = {{.identifier = {MakeGuid(4)}}};
  std::uint32_t reverse = 0;
  LoadScreenSettings(key, {monitors, loaded, reverse});
  EXPECT_EQ(loaded[0], adapter);
  EXPECT_TRUE(key.OpenSubkey("Screen 2"));
}

}  // namespace
}  // namespace tl
