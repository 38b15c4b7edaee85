// The headless renderer on the saver's built-in demo project: the pictures it
// writes at given times, its numbered sequences, its timings, and its refusals.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/image/image_decode.h"

namespace tl {
namespace {

namespace fs = std::filesystem;

struct ToolRun {
  int status = -1;
  std::string output;
};

ToolRun Render(const std::string& arguments) {
  const std::string command = std::string(TL_RENDER_TOOL) + " --saver " + TL_SAVER + " " + arguments + " 2>&1";
  ToolRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) run.output += buffer;
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

DecodedImage Load(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
  auto decoded = DecodeImage(bytes);
  EXPECT_TRUE(decoded) << path;
  return decoded ? *decoded : DecodedImage{};
}

class RenderToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("tl-render-" + std::to_string(::getpid()));
    fs::remove_all(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder;
};

TEST_F(RenderToolTest, PicturesAtGivenTimesShowTheDemosSlides) {
  const ToolRun run = Render("--size 320x180 --at 5,24 -o " + folder.string());
  ASSERT_EQ(run.status, 0) << run.output;
  const DecodedImage meadow = Load(folder / "frame-00005.000s.png");
  const DecodedImage coast = Load(folder / "frame-00024.000s.png");
  ASSERT_EQ(meadow.width, 320u);
  ASSERT_EQ(meadow.height, 180u);
  ASSERT_EQ(coast.width, 320u);
  // Two different slides, and neither a flat colour (a picture was drawn).
  int differing = 0;
  std::uint32_t first = meadow.ArgbAt(0, 0);
  bool flat = true;
  for (std::uint32_t y = 0; y < 180; y += 6) {
    for (std::uint32_t x = 0; x < 320; x += 6) {
      differing += meadow.ArgbAt(x, y) != coast.ArgbAt(x, y) ? 1 : 0;
      flat = flat && meadow.ArgbAt(x, y) == first;
    }
  }
  EXPECT_GT(differing, 1000) << "the show did not move on to its second slide";
  EXPECT_FALSE(flat);
}

TEST_F(RenderToolTest, ASequenceIsNumberedAndTheSameTimesGiveTheSamePictures) {
  ASSERT_EQ(Render("--size 160x90 --sequence 3 -o " + (folder / "a").string()).status, 0);
  ASSERT_EQ(Render("--size 160x90 --sequence 3 -o " + (folder / "b").string()).status, 0);
  for (const char* name : {"frame-00000.png", "frame-00001.png", "frame-00002.png"}) {
    ASSERT_TRUE(fs::exists(folder / "a" / name)) << name;
    const DecodedImage a = Load(folder / "a" / name);
    const DecodedImage b = Load(folder / "b" / name);
    EXPECT_EQ(a.frames.at(0).pixels, b.frames.at(0).pixels) << name << ": two runs differ";
  }
}

TEST_F(RenderToolTest, BenchmarkModePrintsItsTimings) {
  const ToolRun run = Render("--size 160x90 --bench 5");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("frames 5"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("frames/s"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("median fade frame"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("slowest frames:"), std::string::npos) << run.output;
}

TEST_F(RenderToolTest, FrameTimesGetOneLinePerFrame) {
  fs::create_directories(folder);
  const fs::path times = folder / "times.txt";
  const ToolRun run = Render("--size 160x90 --bench 6 --frame-times " + times.string());
  ASSERT_EQ(run.status, 0) << run.output;
  std::ifstream in(times);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0].front(), '#');
  EXPECT_EQ(lines[6].rfind("5 0.167 ", 0), 0u) << lines[6];
  EXPECT_EQ(Render("--frame-times " + times.string()).status, 2);
}

TEST_F(RenderToolTest, RefusesBadCommandLinesAndUnreadableProjects) {
  EXPECT_EQ(Render("--size 0x10").status, 2);
  EXPECT_EQ(Render("--position 7").status, 2);
  EXPECT_EQ(Render("--fps abc").status, 2);
  EXPECT_EQ(Render("--no-such-option").status, 2);
  fs::create_directories(folder);
  std::ofstream(folder / "junk.dds") << "not a project";
  const ToolRun junk = Render((folder / "junk.dds").string());
  EXPECT_EQ(junk.status, 1);
  EXPECT_NE(junk.output.find("cannot be loaded"), std::string::npos) << junk.output;
}

// A shell command's exit status and standard output (standard error goes
// where `command` sends it).
ToolRun Shell(const std::string& command) {
  ToolRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) run.output += buffer;
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST_F(RenderToolTest, HelpAndVersionAnswerOnStandardOutput) {
  const ToolRun help = Shell(std::string(TL_RENDER_TOOL) + " --help 2>/dev/null");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.rfind("usage: tessaloom-render", 0), 0u) << help.output;
  EXPECT_NE(help.output.find("--saver PATH"), std::string::npos) << help.output;
  const ToolRun version = Shell(std::string(TL_RENDER_TOOL) + " --sequence 2 --version 2>/dev/null");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, "tessaloom-render " TL_TEST_VERSION "\n");
}

// Started by name from another folder, as an installed program is, it plays
// the project of the saver beside it; without one there it says what it needs.
TEST_F(RenderToolTest, FindsTheSaverInItsOwnFolderFromAnyFolder) {
  fs::create_directories(folder / "bin");
  fs::create_directories(folder / "elsewhere");
  fs::copy_file(TL_RENDER_TOOL, folder / "bin" / "tessaloom-render");
  const std::string run = "cd '" + (folder / "elsewhere").string() + "' && PATH='" + (folder / "bin").string() +
                          "':\"$PATH\" tessaloom-render --size 160x90 -o pictures 2>&1";
  const ToolRun alone = Shell(run);
  EXPECT_EQ(alone.status, 1);
  EXPECT_NE(alone.output.find((folder / "bin" / "tessaloom-saver").string()), std::string::npos) << alone.output;
  EXPECT_NE(alone.output.find("--saver PATH"), std::string::npos) << alone.output;

  fs::copy_file(TL_SAVER, folder / "bin" / "tessaloom-saver");
  const ToolRun beside = Shell(run);
  EXPECT_EQ(beside.status, 0) << beside.output;
  EXPECT_EQ(Load(folder / "elsewhere" / "pictures" / "frame-00000.000s.png").width, 160u);
}

// The renderer waits for each frame before it records the one after next:
// drawing ten layers of 16,384 sprites at 1280 × 720 in software, faster
// than the rasterizer can keep up with, its peak memory stays bounded (it
// grew by about 30 MB a frame while every frame was queued).
TEST_F(RenderToolTest, TenFullSpriteLayersStayUnder400MegabytesAtPeak) {
  if (TL_SANITIZED) GTEST_SKIP() << "the sanitizers' own memory would be measured";
  constexpr long kPeakKilobytes = 400 * 1000;
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    execl(TL_RENDER_TOOL, TL_RENDER_TOOL, TL_MANY_SPRITES_PROJECT, "--saver", TL_SAVER, "--size", "1280x720", "--bench",
          "20", nullptr);
    _exit(127);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  rusage usage{};
  ASSERT_EQ(wait4(child, &status, 0, &usage), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_LE(usage.ru_maxrss, kPeakKilobytes) << "peak resident memory in kB";
}

}  // namespace
}  // namespace tl
