// What the saver plays: the built-in show or a folder's photos, with the
// folder show's settings stored beside the others; the picture position a
// folder show plays in; and the user's pictures folder from user-dirs.dirs.

#include <gtest/gtest.h>

#include "host/app_settings.h"
#include "host/pictures_folder.h"
#include "tests/host_settings/host_settings_fixture.h"

namespace tl {
namespace {

using HostShowChoice = test::HostSettingsFixture;
namespace fs = std::filesystem;

// Passed to ReadShowChoice as a function, not called there; the tests expect the folder show's
// folder to fall back to what it returns whenever no valid folder is stored.
fs::path DefaultFolder() { return "/home/me/Pictures"; }

// With an empty settings file, the read still fills every folder-show field, so a caller can
// switch to the folder show without storing anything first.
TEST_F(HostShowChoice, NothingStoredPlaysTheBuiltInShowWithFolderDefaultsReady) {
  SettingsStore store(file_);
  ApplicationSettings settings(store);
  const ShowChoice choice = settings.ReadShowChoice(DefaultFolder);
  EXPECT_FALSE(choice.folderShow);
  EXPECT_EQ(choice.folder.folder, DefaultFolder());
  EXPECT_EQ(choice.folder.secondsPerPicture, 10u);
  EXPECT_EQ(choice.folder.fadeSeconds, 1u);
  EXPECT_TRUE(choice.folder.cameraMotion);
  EXPECT_EQ(choice.folder.order, PictureOrder::ByName);
  EXPECT_FALSE(choice.folder.includeSubfolders);
  // The check runs on the same store right after the read and without a Save, so even a key
  // created only in memory by ReadShowChoice would be caught here.
  EXPECT_FALSE(OpenSettingsKey(store)) << "reading creates nothing";
}

TEST_F(HostShowChoice, WrittenChoiceIsReadBackByAnotherProcess) {
  ShowChoice written;
  written.folderShow = true;
  // A folder name with non-ASCII letters and a space, compared byte for byte after the round trip.
  written.folder.folder = "/media/photos/Été 2024";
  written.folder.secondsPerPicture = 25;
  written.folder.fadeSeconds = 3;
  written.folder.cameraMotion = false;
  written.folder.order = PictureOrder::Shuffled;
  written.folder.includeSubfolders = true;
  {
    // The writing store lives in its own scope and is saved before a fresh SettingsStore opens the
    // same file, so the read below sees only what reached the file.
    SettingsStore store(file_);
    ApplicationSettings settings(store);
    settings.WriteShowChoice(written);
    ASSERT_TRUE(store.Save().ok());
  }
  SettingsStore store(file_);
  ApplicationSettings settings(store);
  const ShowChoice read = settings.ReadShowChoice(DefaultFolder);
  EXPECT_TRUE(read.folderShow);
  EXPECT_EQ(read.folder.folder, written.folder.folder);
  EXPECT_EQ(read.folder.secondsPerPicture, 25u);
  EXPECT_EQ(read.folder.fadeSeconds, 3u);
  EXPECT_FALSE(read.folder.cameraMotion);
  EXPECT_EQ(read.folder.order, PictureOrder::Shuffled);
  EXPECT_TRUE(read.folder.includeSubfolders);
}

// Each stored value breaks one rule: 2 or 9 or all bits set for an on/off flag, a number where the
// folder path belongs, 3601 for the seconds, the fade stored as text, and 2 for the order. Each
// field must be rejected on its own and keep its default, while the other fields are still read.
TEST_F(HostShowChoice, ValuesOutOfRangeOrOfAnotherTypeKeepTheirDefaults) {
  Store("\"ShowFolder\"", std::uint32_t{2});
  Store("\"PictureFolder\"", std::uint32_t{7});
  Store("\"SecondsPerPicture\"", std::uint32_t{3601});
  Store("\"FadeSeconds\"", std::string("2"));
  Store("\"CameraMotion\"", std::uint32_t{9});
  Store("\"PictureOrder\"", std::uint32_t{2});
  Store("\"IncludeSubfolders\"", std::uint32_t{0xFFFFFFFF});
  SettingsStore store(file_);
  ApplicationSettings settings(store);
  const ShowChoice choice = settings.ReadShowChoice(DefaultFolder);
  EXPECT_FALSE(choice.folderShow);
  EXPECT_EQ(choice.folder.folder, DefaultFolder());
  EXPECT_EQ(choice.folder.secondsPerPicture, 10u);
  EXPECT_EQ(choice.folder.fadeSeconds, 1u);
  EXPECT_TRUE(choice.folder.cameraMotion);
  EXPECT_EQ(choice.folder.order, PictureOrder::ByName);
  EXPECT_FALSE(choice.folder.includeSubfolders);
}

TEST_F(HostShowChoice, AFolderShowIsFitUntilThePositionIsChosen) {
  {
    SettingsStore store(file_);
    ApplicationSettings settings(store);
    // Before any PicPos value exists, the folder show (true) gets kPictureFit and the built-in
    // show gets kPictureFill.
    EXPECT_EQ(settings.PicturePositionFor(true), kPictureFit);
    EXPECT_EQ(settings.PicturePositionFor(false), kPictureFill);
  }
  // The first store has gone out of scope before Store writes the file. A new store then sees the
  // stored value, and the folder show takes it, here kPictureFill, in place of kPictureFit.
  Store("\"PicPos\"", std::uint32_t{kPictureFill});
  SettingsStore store(file_);
  ApplicationSettings settings(store);
  EXPECT_TRUE(settings.PicturePositionChosen());
  EXPECT_EQ(settings.PicturePositionFor(true), kPictureFill);
}

TEST(PicturesFolder, TheUserDirsLineNamesTheFolder) {
  const fs::path home = "/home/me";
  struct Case {
    const char* text;
    std::optional<fs::path> expected;
  };
  // A folder is named only by a line that starts with the exact key, with no blanks around "=",
  // and whose value is double-quoted and is either absolute or "$HOME/" followed by more text.
  // Escaped quotes are unescaped, a trailing "\r" is dropped, and a later line overrides an
  // earlier one.
  const Case cases[] = {
      {"", std::nullopt},
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/me/Bilder"},
      {"XDG_PICTURES_DIR=\"/srv/photos\"", "/srv/photos"},
      {"  XDG_PICTURES_DIR = \"$HOME/My \\\"Best\\\" Photos\"  \r\n", std::nullopt},  // blanks around "=" are no shell
      {"XDG_PICTURES_DIR=\"$HOME/My \\\"Best\\\" Photos\"\r\n", "/home/me/My \"Best\" Photos"},
      {"XDG_PICTURES_DIR=\"$HOME/\"", std::nullopt},  // the home folder itself: turned off
      {"XDG_PICTURES_DIR=\"$HOME\"", std::nullopt},
      {"XDG_PICTURES_DIR=\"relative/dir\"", std::nullopt},
      {"XDG_PICTURES_DIR=\"$HOMEWORK/x\"", std::nullopt},
      {"XDG_PICTURES_DIR=$HOME/unquoted", std::nullopt},
      {"XDG_PICTURES_DIR=\"$HOME/unclosed", std::nullopt},
      {"XDG_PICTURES_DIRS=\"/other\"", std::nullopt},
      {"#XDG_PICTURES_DIR=\"/commented\"", std::nullopt},
      {"XDG_PICTURES_DIR=\"/first\"\nXDG_PICTURES_DIR=\"/second\"", "/second"},
  };
  // The input text is streamed into each failure so the failing case can be told apart.
  for (const Case& c : cases) {
    EXPECT_EQ(PicturesDirFromUserDirs(c.text, home), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace tl
