// What the configuration and sound dialogs do to the settings, driven without
// a display: the shown values with no key at all, OK and Cancel.

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/config_dialog_logic.h"
#include "host/sound_dialog_logic.h"
#include "tests/host_settings/host_settings_fixture.h"

namespace tl {
namespace {

// Fixture for the configuration and sound dialogs: one monitor driven by adapter 0, whose
// preferred 1280 by 1024 mode is what Ok writes under "Screen 1". Tests change these members after
// constructing a dialog and see Ok store the change and Cancel undo it, so the tables returned by
// Tables() must refer to these members rather than hold copies of them.
class DialogLogic : public test::HostSettingsFixture {
 protected:
  std::vector<MonitorRecord> monitors_ = {{.adapterIndex = 0}};
  std::vector<AdapterRecord> adapters_ = {
      {.identifier = {}, .preferredWidth = 1280, .preferredHeight = 1024, .preferredFormat = 22}};
  std::uint32_t reverseOrder_ = 0;

  ScreenTables Tables() { return {monitors_, adapters_, reverseOrder_}; }
  // Opens a fresh SettingsStore on the file so the value comes from what is on disk, not from the
  // dialog's store in memory. A missing level (no settings key, no "Screen 1" subkey or no value)
  // gives nullopt.
  std::optional<std::uint32_t> StoredScreen(std::string_view name) {
    SettingsStore fresh(file_);
    const std::optional<SettingsKey> key = OpenSettingsKey(fresh);
    const std::optional<SettingsKey> screen = key ? key->OpenSubkey("Screen 1") : std::nullopt;
    return screen ? screen->QueryDword(name) : std::nullopt;
  }
};

// With no settings file at all, the dialogs show their defaults: Fill among three picture
// positions, full volume and no mute.
TEST_F(DialogLogic, NoKeyAtAllShowsFillFullVolumeAndNoMute) {
  SettingsStore store(file_);
  ApplicationSettings settings(store);
  ConfigDialogLogic config(settings, Tables());
  config.Initialize();
  EXPECT_EQ(config.Title(), "Tessaloom");
  ASSERT_EQ(config.PicturePositionEntries().size(), 3u);
  EXPECT_EQ(config.PicturePositionEntries()[static_cast<std::size_t>(config.SelectedPicturePosition())], "Fill");

  SoundDialogLogic sound(settings);
  sound.Initialize();
  // The trackbar runs against the volume. Position 0 is full volume, and the tests below pair
  // position 70 with a stored volume of 30, so the two add up to 100 in both.
  EXPECT_EQ(sound.TrackbarPosition(), 0) << "the thumb at the top is full volume";
  EXPECT_FALSE(sound.MuteChecked());
}

TEST_F(DialogLogic, SoundOkStoresTheVolumeAndABalanceOfZero) {
  // A nonzero balance is stored first, so the check on SoundBalance shows that Ok writes 0
  // whatever balance was stored before.
  Store("\"SoundBalance\"", std::uint32_t{70});
  SettingsStore store(file_);
  ApplicationSettings settings(store);
  SoundDialogLogic sound(settings);
  sound.Initialize();
  sound.SetTrackbarPosition(70);  // volume 30
  sound.SetMuteChecked(true);
  EXPECT_TRUE(sound.Ok().ok());
  EXPECT_EQ(Stored("\"SoundVolume\""), 30u);
  EXPECT_EQ(Stored("\"SoundBalance\""), 0u);
  EXPECT_EQ(Stored("\"MuteSound\""), 1u);
}

TEST_F(DialogLogic, SoundDialogShowsStoredValuesAndCancelKeepsThem) {
  Store("\"SoundVolume\"", std::uint32_t{30});
  Store("\"MuteSound\"", std::uint32_t{1});
  // Keeps the raw bytes so the check after Cancel compares the file byte for byte.
  const std::string before = test::ReadWholeFile(file_);
  SettingsStore store(file_);
  ApplicationSettings settings(store);
  SoundDialogLogic sound(settings);
  sound.Initialize();
  EXPECT_EQ(sound.TrackbarPosition(), 70);
  EXPECT_TRUE(sound.MuteChecked());
  // A position below 0 is clamped to 0, so the getter reads 0 rather than -5.
  sound.SetTrackbarPosition(-5);  // held at the top, as the trackbar holds its thumb
  EXPECT_EQ(sound.TrackbarPosition(), 0);
  sound.SetMuteChecked(false);
  // Cancel writes nothing and leaves the store with no pending changes, although both the trackbar
  // and the mute box were changed.
  sound.Cancel();
  EXPECT_EQ(test::ReadWholeFile(file_), before);
  EXPECT_FALSE(store.HasUnsavedChanges());
}

TEST_F(DialogLogic, ConfigOkStoresThePictureAndTheChangedScreens) {
  SettingsStore store(file_);
  ApplicationSettings settings(store);
  ConfigDialogLogic config(settings, Tables());
  config.Initialize();
  // Initialize only reads, so a file that was absent beforehand is still absent afterwards.
  EXPECT_FALSE(std::filesystem::exists(file_)) << "opening writes nothing";

  config.SelectPicturePosition(0);
  // Index 3 is past the three entries, so entry 0 stays selected, and Ok then stores
  // kPictureStretch for it.
  config.SelectPicturePosition(3);    // no such entry: ignored
  // The record is changed after Initialize and still reaches the store, so Ok writes the screen
  // records as they are when it is called.
  adapters_[0].preferredWidth = 800;  // as the display settings dialog would
  EXPECT_TRUE(config.Ok().ok());
  EXPECT_EQ(Stored("\"PicPos\""), kPictureStretch);
  EXPECT_EQ(settings.PicturePosition(), kPictureStretch);
  EXPECT_EQ(StoredScreen("Width"), 800u);
}

TEST_F(DialogLogic, ConfigCancelAfterChangingAModeKeepsTheStoredValues) {
  SettingsStore store(file_);
  ApplicationSettings settings(store);
  ConfigDialogLogic config(settings, Tables());
  config.Initialize();
  config.SelectPicturePosition(1);
  adapters_[0].preferredWidth = 640;
  adapters_[0].preferredHeight = 480;
  adapters_[0].leaveBlack = true;
  reverseOrder_ = 1;
  // Cancel puts back what the records held at Initialize, including the reverse-order flag, and
  // does not create the file.
  config.Cancel();
  EXPECT_EQ(adapters_[0].preferredWidth, 1280u) << "the records are as they were at opening";
  EXPECT_EQ(adapters_[0].preferredHeight, 1024u);
  EXPECT_FALSE(adapters_[0].leaveBlack);
  EXPECT_EQ(reverseOrder_, 0u);
  EXPECT_FALSE(std::filesystem::exists(file_)) << "Cancel writes nothing";
}

// A file the user keeps in a form of their own (a byte-order mark, hex values
// wrapped their way, comments) is readable and must stay byte for byte through
// opening and Cancel; only OK writes it, in our form.
TEST_F(DialogLogic, OpeningAndCancelLeaveAReadableFileAsItIs) {
  // Builds 61 hex bytes on one line: sixty "ab," pieces and a closing "cd".
  std::string hex;
  for (int i = 0; i < 60; ++i) hex += "ab,";
  hex += "cd";
  // The value name carries escaped quotes, so the stored name matches the quoted "\"PicPos\"" that
  // the tests use. Its dword of 1 is what the dialog must show as the selected position.
  const std::string own =
      "\xEF\xBB\xBFREGEDIT4\r\n\r\n; kept by hand\r\n"
      "[HKEY_CURRENT_USER\\Software\\Brindlewick\\Tessaloom\\Screensaver]\r\n"
      "\"\\\"PicPos\\\"\"=dword:00000001\r\n\"Blob\"=hex:" +
      hex + "\r\n";
  test::WriteWholeFile(file_, own);
  // The inode is recorded so the test can tell whether the file was replaced by a new one, even
  // one with equal contents.
  struct stat before {};
  ASSERT_EQ(::stat(file_.c_str(), &before), 0);

  SettingsStore store(file_);
  ASSERT_FALSE(store.FileDamaged());
  ApplicationSettings settings(store);
  ConfigDialogLogic config(settings, Tables());
  config.Initialize();
  EXPECT_EQ(config.SelectedPicturePosition(), 1);
  config.SelectPicturePosition(2);
  adapters_[0].preferredWidth = 640;  // as the display settings dialog's OK would
  config.Cancel();

  EXPECT_EQ(test::ReadWholeFile(file_), own);
  struct stat after {};
  ASSERT_EQ(::stat(file_.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "not even replaced by an equal copy";
  EXPECT_EQ(adapters_[0].preferredWidth, 1280u);
}

TEST_F(DialogLogic, OnlyOkReplacesADamagedSettingsFile) {
  const std::string damaged = "REGEDIT4\nnot a settings line\n";
  test::WriteWholeFile(file_, damaged);
  ::testing::internal::CaptureStderr();
  SettingsStore store(file_);
  ApplicationSettings settings(store);
  ConfigDialogLogic config(settings, Tables());
  config.Initialize();
  const std::string diagnostics = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(test::ReadWholeFile(file_), damaged) << "opening the dialog is not saving";
  EXPECT_NE(diagnostics.find("line 2"), std::string::npos) << diagnostics;
  EXPECT_EQ(config.PicturePositionEntries()[static_cast<std::size_t>(config.SelectedPicturePosition())], "Fill");

  EXPECT_TRUE(config.Ok().ok());
  // Ok rewrites the damaged file. The position nobody picked stays unstored, while ShowFolder is
  // written as 0 and the screen height comes from the adapter record (1024).
  EXPECT_EQ(Stored("\"PicPos\""), std::nullopt) << "a position nobody chose stays unstored";
  EXPECT_EQ(Stored("\"ShowFolder\""), 0u);
  EXPECT_EQ(StoredScreen("Height"), 1024u);
}

TEST_F(DialogLogic, AFolderShowIsChosenWithItsSettingsAndShowsFitUntilAPositionIsChosen) {
  SettingsStore store(file_);
  ApplicationSettings settings(store);
  ConfigDialogLogic config(settings, Tables());
  config.Initialize();
  EXPECT_FALSE(config.Choice().folderShow) << "the built-in show by default";
  EXPECT_EQ(config.SelectedPicturePosition(), static_cast<int>(kPictureFill));
  config.SelectFolderShow(true);
  // Switching to a folder show while no position has been picked changes the shown position from
  // Fill to Fit.
  EXPECT_EQ(config.SelectedPicturePosition(), static_cast<int>(kPictureFit));
  config.Choice().folder.folder = "/srv/holiday";
  config.Choice().folder.secondsPerPicture = 4;
  config.Choice().folder.order = PictureOrder::Shuffled;
  EXPECT_TRUE(config.Ok().ok());
  EXPECT_EQ(Stored("\"ShowFolder\""), 1u);
  EXPECT_EQ(Stored("\"SecondsPerPicture\""), 4u);
  EXPECT_EQ(Stored("\"PictureOrder\""), 1u);
  // Fit was only shown and never picked, so PicPos stays unstored. A fresh read then still gives
  // Fit for a folder show through PicturePositionFor(true).
  EXPECT_EQ(Stored("\"PicPos\""), std::nullopt);
  SettingsStore fresh(file_);
  ApplicationSettings again(fresh);
  // The lambda supplies a fallback folder. The stored folder is found here, so the fallback path
  // does not reach the result.
  EXPECT_EQ(again.ReadShowChoice([] { return std::filesystem::path("/unused"); }).folder.folder, "/srv/holiday");
  EXPECT_EQ(again.PicturePositionFor(true), kPictureFit);
}

TEST_F(DialogLogic, APositionTheUserChoseStaysWhateverPlays) {
  struct Case {
    std::optional<std::uint32_t> stored;  // before the dialog opens
    int picked;                           // -1: nothing picked
    std::uint32_t expected;               // what a folder show then plays in
  };
  // Three rows. A stored Stretch is kept when the folder show is chosen. Fill picked while the
  // folder show is selected stays Fill. With nothing stored or picked, the folder show gets Fit.
  const Case cases[] = {
      {kPictureStretch, -1, kPictureStretch},
      {std::nullopt, static_cast<int>(kPictureFill), kPictureFill},  // Fill picked in a folder show
      {std::nullopt, -1, kPictureFit},
  };
  for (const Case& c : cases) {
    // Each row starts with no settings file, so rows cannot see each other's writes.
    std::filesystem::remove(file_);
    if (c.stored) Store("\"PicPos\"", *c.stored);
    SettingsStore store(file_);
    ApplicationSettings settings(store);
    ConfigDialogLogic config(settings, Tables());
    config.Initialize();
    config.SelectFolderShow(true);
    if (c.picked >= 0) config.SelectPicturePosition(c.picked);
    EXPECT_EQ(config.SelectedPicturePosition(), static_cast<int>(c.expected));
    EXPECT_TRUE(config.Ok().ok());
    SettingsStore fresh(file_);
    ApplicationSettings again(fresh);
    EXPECT_EQ(again.PicturePositionFor(true), c.expected);
  }
}

}  // namespace
}  // namespace tl
