// Attaching a project to a copy of the saver: the copy's pack holds the
// project as "DDS" 107 beside the saver's own resources, its program bytes
// and permission bits are the saver's, and a failure writes nothing.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "platform/resources/pack_writer.h"
#include "platform/resources/resource_module.h"
#include "scenes/ds_2d_light.h"
#include "show/load_project.h"
#include "show/project_classes.h"
#include "show/slide_container.h"
#include "tests/pack/pack_fixtures.h"
#include "tools/pack/commands.h"

namespace tl::test {
namespace {

namespace fs = std::filesystem;

// Starts with the ELF magic bytes, then filler. The test checks that the copy's program part is
// exactly these bytes.
const Bytes kProgram = {0x7F, 'E', 'L', 'F', 2, 1, 1, 0, 'c', 'o', 'd', 'e'};

// A stand-in saver: program bytes, then a pack with a string, a picture and
// an old project, then the trailer.
Bytes FakeSaver() {
  // Pack: a string at 1000, a picture at 5, and an old project at 107. Attaching must keep the
  // first two and replace the third.
  res::PackWriter writer;
  writer.Add(res::ResourceType::Number(res::kRtString), 1000, {'T', 'e', 's', 's'});
  writer.Add(res::DdsType(), 5, {1, 2, 3});
  writer.Add(res::DdsType(), 107, {'o', 'l', 'd'});
  Bytes file = kProgram;
  const Bytes pack = writer.Bytes();
  // The trailer records where the pack starts (after the program) and how long it is, so it is
  // built before the pack is appended.
  const Bytes trailer = res::AttachmentTrailer(file.size(), pack.size());
  file.insert(file.end(), pack.begin(), pack.end());
  file.insert(file.end(), trailer.begin(), trailer.end());
  return file;
}

// One slide named "Only" with a 2D light scene. An attach of a project with no slide fails.
Bytes SmallProject() {
  pack::Project project;
  auto slide = std::make_shared<DS_SlideContainer>();
  slide->scene = std::make_shared<DS_2D_Light>();
  slide->name.StoreRaw(u"Only");
  project.show->slides.push_back(slide);
  return ArchiveOf(project);
}

class AttachTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(folder / "saver", FakeSaver());
    ::chmod((folder / "saver").c_str(), 0751);
    WriteFile(folder / "project.dds", SmallProject());
  }
  TempFolder folder;
};

TEST_F(AttachTest, TheCopyCarriesTheProjectAndKeepsTheSaversResources) {
  RegisterProjectClasses();
  std::ostringstream err;
  // The arguments are the project, the output and the saver. The result is 0 on success.
  ASSERT_EQ(pack::RunAttach(folder / "project.dds", folder / "my-saver", folder / "saver", err), 0) << err.str();

  auto module = res::ResourceModule::OpenExecutable(folder / "my-saver");
  ASSERT_TRUE(module) << module.error();
  const auto project = (*module)->Find(res::DdsType(), kProjectResourceId);
  ASSERT_TRUE(project);
  EXPECT_EQ(Bytes(project->begin(), project->end()), SmallProject()) << "replaces the old project";
  const auto text = (*module)->Find(res::ResourceType::Number(res::kRtString), 1000);
  ASSERT_TRUE(text);
  EXPECT_EQ(Bytes(text->begin(), text->end()), (Bytes{'T', 'e', 's', 's'}));
  const auto picture = (*module)->Find(res::DdsType(), 5);
  ASSERT_TRUE(picture);
  EXPECT_EQ(Bytes(picture->begin(), picture->end()), (Bytes{1, 2, 3}));
  // Still three entries: the project replaced the old 107 rather than being added beside it.
  EXPECT_EQ((*module)->Pack().Entries().size(), 3u);

  const Bytes copy = ReadFile(folder / "my-saver");
  const auto code = res::WithoutAttachedPack(copy);
  EXPECT_EQ(Bytes(code.begin(), code.end()), kProgram);
  struct stat status {};
  ASSERT_EQ(::stat((folder / "my-saver").c_str(), &status), 0);
  // Compares the permission bits, including the setuid, setgid and sticky bits.
  EXPECT_EQ(status.st_mode & 07777, 0751u);

  // The copy's project is what the saver loads.
  DecodeOnlyDocResDevice device;
  // Loads the project found in the copy, with messages discarded.
  auto loaded = LoadProject(*FindProject(**module), device, ModuleSource{}, [](const std::string&) {});
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(loaded->show->slides[0]->name.Value(), u"Only");
}

TEST_F(AttachTest, ASaverWithoutResourcesGetsAPackOfItsOwn) {
  // A program with no pack and no trailer.
  WriteFile(folder / "plain", kProgram);
  std::ostringstream err;
  ASSERT_EQ(pack::RunAttach(folder / "project.dds", folder / "out", folder / "plain", err), 0) << err.str();
  auto module = res::ResourceModule::OpenExecutable(folder / "out");
  ASSERT_TRUE(module) << module.error();
  // The new pack holds only the project.
  EXPECT_EQ((*module)->Pack().Entries().size(), 1u);
  EXPECT_TRUE((*module)->Find(res::DdsType(), kProjectResourceId));
}

TEST_F(AttachTest, WhatCannotBePlayedOrReadWritesNothing) {
  WriteFile(folder / "garbage.dds", {'n', 'o', 't'});
  WriteFile(folder / "empty-show.dds", ArchiveOf(pack::Project{}));
  const struct {
    fs::path project;
    fs::path saver;
    const char* message;
  } cases[] = {
      {folder / "garbage.dds", folder / "saver", "not a project"},
      {folder / "empty-show.dds", folder / "saver", "no slide"},
      {folder / "missing.dds", folder / "saver", "missing.dds"},
      {folder / "project.dds", folder / "no-saver", "no-saver"},
  };
  for (const auto& c : cases) {
    std::ostringstream err;
    // Every failure returns 1 and names its cause on the error stream.
    EXPECT_EQ(pack::RunAttach(c.project, folder / "out", c.saver, err), 1) << c.message;
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    EXPECT_FALSE(fs::exists(folder / "out"));
  }
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& item : fs::directory_iterator(folder.Path())) ++files;
  // The folder holds saver, project.dds, garbage.dds and empty-show.dds, and nothing else.
  EXPECT_EQ(files, 4u) << "no temporary file is left behind";
}

}  // namespace
}  // namespace tl::test
