// Finding a module named by a link: by the base name of the link's path only,
// in the allowed folders only.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/resources/module_folders.h"
#include "platform/resources/resource_module.h"
#include "tests/resources/temp_folder.h"

namespace tl::res {
namespace {

namespace fs = std::filesystem;

TEST(ResourcePackModuleTest, BaseNameOfLinkPaths) {
  struct Case {
    const char* linkPath;
    std::optional<std::string> base;
  };
  const std::vector<Case> cases{
      {"shelfpack.dll", "shelfpack.dll"},
      {"../../etc/shelfpack.dll", "shelfpack.dll"},
      {"C:\\x\\shelfpack.dll", "shelfpack.dll"},
      {"C:shelfpack.dll", "shelfpack.dll"},
      {"\\\\server\\share\\shelfpack.dll", "shelfpack.dll"},
      {"/usr/lib/shelfpack.dll", "shelfpack.dll"},
      {"", std::nullopt},
      {"C:\\x\\", std::nullopt},
      {"..", std::nullopt},
      {"a/..", std::nullopt},
      {"a\\.", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ModuleBaseName(c.linkPath), c.base) << c.linkPath;
  EXPECT_FALSE(ModuleBaseName(std::string_view("shelf\0pack.dll", 14))) << "a NUL in the name";
}

class ResourcePackSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    allowed = temp.Path() / "allowed";
    second = temp.Path() / "second";
    outside = temp.Path() / "etc";
    for (const auto& folder : {allowed, second, outside}) fs::create_directories(folder);
  }
  static void Touch(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
  static std::string Contents(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  test::TempFolder temp;
  fs::path allowed, second, outside;
};

TEST_F(ResourcePackSearchTest, AModuleOutsideTheAllowedFoldersIsNeverFound) {
  Touch(outside / "shelfpack.dll", "outside");
  const std::vector<fs::path> folders{allowed, second};
  const std::string outsideAbsolute = (outside / "shelfpack.dll").string();
  const std::string relativeToAllowed = "../etc/shelfpack.dll";
  for (const std::string& link : {outsideAbsolute, relativeToAllowed, std::string("C:\\x\\shelfpack.dll")}) {
    EXPECT_FALSE(LocateModule(link, folders)) << link;
  }
  // A link naming a folder of ours still resolves by base name alone.
  Touch(second / "shelfpack.dll", "second");
  for (const std::string& link : {outsideAbsolute, relativeToAllowed, std::string("C:\\x\\shelfpack.dll")}) {
    const auto found = LocateModule(link, folders);
    ASSERT_TRUE(found) << link;
    EXPECT_EQ(Contents(*found), "second") << link;
  }
}

TEST_F(ResourcePackSearchTest, TheFirstFolderWinsAndCaseIsForgiven) {
  Touch(allowed / "shelfpack.dll", "first");
  Touch(second / "shelfpack.dll", "second");
  Touch(second / "Other.dll", "other");
  const std::vector<fs::path> folders{allowed, second};
  EXPECT_EQ(Contents(*LocateModule("../../etc/shelfpack.dll", folders)), "first");
  EXPECT_EQ(Contents(*LocateModule("C:\\x\\SHELFPACK.DLL", folders)), "first")
      << "Windows finds a module whatever the case of its name";
  EXPECT_EQ(Contents(*LocateModule("Other.dll", folders)), "other");
  EXPECT_FALSE(LocateModule("missing.dll", folders));
  fs::create_directories(allowed / "folder.dll");
  EXPECT_FALSE(LocateModule("folder.dll", folders)) << "only regular files are modules";
}

TEST(ResourcePackModuleTest, TheBuildTreeHoldsTheStockModule) {
  const auto folders = DefaultModuleFolders();
  ASSERT_GE(folders.size(), 4u);
  const fs::path self = fs::read_symlink("/proc/self/exe");
  EXPECT_EQ(folders[0], self.parent_path()) << "the executable's folder comes first";
  EXPECT_EQ(folders[1], self.parent_path().parent_path() / "share" / "tessaloom") << "then the data folder beside it";
  const auto found = LocateModule("C:\\Program Files\\Tessaloom\\shelfpack.dll", folders);
  ASSERT_TRUE(found) << "build the tl_stock_resources target";
  const auto module = ResourceModule::OpenPack(*found);
  ASSERT_TRUE(module) << module.error();
  EXPECT_TRUE((*module)->Find(DdsType(), 5)) << "the default background";
}

TEST_F(ResourcePackSearchTest, AFileThatIsNotAPackDoesNotOpenAsAModule) {
  Touch(allowed / "shelfpack.dll", "MZ this is a Windows module, not a pack");
  const auto module = ResourceModule::OpenPack(allowed / "shelfpack.dll");
  ASSERT_FALSE(module);
  EXPECT_NE(module.error().find("shelfpack.dll"), std::string::npos) << module.error();
  EXPECT_FALSE(ResourceModule::OpenPack(allowed / "missing.dll"));
  EXPECT_FALSE(ResourceModule::OpenPack(allowed)) << "a folder";
}

}  // namespace
}  // namespace tl::res
