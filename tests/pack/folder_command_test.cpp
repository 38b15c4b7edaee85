// The packer and folders: `folder` makes a project of a folder's pictures
// (checked for play in the slide-show tests); `pack` given a folder or a path
// it cannot read says so and fails, as `folder` does without pictures.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string_view>
#include <vector>

#include "tests/pack/pack_fixtures.h"
#include "tools/pack/commands.h"

namespace tl::test {
namespace {

// A packer run records its exit status and the text written to err. Normal output is captured but
// not kept.
struct PackerRun {
  int status = 0;
  std::string err;
};

// The string_views point into words, which outlives the call. The first word is the command, and
// the rest are its arguments.
PackerRun RunPacker(const std::vector<std::string>& words) {
  const std::vector<std::string_view> args(words.begin(), words.end());
  std::ostringstream out;
  std::ostringstream err;
  PackerRun run;
  run.status = pack::RunCommandLine(args, out, err);
  run.err = err.str();
  return run;
}

TEST(PackFolders, FoldersAndUnreadablePathsFailWithAClearLineAndNoOutput) {
  const TempFolder folder;
  std::filesystem::create_directories(folder / "photos");
  std::filesystem::create_directories(folder / "empty");
  WriteText(folder / "empty" / "notes.txt", "no pictures here");
  // A named pipe gives a path that exists but is not a regular file, which the "not a regular
  // file" case needs. This relies on POSIX mkfifo.
  ASSERT_EQ(::mkfifo((folder / "pipe.json").c_str(), 0600), 0);
  const std::string out = (folder / "out.dds").string();
  struct Case {
    std::vector<std::string> words;
    const char* said;
  };
  // The photos folder is still empty here, so folder on it fails. The pack-of-a-folder case
  // appears twice to check two parts of one message. Every case must exit with 1 and leave out.dds
  // absent.
  const Case cases[] = {
      {{"pack", (folder / "photos").string(), "-o", out}, "a folder, not a description"},
      {{"pack", (folder / "photos").string(), "-o", out}, "tessaloom-pack folder"},
      {{"pack", (folder / "missing.json").string(), "-o", out}, "the description cannot be read: cannot be found"},
      {{"pack", (folder / "pipe.json").string(), "-o", out}, "the description cannot be read: not a regular file"},
      {{"folder", (folder / "missing").string(), "-o", out}, "not a folder that can be read"},
      {{"folder", (folder / "empty").string(), "-o", out}, "holds no picture to show"},
      {{"folder", (folder / "photos").string(), "-o", out}, "holds no picture to show"},
  };
  for (const Case& c : cases) {
    const PackerRun run = RunPacker(c.words);
    // Failures exit with 1, while a malformed command line, checked after the loop, exits with 2.
    EXPECT_EQ(run.status, 1) << c.words[0] << " " << c.words[1];
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(out)) << c.words[1];
  }
  // The command line itself: a folder without an output is a usage error.
  EXPECT_EQ(RunPacker({"folder", (folder / "photos").string()}).status, 2);
}

TEST(PackFolders, AFolderOfPicturesBecomesAProjectOfOneSlideEach) {
  const TempFolder folder;
  std::filesystem::create_directories(folder / "photos");
  // The pictures are written out of name order, and 3.png holds text. The folder command must name
  // the broken file on err and still succeed with the two good pictures.
  WriteFile(folder / "photos" / "2.png", TinyPng(4, 2));
  WriteFile(folder / "photos" / "1.png", TinyPng(2, 4));
  WriteText(folder / "photos" / "3.png", "broken");
  const PackerRun run = RunPacker({"folder", (folder / "photos").string(), "-o", (folder / "show.dds").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("3.png"), std::string::npos) << "one line for the broken file: " << run.err;
  // Read back, the archive has one slide and one pictures entry per good picture, sorted by file
  // name. Stamps are numbered 1 and 2 in that order.
  auto project = pack::ReadProject(ReadFile(folder / "show.dds"));
  ASSERT_TRUE(project) << project.error();
  ASSERT_EQ(project->show->slides.size(), 2u);
  ASSERT_EQ(project->resources.tables.pictures.size(), 2u);
  // By name, each embedded under its file name.
  EXPECT_EQ(project->resources.tables.pictures[0].link, (FileLinkKey{u"1.png", 1}));
  EXPECT_EQ(project->resources.tables.pictures[1].link, (FileLinkKey{u"2.png", 2}));
  EXPECT_EQ(project->resources.tables.pictures[0].records.at(0).bytes, TinyPng(2, 4)) << "a picture as it is";
}

}  // namespace
}  // namespace tl::test
