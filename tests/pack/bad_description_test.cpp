// Bad descriptions: each problem is named with the description file, the
// field's path and what is wrong; the exit status is 1 and no output appears.

#include <gtest/gtest.h>

#include <sstream>

#include "tests/pack/pack_fixtures.h"
#include "tools/pack/commands.h"

namespace tl::test {
namespace {

namespace fs = std::filesystem;

// `what` names the case in test names and failure messages.
struct BadCase {
  const char* what;
  std::string description;
  std::vector<std::string> fragments;  // all in one error line
};

// One slide whose scene is `scene` and whose first layer is `layer`.
std::string Slide(const std::string& scene, const std::string& layer = "") {
  // For example, Slide("", R"(, "size": 2.5)") gives {"slides": [{"scene": {"class":
  // "DS_2D_Light"}, "visualLayers": [{"class": "DS_SparkleConstructor", "size": 2.5}]}]}.
  return R"({"slides": [{"scene": {"class": "DS_2D_Light")" + scene + "}" +
         (layer.empty() ? "" : R"(, "visualLayers": [{"class": "DS_SparkleConstructor")" + layer + "}]") + "}]}";
}

// 4294967296 is 2^32, one past the largest 32-bit unsigned value. 1e300 is beyond the largest
// float. The "zom" case expects the close name "zoom" to be offered.
const BadCase kBadCases[] = {
    {"wrong type", Slide(R"(, "camera": {"zoom": "big"})"), {"slides[0].scene.camera.zoom", "wrong type", "a string"}},
    {"negative unsigned",
     R"({"slides": [{"fadeInSeconds": -1}]})",
     {"slides[0].fadeInSeconds", "number out of range", "-1"}},
    {"unsigned too large",
     Slide("", R"(, "count": 4294967296)"),
     {"slides[0].visualLayers[0].count", "number out of range"}},
    {"fraction of a whole number",
     Slide("", R"(, "size": 2.5)"),
     {"slides[0].visualLayers[0].size", "wrong type", "whole number"}},
    {"float too large",
     Slide("", R"(, "fadeMin": 1e300)"),
     {"slides[0].visualLayers[0].fadeMin", "out of range", "32-bit float"}},
    {"unknown field",
     R"({"slides": [{}, {"scene": {"class": "DS_2D_Light", "camera": {"zom": 3}}}]})",
     {"slides[1].scene.camera.zom", "unknown field name", "zoom"}},
    {"unknown top-level field", R"({"slides": [{}], "slide": []})", {": slide:", "unknown field name"}},
    {"missing media file",
     Slide(R"(, "pictureLink": {"file": "pictures/missing.png"})"),
     {"slides[0].scene.pictureLink.file", "missing media file", "pictures/missing.png"}},
    {"not a picture",
     Slide(R"(, "pictureLink": {"file": "notes.txt"})"),
     {"slides[0].scene.pictureLink.file", "not a picture"}},
    {"quad of three corners",
     R"({"slides": [{"visualLayers": [{"class": "DS_FireFX", "fireArea": [[0, 0, 0], [1, 1, 1], [2, 2, 2]]}]}]})",
     {"slides[0].visualLayers[0].fireArea", "four corners", "3"}},
    {"corner that is no point",
     R"({"slides": [{"visualLayers": [{"class": "DS_FireFX", "fireArea": [[0, 0, 0], [1, 1], [2, 2, 2], [3, 3, 3]]}]}]})",
     {"slides[0].visualLayers[0].fireArea[1]", "three numbers"}},
    {"missing audio file",
     R"({"slides": [{}], "audioFiles": [{"file": "music/none.ogg"}]})",
     {"audioFiles[0].file", "missing media file"}},
    {"file and path at once",
     Slide(R"(, "pictureLink": {"file": "notes.txt", "stamp": 3})"),
     {"slides[0].scene.pictureLink", "either"}},
    {"unknown scene class",
     R"({"slides": [{"scene": {"class": "DS_3D_Light"}}]})",
     {"slides[0].scene.class", "unknown class \"DS_3D_Light\"", "DS_2D_Light"}},
    {"layer without class",
     R"({"slides": [{"visualLayers": [{"name": "x"}]}]})",
     {"slides[0].visualLayers[0].class", "missing field"}},
    {"no slide", R"({"slides": []})", {": slides:", "at least one slide"}},
    {"not JSON", R"({"slides": [}])", {"not valid JSON", "line 1"}},
    {"name given twice", R"({"slides": [{"name": "a", "name": "b"}]})", {"\"name\"", "given twice"}},
    {"list expected", R"({"slides": {}})", {": slides:", "expected a list"}},
    {"zero character", R"({"slides": [{"name": "a\u0000b"}]})", {"slides[0].name", "U+0000"}},
    {"bad GUID",
     R"({"slides": [{}], "resources": {"guidPictures": [{"guid": "{123}"}]}})",
     {"resources.guidPictures[0].guid", "not a GUID"}},
    {"table the version lacks",
     R"({"slides": [{}], "resources": {"version": 1,
       "otherFiles": [{"link": {"path": "a.dll", "stamp": 1}}]}})",
     {"resources.otherFiles", "version 1"}},
    // The archive's string form cannot store an empty path over the scene's
    // non-empty default: it would read back as the default.
    {"value the archive cannot carry",
     Slide(R"(, "pictureLink": {"path": "", "stamp": 2})"),
     {"slides[0].scene.pictureLink.path", "cannot carry", "\"shelfpack.dll\""}},
};

