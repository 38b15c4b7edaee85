// The store: keys and values like the registry's, saving and reading back,
// merging with what another store saved, and damaged files.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/settings/reg_text.h"
#include "platform/settings/settings_path.h"
#include "platform/settings/settings_store.h"
#include "tests/settings/settings_test_support.h"

namespace tl {
namespace {

constexpr SettingsRoot kUser = SettingsRoot::CurrentUser;
constexpr SettingsRoot kClasses = SettingsRoot::ClassesRoot;
constexpr std::string_view kAppKey = "Software\\Brindlewick\\Tessaloom\\Screensaver\\";

class SettingsStoreTest : public ::testing::Test {
 protected:
  test::TempFolder folder_;
  std::filesystem::path file_ = folder_ / "tessaloom/settings.reg";  // the folder does not exist yet
};

TEST_F(SettingsStoreTest, KeysBehaveLikeRegistryKeys) {
  SettingsStore store(file_);
  EXPECT_FALSE(store.OpenKey(kUser, kAppKey));
  std::optional<SettingsKey> app = store.CreateKey(kUser, kAppKey);
  ASSERT_TRUE(app);
  EXPECT_EQ(app->Path(), "Software\\Brindlewick\\Tessaloom\\Screensaver");
  EXPECT_TRUE(store.OpenKey(kUser, "software\\BRINDLEWICK"));  // parents exist, names ignore case
  EXPECT_TRUE(store.OpenKey(kUser, ""));
  EXPECT_FALSE(store.OpenKey(kClasses, kAppKey));  // the two roots are apart
  EXPECT_FALSE(store.OpenKey(kUser, "Software\\\\Brindlewick"));
  EXPECT_FALSE(store.CreateKey(kUser, "Software\\line\nbreak"));

  ASSERT_TRUE(app->SetDword("\"SoundVolume\"", 30));
  ASSERT_TRUE(app->SetValue("", std::string("default")));
  EXPECT_EQ(app->QueryDword("\"soundvolume\""), 30u);
  EXPECT_FALSE(app->QueryDword("SoundVolume"));       // the quotes belong to the name
  EXPECT_FALSE(app->QueryBinary("\"SoundVolume\""));  // a DWORD is no binary value
  EXPECT_EQ(app->QueryString(""), "default");

  // What the store cannot keep is refused and changes nothing.
  EXPECT_FALSE(app->SetValue("tab\tname", std::uint32_t{1}));
  EXPECT_FALSE(app->SetValue("text", std::string("nul\0inside", 10)));
  EXPECT_FALSE(app->SetValue("text", std::string("\xC3(")));
  EXPECT_FALSE(app->QueryValue("text"));

  // Deleting "Screen 1" takes its subkeys and leaves "Screen 10" alone.
  ASSERT_TRUE(app->CreateSubkey("Screen 1\\Deeper"));
  std::optional<SettingsKey> screen10 = app->CreateSubkey("Screen 10");
  ASSERT_TRUE(screen10 && screen10->SetDword("Width", 640));
  EXPECT_TRUE(store.DeleteKey(kUser, std::string(kAppKey) + "Screen 1"));
  EXPECT_FALSE(app->OpenSubkey("Screen 1"));
  EXPECT_FALSE(app->OpenSubkey("Screen 1\\Deeper"));
  EXPECT_EQ(app->OpenSubkey("screen 10")->QueryDword("Width"), 640u);
  EXPECT_FALSE(store.DeleteKey(kUser, std::string(kAppKey) + "Screen 1"));

  EXPECT_TRUE(app->DeleteValue("\"SOUNDVOLUME\""));
  EXPECT_FALSE(app->QueryValue("\"SoundVolume\""));
  EXPECT_FALSE(app->DeleteValue("\"SoundVolume\""));
}

TEST_F(SettingsStoreTest, SavedValuesAreWhatTheNextStoreReads) {
  const std::vector<NamedSetting> values = {
      {"\"SoundVolume\"", std::uint32_t{30}},
      {"\"PicPos\"", std::uint32_t{0xFFFFFFFF}},
      {"back\\slash \"quoted\"", std::string("C:\\x\\\"y\"")},
      {"lines", std::string("one\ntwo\r\n\tthree")},
      {"Adapter ID", SettingBytes{0x01, 0x00, 0xFF, 0x7F, 0x80, 0x10, 0x20, 0x30, 0, 0, 0, 0, 1, 2, 3, 4}},
      {"empty", SettingBytes{}},
      {"", std::string("the default value")},
  };
  {
    SettingsStore store(file_);
    std::optional<SettingsKey> key = store.CreateKey(kUser, std::string(kAppKey) + "Screen 1");
    for (const NamedSetting& v : values) ASSERT_TRUE(key->SetValue(v.name, v.value)) << v.name;
    EXPECT_TRUE(store.HasUnsavedChanges());
    EXPECT_EQ(store.Save().outcome, SaveOutcome::Saved);
    EXPECT_FALSE(store.HasUnsavedChanges());
    EXPECT_EQ(store.Save().outcome, SaveOutcome::NothingToSave);
  }
  SettingsStore again(file_);
  EXPECT_FALSE(again.FileDamaged());
  std::optional<SettingsKey> key = again.OpenKey(kUser, std::string(kAppKey) + "Screen 1");
  ASSERT_TRUE(key);
  for (const NamedSetting& v : values) EXPECT_EQ(key->QueryValue(v.name), v.value) << v.name;

  struct stat info {};
  ASSERT_EQ(::stat(file_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(file_.parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(SettingsStoreTest, SaveKeepsWhatAnotherStoreSavedMeanwhile) {
  SettingsStore first(file_);
  SettingsStore second(file_);
  first.CreateKey(kUser, kAppKey)->SetDword("mine", 1);
  first.CreateKey(kUser, kAppKey)->SetDword("both", 1);
  ASSERT_TRUE(first.Save().ok());

  second.CreateKey(kUser, kAppKey)->SetDword("yours", 2);
  second.CreateKey(kUser, kAppKey)->SetDword("both", 2);
  ASSERT_TRUE(second.Save().ok());

  SettingsStore reader(file_);
  std::optional<SettingsKey> key = reader.OpenKey(kUser, kAppKey);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->QueryDword("mine"), 1u);
  EXPECT_EQ(key->QueryDword("yours"), 2u);
  EXPECT_EQ(key->QueryDword("both"), 2u);                             // the later save wins
  EXPECT_EQ(second.OpenKey(kUser, kAppKey)->QueryDword("mine"), 1u);  // a save also reads
}

TEST_F(SettingsStoreTest, UnsavedChangesStayOverAReload) {
  SettingsStore store(file_);
  SettingsStore other(file_);
  other.CreateKey(kUser, kAppKey)->SetDword("theirs", 5);
  ASSERT_TRUE(other.Save().ok());
  store.CreateKey(kUser, kAppKey)->SetDword("mine", 7);
  EXPECT_FALSE(store.OpenKey(kUser, kAppKey)->QueryDword("theirs"));
  store.Reload();
  EXPECT_EQ(store.OpenKey(kUser, kAppKey)->QueryDword("theirs"), 5u);
  EXPECT_EQ(store.OpenKey(kUser, kAppKey)->QueryDword("mine"), 7u);
  EXPECT_TRUE(store.HasUnsavedChanges());
}

TEST_F(SettingsStoreTest, DamagedFileGivesDefaultsOnceAndIsKeptUntilTheUserSaves) {
  const std::string damaged = "REGEDIT4\n[HKEY_CURRENT_USER\\Software]\n\"a\"=dword:zz\n";
  std::filesystem::create_directories(file_.parent_path());
  test::WriteWholeFile(file_, damaged);

  ::testing::internal::CaptureStderr();
  SettingsStore store(file_);
  EXPECT_TRUE(store.FileDamaged());
  EXPECT_FALSE(store.OpenKey(kUser, "Software"));  // nothing of the file is used
  store.CreateKey(kUser, kAppKey)->SetDword("\"PicPos\"", 1);
  const SettingsSaveResult kept = store.Save();  // not the user's save: the file stays
  store.Reload();
  const std::string diagnostics = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(kept.outcome, SaveOutcome::KeptDamagedFile);
  EXPECT_NE(kept.message.find("line 3"), std::string::npos) << kept.message;
  EXPECT_EQ(test::ReadWholeFile(file_), damaged);
  EXPECT_EQ(std::count(diagnostics.begin(), diagnostics.end(), '\n'), 1) << diagnostics;
  EXPECT_NE(diagnostics.find(file_.string()), std::string::npos) << diagnostics;
  EXPECT_NE(diagnostics.find("line 3: dword: needs 1 to 8 hex digits"), std::string::npos) << diagnostics;
  EXPECT_EQ(store.OpenKey(kUser, kAppKey)->QueryDword("\"PicPos\""), 1u);  // still pending

  EXPECT_EQ(store.Save(DamagedFile::Replace).outcome, SaveOutcome::Saved);
  EXPECT_FALSE(store.FileDamaged());
  const Expected<SettingsTree> parsed = ParseRegText(test::ReadWholeFile(file_));
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_FALSE(parsed->FindValue(kUser, "Software", "a"));
  EXPECT_TRUE(parsed->FindValue(kUser, "Software\\Brindlewick\\Tessaloom\\Screensaver", "\"PicPos\""));
}

TEST_F(SettingsStoreTest, UnreadableFileIsDamagedAndAFailedSaveSaysWhy) {
  std::filesystem::create_directories(file_);  // a folder where the file should be
  ::testing::internal::CaptureStderr();
  SettingsStore store(file_);
  const std::string diagnostics = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(store.FileDamaged());
  EXPECT_NE(diagnostics.find("is not a regular file"), std::string::npos) << diagnostics;

  store.CreateKey(kUser, kAppKey)->SetDword("x", 1);
  const SettingsSaveResult result = store.Save(DamagedFile::Replace);
  EXPECT_EQ(result.outcome, SaveOutcome::Failed);
  EXPECT_NE(result.message.find("is not a regular file"), std::string::npos) << result.message;
  EXPECT_TRUE(store.HasUnsavedChanges());
  EXPECT_TRUE(std::filesystem::is_directory(file_));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file_.parent_path()), {}), 1)
      << "only the folder: no lock file and no temporary file beside it";
}

// A FIFO, a folder or a socket at the end of a link: the reader neither blocks
// nor opens it, and a save, even the user's, leaves the link, its target and
// the target's folder as they were.
TEST_F(SettingsStoreTest, NothingButARegularFileIsReadOrReplaced) {
  const std::filesystem::path others = folder_ / "elsewhere";
  std::filesystem::create_directories(others);
  std::filesystem::create_directories(file_.parent_path());
  struct Target {
    const char* what;
    std::filesystem::path path;
    std::filesystem::file_type type;
  };
  const Target targets[] = {
      {"FIFO", others / "fifo", std::filesystem::file_type::fifo},
      {"folder", others / "folder", std::filesystem::file_type::directory},
  };
  ASSERT_EQ(::mkfifo(targets[0].path.c_str(), 0600), 0);
  std::filesystem::create_directory(targets[1].path);

  for (const Target& target : targets) {
    for (const bool throughLink : {true, false}) {
      SCOPED_TRACE(std::string(target.what) + (throughLink ? " behind a link" : " in place of the file"));
      const std::filesystem::path file = throughLink ? file_ : target.path;
      std::filesystem::remove(file_);
      if (throughLink) std::filesystem::create_symlink(target.path, file_);

      // In a child, so that a blocking open ends the child rather than the test.
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ::alarm(5);
        const SettingsFileRead read = ReadSettingsFile(file);
        ::_exit(read.state == SettingsFileState::Damaged && read.problem == "is not a regular file" ? 0 : 1);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the read blocked or took the target for a file";

      ::testing::internal::CaptureStderr();
      SettingsStore store(file);
      ::testing::internal::GetCapturedStderr();
      store.CreateKey(kUser, kAppKey)->SetDword("x", 1);
      const SettingsSaveResult saved = store.Save(DamagedFile::Replace);
      EXPECT_EQ(saved.outcome, SaveOutcome::Failed);
      EXPECT_EQ(saved.message, target.path.string() + " is not a regular file");
      EXPECT_EQ(std::filesystem::symlink_status(target.path).type(), target.type);
      if (throughLink) {
        EXPECT_EQ(std::filesystem::read_symlink(file_), target.path);
      }
      std::vector<std::string> beside;
      for (const auto& entry : std::filesystem::directory_iterator(others)) {
        beside.push_back(entry.path().filename().string());
      }
      std::sort(beside.begin(), beside.end());
      EXPECT_EQ(beside, (std::vector<std::string>{"fifo", "folder"})) << "no lock or temporary file beside it";
    }
  }
}

// A save killed between creating its temporary file and renaming it leaves the
// temporary behind; the next save removes such files, and only them.
TEST_F(SettingsStoreTest, ASaveRemovesTemporariesThatKilledSavesLeft) {
  const std::filesystem::path folder = file_.parent_path();
  std::filesystem::create_directories(folder);
  const std::string orphan(64 * 1024, 'x');
  const std::vector<std::string> stale = {".settings.reg.aB3xY9", ".settings.reg.000000"};
  const std::vector<std::string> kept = {
      ".settings.reg.aB3xY",    // not six characters
      ".settings.reg.aB3xY9z",  // seven
      ".settings.reg.aB-xY9",   // not one of mkstemp's characters
      ".other.reg.aB3xY9",      // another file's
      "settings.reg.aB3xY9",    // no leading dot
  };
  for (const std::string& name : stale) test::WriteWholeFile(folder / name, orphan);
  for (const std::string& name : kept) test::WriteWholeFile(folder / name, "keep");
  // A link of the pattern is not ours to remove, nor is what it names.
  const std::filesystem::path linked = folder_ / "linked.txt";
  test::WriteWholeFile(linked, "keep");
  std::filesystem::create_symlink(linked, folder / ".settings.reg.L1nk00");
  std::filesystem::create_directory(folder / ".settings.reg.D1r000");

  SettingsStore store(file_);
  store.CreateKey(kUser, kAppKey)->SetDword("x", 1);
  ASSERT_EQ(store.Save().outcome, SaveOutcome::Saved);

  for (const std::string& name : stale) EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
  for (const std::string& name : kept) EXPECT_EQ(test::ReadWholeFile(folder / name), "keep") << name;
  EXPECT_TRUE(std::filesystem::is_symlink(folder / ".settings.reg.L1nk00"));
  EXPECT_EQ(test::ReadWholeFile(linked), "keep");
  EXPECT_TRUE(std::filesystem::is_directory(folder / ".settings.reg.D1r000"));
  EXPECT_EQ(SettingsStore(file_).OpenKey(kUser, kAppKey)->QueryDword("x"), 1u);
}

// Only the holder of the writers' lock may remove them: a lock that could not
// be taken removes nothing.
TEST_F(SettingsStoreTest, OnlyTheLocksHolderRemovesTemporaries) {
  const std::filesystem::path fifo = folder_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  test::WriteWholeFile(folder_ / ".fifo.aB3xY9", "in use?");
  const SettingsFileLock lock(fifo);
  EXPECT_FALSE(lock.Locked());
  EXPECT_EQ(lock.RemoveStaleTemporaries(), 0u);
  EXPECT_TRUE(std::filesystem::exists(folder_ / ".fifo.aB3xY9"));
}

TEST_F(SettingsStoreTest, SettingsTooLargeToReadBackAreNotWritten) {
  SettingsStore store(file_);
  store.CreateKey(kUser, kAppKey)->SetDword("small", 1);
  ASSERT_TRUE(store.Save().ok());
  const std::string before = test::ReadWholeFile(file_);
  store.CreateKey(kUser, kAppKey)->SetValue("huge", SettingBytes(kMaxSettingsFileSize / 3 + 1, 0xAB));
  const SettingsSaveResult result = store.Save();
  EXPECT_EQ(result.outcome, SaveOutcome::Failed);
  EXPECT_EQ(test::ReadWholeFile(file_), before);
}

TEST_F(SettingsStoreTest, SaveFollowsASymbolicLink) {
  const std::filesystem::path real = folder_ / "dotfiles/tessaloom.reg";
  std::filesystem::create_directories(real.parent_path());
  std::filesystem::create_directories(file_.parent_path());
  std::filesystem::create_symlink(real, file_);
  SettingsStore store(file_);
  store.CreateKey(kUser, kAppKey)->SetDword("x", 3);
  ASSERT_TRUE(store.Save().ok());
  EXPECT_TRUE(std::filesystem::is_symlink(file_));
  SettingsStore reader(real);
  ASSERT_TRUE(reader.OpenKey(kUser, kAppKey));
  EXPECT_EQ(reader.OpenKey(kUser, kAppKey)->QueryDword("x"), 3u);
}

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(SettingsPath, FollowsTheXdgConfigFolder) {
  const ScopedEnvironment home("HOME", "/home/someone");
  {
    const ScopedEnvironment xdg("XDG_CONFIG_HOME", "/tmp/config");
    EXPECT_EQ(DefaultSettingsPath(), "/tmp/config/tessaloom/settings.reg");
  }
  {
    const ScopedEnvironment xdg("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(DefaultSettingsPath(), "/home/someone/.config/tessaloom/settings.reg");
  }
  const ScopedEnvironment xdg("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(DefaultSettingsPath(), "/home/someone/.config/tessaloom/settings.reg");
}

}  // namespace
}  // namespace tl
