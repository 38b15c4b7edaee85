// The process's private temporary folder: one per process, owner-only, gone
// with what it holds when the process removes it, and abandoned ones (their
// process gone) removed by the next run without touching anything else.

#include "show/private_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace tl::test {
namespace {

namespace fs = std::filesystem;

// A fresh empty folder for one test.
fs::path FreshFolder(const std::string& name) {
  const fs::path folder = fs::temp_directory_path() / ("tl-" + name + "-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// The number of a process that has ended.
pid_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// The folder's life in a process of its own (its state is the process's):
// ends with status 0 when every step holds, else says which did not.
void LifeOfTheFolder(const fs::path& base) {
  auto fail = [](const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
  };
  setenv("TMPDIR", base.c_str(), 1);
  const fs::path folder = ProcessTemporaryFolder();
  if (folder.empty() || folder.parent_path() != base) fail("not made under TMPDIR");
  if (ProcessTemporaryFolder() != folder) fail("a second folder for the same process");
  const std::string prefix = "tessaloom-" + std::to_string(getpid()) + "-";
  if (folder.filename().string().rfind(prefix, 0) != 0) fail("not named for its process");
  if ((fs::status(folder).permissions() & fs::perms::all) != fs::perms::owner_all) fail("not owner-only");
  std::ofstream(folder / "theme.ogg") << "music";
  fs::create_directory(folder / "inner");
  RemoveProcessTemporaryFolder();
  if (fs::exists(folder)) fail("still there after its removal");
  if (!ProcessTemporaryFolder().empty()) fail("made again after its removal");
  RemoveProcessTemporaryFolder();  // again: nothing to do
  if (!fs::is_empty(base)) fail("something left in TMPDIR");
  std::exit(0);
}

TEST(PrivateFolderTest, IsOnePerProcessPrivateAndGoesWithWhatItHolds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const fs::path base = FreshFolder("private-folder");
  EXPECT_EXIT(LifeOfTheFolder(base), ::testing::ExitedWithCode(0), "");
  fs::remove_all(base);
}

TEST(PrivateFolderTest, OnlyTheFoldersOfEndedProcessesOfThisUserAreRemoved) {
  const fs::path base = FreshFolder("abandoned");
  const std::string ended = std::to_string(EndedProcess());
  auto folder = [&](const std::string& name) {
    fs::create_directories(base / name / "inner");
    std::ofstream(base / name / "inner" / "theme.ogg") << "music";
    return base / name;
  };
  const fs::path abandoned = folder("tessaloom-" + ended + "-a1B2c3");
  const std::vector<fs::path> kept = {
      folder("tessaloom-" + std::to_string(getpid()) + "-a1B2c3"),  // this process's
      folder("tessaloom-1-a1B2c3"),                                 // a process that runs
      folder("tessaloom-" + ended + "-a1B2c"),                      // not a name of ours
      folder("tessaloom-" + ended + "x-a1B2c3"),
      folder("tessaloom-a1B2c3"),
      folder("other-" + ended + "-a1B2c3"),
  };
  // A link named as ours, to a folder elsewhere, and a plain file so named.
  const fs::path elsewhere = folder("elsewhere");
  fs::create_directory_symlink(elsewhere, base / ("tessaloom-" + ended + "-link01"));
  std::ofstream(base / ("tessaloom-" + ended + "-file01")) << "not a folder";
  // Another user's folder, where this test may give one away.
  std::optional<fs::path> othersFolder;
  if (geteuid() == 0) {
    othersFolder = folder("tessaloom-" + ended + "-other1");
    ASSERT_EQ(chown(othersFolder->c_str(), 65534, 65534), 0);
  }

  EXPECT_EQ(RemoveAbandonedTemporaryFolders(base), 1u);
  EXPECT_FALSE(fs::exists(abandoned));
  for (const fs::path& path : kept) EXPECT_TRUE(fs::exists(path / "inner" / "theme.ogg")) << path;
  EXPECT_TRUE(fs::exists(elsewhere / "inner" / "theme.ogg"));
  EXPECT_TRUE(fs::is_symlink(base / ("tessaloom-" + ended + "-link01")));
  EXPECT_TRUE(fs::is_regular_file(base / ("tessaloom-" + ended + "-file01")));
  if (othersFolder) {
    EXPECT_TRUE(fs::exists(*othersFolder / "inner" / "theme.ogg"));
  }
  EXPECT_EQ(RemoveAbandonedTemporaryFolders(base / "missing"), 0u);
  fs::remove_all(base);
}

}  // namespace
}  // namespace tl::test