// Makes gtest print the case's `what` in failure messages.
void PrintTo(const BadCase& c, std::ostream* out) { *out << c.what; }

class BadDescriptionTest : public ::testing::TestWithParam<BadCase> {
 protected:
  // notes.txt is a real file that is not a picture, for the cases that link to it. The folder
  // check below allows it.
  void SetUp() override { WriteText(folder / "notes.txt", "not a picture"); }
  TempFolder folder;
};

TEST_P(BadDescriptionTest, NamesTheFieldAndLeavesNoOutput) {
  const BadCase& c = GetParam();
  WriteText(folder / "bad.json", c.description);
  std::ostringstream err;
  EXPECT_EQ(pack::RunPack(folder / "bad.json", folder / "out.dds", err), 1);
  const std::string errors = err.str();
  std::istringstream lines(errors);
  bool found = false;
  for (std::string line; std::getline(lines, line);) {
    // Every error line must begin with the description's path and ": ".
    EXPECT_TRUE(line.starts_with((folder / "bad.json").string() + ": ")) << line;
    bool all = true;
    // The case passes when a single line holds all of its fragments, not when they are spread over
    // several lines.
    for (const std::string& fragment : c.fragments) all = all && line.find(fragment) != std::string::npos;
    found = found || all;
  }
  EXPECT_TRUE(found) << errors;
  // Only the two input files may remain: no output and no temporary file.
  for (const auto& item : fs::directory_iterator(folder.Path())) {
    EXPECT_TRUE(item.path().filename() == "bad.json" || item.path().filename() == "notes.txt") << item.path();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BadDescriptionTest, ::testing::ValuesIn(kBadCases),
                         [](const ::testing::TestParamInfo<BadCase>& param) {
                           std::string name = param.param.what;
                           // Turns the description into a test name, for example "wrong type" into
                           // "wrong_type". The cast keeps isalnum away from negative char values.
                           for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// Three bad fields in one description must all be reported in one run. The existing output must
// keep its bytes.
TEST(BadDescriptionFileTest, AFailedPackKeepsTheOldOutputAndEveryProblemIsListed) {
  TempFolder folder;
  WriteText(folder / "old.dds", "the previous archive");
  WriteText(folder / "bad.json", R"({"slides": [{"showSeconds": "long", "scene": {"class": "DS_2D_Light",
    "camera": {"motion": 1.5}}}], "audioFiles": [{"label": 5}]})");
  std::ostringstream err;
  EXPECT_EQ(pack::RunPack(folder / "bad.json", folder / "old.dds", err), 1);
  EXPECT_EQ(ReadFile(folder / "old.dds"), (Bytes{'t', 'h', 'e', ' ', 'p', 'r', 'e', 'v', 'i', 'o',
                                                 'u', 's', ' ', 'a', 'r', 'c', 'h', 'i', 'v', 'e'}));
  const std::string errors = err.str();
  EXPECT_NE(errors.find("slides[0].showSeconds"), std::string::npos) << errors;
  EXPECT_NE(errors.find("slides[0].scene.camera.motion"), std::string::npos) << errors;
  EXPECT_NE(errors.find("audioFiles[0].label"), std::string::npos) << errors;

  // Clears the stream, so each run's message is checked alone.
  err.str("");
  EXPECT_EQ(pack::RunPack(folder / "missing.json", folder / "out.dds", err), 1);
  EXPECT_NE(err.str().find("cannot be read"), std::string::npos);

  // A good description whose output cannot be written: the line says why.
  WriteText(folder / "good.json", R"({"slides": [{"scene": {"class": "DS_2D_Light"}}], "audioFiles": []})");
  err.str("");
  // The output's folder does not exist. The message names the output, then the folder, then the
  // system's reason.
  EXPECT_EQ(pack::RunPack(folder / "good.json", folder / "no-folder" / "out.dds", err), 1);
  EXPECT_EQ(err.str(), (folder / "no-folder" / "out.dds").string() + ": cannot be written: no file can be made in " +
                           (folder / "no-folder").string() + ": No such file or directory\n");
}

