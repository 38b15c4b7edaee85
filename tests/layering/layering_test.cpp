// The source tree keeps its layers: no folder includes a header of a folder
// above it in docs/layers.txt.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/layering/include_layers.h"

namespace tl::test {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  // Reads the whole file into one string; an unreadable file leaves it empty, which the size
  // assertion below catches.
  text << in.rdbuf();
  return text.str();
}

void WriteText(const fs::path& path, const std::string& text) {
  // Creates any missing parent folders, so fixtures can write into a fresh tree.
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

std::string Describe(const std::vector<IncludeProblem>& problems) {
  std::string text;
  for (const IncludeProblem& p : problems) {
    // One line per problem, as file:line: "include": why.
    text += p.file + ":" + std::to_string(p.line) + ": \"" + p.include + "\": " + p.why + "\n";
  }
  return text;
}

TEST(Layering, NoFolderIncludesFromAFolderAboveIt) {
  const fs::path root = TL_SOURCE_DIR;
  const std::vector<std::string> order = ReadFolderOrder(ReadText(root / "docs/layers.txt"));
  // Without this guard, a missing or wrongly read list would give no top folders, no files to
  // walk, and a vacuous pass.
  ASSERT_GT(order.size(), 10u) << "docs/layers.txt lists the folders";
  const std::vector<IncludeProblem> problems = FindLayerProblems(root, order);
  EXPECT_TRUE(problems.empty()) << Describe(problems);
}

// The check itself, on a small tree of its own.
class LayerRuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name combines the random seed and the test name, so each test of the fixture gets its
    // own tree; remove_all clears leftovers from an earlier run.
    root = fs::temp_directory_path() /
           ("tl-layering-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
  }
  void TearDown() override { fs::remove_all(root); }

  fs::path root;
  // Ranks: base 0, layers/base 1, layers/fancy 2, top 3; the top folders are base, layers and top.
  const std::vector<std::string> order = ReadFolderOrder(
      "# lowest first\n"
      "base\n"
      "\n"
      "layers/base\n"
      "layers/fancy\n"
      "top\n");
};

TEST_F(LayerRuleTest, ReadsTheOrderWithoutCommentsOrBlankLines) {
  EXPECT_EQ(order, (std::vector<std::string>{"base", "layers/base", "layers/fancy", "top"}));
}

TEST_F(LayerRuleTest, DownwardAndSameFolderIncludesPassUpwardOnesFail) {
  // <vector> is not quoted and gtest's first folder is not ours, so neither is checked. base/b.h
  // need not exist, because only paths are compared.
  WriteText(root / "base/a.h", "#include <vector>\n#include \"base/b.h\"\n#include \"gtest/gtest.h\"\n");
  WriteText(root / "layers/base/c.h", "#include \"base/a.h\"\n");
  // The spaced "#  include" on the second line must still be recognised.
  WriteText(root / "layers/fancy/d.cpp", "#include \"layers/base/c.h\"\n  #  include \"layers/fancy/d.h\"\n");
  WriteText(root / "top/e.cpp", "#include \"layers/fancy/d.h\"\n#include \"base/a.h\"\n");
  EXPECT_TRUE(FindLayerProblems(root, order).empty()) << Describe(FindLayerProblems(root, order));

  // A layer base that reaches up into one of its families, and the bottom into the top.
  WriteText(root / "layers/base/f.cpp", "#include \"base/a.h\"\n#include \"layers/fancy/d.h\"\n");
  WriteText(root / "base/g.cpp", "// top\n#include \"top/e.h\"\n");
  // f.cpp (rank 1) includes from rank 2, and g.cpp (rank 0) includes from top (rank 3).
  const std::vector<IncludeProblem> problems = FindLayerProblems(root, order);
  ASSERT_EQ(problems.size(), 2u) << Describe(problems);
  std::vector<std::string> found;
  for (const IncludeProblem& p : problems) found.push_back(p.file + ":" + std::to_string(p.line) + " " + p.include);
  // Sorted, since the order of directory iteration is not fixed.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"base/g.cpp:2 top/e.h", "layers/base/f.cpp:2 layers/fancy/d.h"}));
}

TEST_F(LayerRuleTest, UnlistedFoldersAreReported) {
  // "layers" is one of our top folders, but "layers/stray" is not listed, so the file itself is
  // reported.
  WriteText(root / "layers/stray/h.cpp", "#include \"base/a.h\"\n");
  // The include's first folder is ours but "layers/other" is not listed, so the header is
  // reported.
  WriteText(root / "top/i.cpp", "#include \"layers/other/j.h\"\n");
  const std::vector<IncludeProblem> problems = FindLayerProblems(root, order);
  ASSERT_EQ(problems.size(), 2u) << Describe(problems);
  for (const IncludeProblem& p : problems) EXPECT_NE(p.why.find("no listed folder"), std::string::npos) << p.why;
}

}  // namespace
}  // namespace tl::test
