// The executable's own resources: a pack attached to a copy of a built program
// by tessaloom-respack, read by the program from its own file.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/resources/mapped_file.h"
#include "platform/resources/resource_module.h"
#include "tests/resources/temp_folder.h"

namespace tl::res {
namespace {

namespace fs = std::filesystem;

struct CommandRun {
  int status = -1;
  std::string output;
};

std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

CommandRun RunCommand(const std::vector<std::string>& words) {
  std::string command;
  for (const auto& word : words) command += Quoted(word) + " ";
  command += "2>&1";
  CommandRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class ResourcePackExecutableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    project = temp.Path() / "project.dds";
    std::vector<char> bytes(300000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) >> 3);
    std::ofstream(project, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    projectSize = bytes.size();
  }
  fs::path Manifest(const std::string& name, const std::string& text) {
    const fs::path path = temp.Path() / name;
    std::ofstream(path) << text;
    return path;
  }
  static CommandRun Attach(const fs::path& executable, const fs::path& output, const fs::path& manifest) {
    return RunCommand({TL_RESPACK, "attach", executable.string(), output.string(), "--manifest", manifest.string()});
  }

  test::TempFolder temp;
  fs::path project;
  std::size_t projectSize = 0;
};

TEST_F(ResourcePackExecutableTest, AProgramReadsTheResourcesAttachedToItsCopy) {
  const fs::path copy = temp.Path() / "saver";
  const auto manifest = Manifest("first.manifest", "DDS 107 project.dds\nRT_STRING 1000 \"Tessaloom\"\n");
  const CommandRun attached = Attach(TL_RESOURCES_PROBE, copy, manifest);
  ASSERT_EQ(attached.status, 0) << attached.output;

  const CommandRun run = RunCommand({copy.string()});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "DDS 107 " + std::to_string(projectSize) + "\nRT_STRING 1000 9 Tessaloom\n");

  const CommandRun original = RunCommand({TL_RESOURCES_PROBE});
  EXPECT_EQ(original.status, 3) << "the built program itself carries nothing: " << original.output;
}

TEST_F(ResourcePackExecutableTest, AttachingAgainMergesWithTheResourcesAlreadyThere) {
  const fs::path first = temp.Path() / "first";
  const fs::path second = temp.Path() / "second";
  ASSERT_EQ(Attach(TL_RESOURCES_PROBE, first, Manifest("a", "DDS 107 project.dds\nRT_STRING 1000 \"Old\"\n")).status,
            0);
  const CommandRun attached =
      Attach(first, second, Manifest("b", "RT_STRING 1000 \"New\"\nRT_STRING 2100 \"x \\\"y\\\"\"\n"));
  ASSERT_EQ(attached.status, 0) << attached.output;

  const CommandRun run = RunCommand({second.string()});
  EXPECT_EQ(run.output,
            "DDS 107 " + std::to_string(projectSize) + "\nRT_STRING 1000 3 New\nRT_STRING 2100 5 x \"y\"\n");

  // The program part stays as built: one pack at the end, not a stack of them.
  const auto built = MappedFile::Open(TL_RESOURCES_PROBE);
  const auto twice = MappedFile::Open(second);
  ASSERT_TRUE(built && twice);
  const auto program = WithoutAttachedPack(twice->Bytes());
  ASSERT_EQ(program.size(), built->Bytes().size());
  EXPECT_TRUE(std::equal(program.begin(), program.end(), built->Bytes().begin()));
}

TEST_F(ResourcePackExecutableTest, TheProjectIsReadFromTheMappedFileWithoutACopy) {
  const fs::path copy = temp.Path() / "saver";
  ASSERT_EQ(Attach(TL_RESOURCES_PROBE, copy, Manifest("m", "DDS 107 project.dds\n")).status, 0);
  const auto module = ResourceModule::OpenExecutable(copy);
  ASSERT_TRUE(module) << module.error();
  const auto bytes = (*module)->Find(DdsType(), 107);
  ASSERT_TRUE(bytes);
  ASSERT_EQ(bytes->size(), projectSize);
  std::ifstream in(project, std::ios::binary);
  const std::vector<char> expected((std::istreambuf_iterator<char>(in)), {});
  EXPECT_TRUE(std::equal(bytes->begin(), bytes->end(), expected.begin(),
                         [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }));
}

TEST_F(ResourcePackExecutableTest, AFailedAttachLeavesNoOutput) {
  const fs::path copy = temp.Path() / "saver";
  const CommandRun missingFile = Attach(TL_RESOURCES_PROBE, copy, Manifest("m", "DDS 107 missing.dds\n"));
  EXPECT_NE(missingFile.status, 0);
  EXPECT_NE(missingFile.output.find("missing.dds"), std::string::npos) << missingFile.output;
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_FALSE(fs::exists(copy.string() + ".partial"));
}

}  // namespace
}  // namespace tl::res