// Each of these is missing an argument, repeats an option, names an unknown command or uses an
// unknown option. Each returns 2 with the usage on the error stream and nothing on standard
// output.
TEST(CommandLineTest, WrongCommandLinesShowTheUsage) {
  const std::vector<std::vector<std::string_view>> wrong = {{},
                                                            {"pack", "a.json"},
                                                            {"pack", "a.json", "-o"},
                                                            {"dump", "a.dds"},
                                                            {"attach", "a.dds"},
                                                            {"pack", "a.json", "-o", "x", "-o", "y"},
                                                            {"unpack", "a", "b"},
                                                            {"dump", "a", "b", "--saver", "s"},
                                                            {"pack", "a.json", "-o", "x", "--verbose"}};
  for (const auto& args : wrong) {
    std::ostringstream out, err;
    EXPECT_EQ(pack::RunCommandLine(args, out, err), 2);
    EXPECT_NE(err.str().find("usage:"), std::string::npos);
    EXPECT_EQ(out.str(), "");
  }
}

TEST(CommandLineTest, HelpAndVersionAnswerOnStandardOutput) {
  struct Case {
    std::vector<std::string_view> args;
    int status;
    // An empty string means nothing may appear on standard output.
    const char* out;  // how standard output begins ("": empty)
  };
  const Case cases[] = {
      {{"--help"}, 0, "usage: tessaloom-pack pack"},
      {{"--version"}, 0, "tessaloom-pack " TL_TEST_VERSION "\n"},
      {{"--help", "pack"}, 2, ""},
      {{"pack", "--help"}, 2, ""},
      {{"--verbose"}, 2, ""},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    // "--help" and "--version" alone answer with 0. Combined with a command, or with an option
    // they do not take, they return 2.
    EXPECT_EQ(pack::RunCommandLine(c.args, out, err), c.status) << c.args[0];
    if (*c.out == '\0') {
      EXPECT_EQ(out.str(), "");
    } else {
      // A prefix test: the output must begin with c.out.
      EXPECT_EQ(out.str().rfind(c.out, 0), 0u) << out.str();
    }
    // The error stream stays empty exactly when the status is 0.
    EXPECT_EQ(err.str().empty(), c.status == 0) << err.str();
  }
}

}  // namespace
}  // namespace tl::test
