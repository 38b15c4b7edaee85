// Dumping an archive: a description and the embedded files in one folder,
// which pack back into the same bytes; stored names never place a file
// outside the folder.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "layers/particles/sparkle_constructor.h"
#include "platform/image/dds_encode.h"
#include "scenes/ds_2d_light.h"
#include "show/audio_file.h"
#include "show/slide_container.h"
#include "tests/pack/pack_fixtures.h"
#include "tools/pack/commands.h"
#include "tools/pack/json_value.h"
#include "tools/pack/media.h"

namespace tl::test {
namespace {

namespace fs = std::filesystem;
using pack::Json;

// A description using every table the store `version` has.
Json FullDescription(std::uint32_t version) {
  // One link object is reused by the scene's picture link, the first pictures entry and the
  // durations entry, so all three carry the same path and stamp.
  const Json flameLink = {{"path", "C:\\pics\\flame.gif"}, {"stamp", 1190000001}};
  // The first slide fills a scene, two visual layers and a sound layer, while the second holds
  // only a scene. Every "file" value names a file that SetUp wrote under media, which is where
  // each test writes the description.
  Json description = {
      {"slides",
       {{{"name", "Slide 0"},
         {"scene", {{"class", "DS_2D_Light"}, {"pictureLink", flameLink}, {"camera", {{"motion", 1}}}}},
         {"visualLayers",
          {{{"class", "DS_SparkleConstructor"},
            {"name", "Glow"},
            {"fadeMin", 0.1},
            {"sizeMax", 1.7},
            {"spriteImage", {{"file", "pictures/spark.png"}}}},
           {{"class", "DS_FlowConstructor"}, {"direction", 45}, {"turbulence", 2}, {"flowSpeed", 12.25}}}},
         {"soundLayers",
          {{{"class", "DS_WAV_Constructor"},
            {"name", "Birds"},
            {"volume", 70},
            // Version 1 of the store has no other files to embed a sound in.
            {"waveFile",
             version >= 2 ? Json{{"file", "sounds/birds.wav"}} : Json{{"path", "C:\\b.wav"}, {"stamp", 3}}}}}}},
        {{"scene", {{"class", "DS_2D_Light"}}}}}},
      {"audioFiles", {{{"label", "Theme"}, {"file", "music/theme.ogg"}}, {{"file", {{"name", "C:\\empty.wav"}}}}}},
  };
  // The first pictures entry mixes plain file records with an object record that has its own name.
  // The second entry's record has only a resourceId and module name with no file, so the dump
  // later writes it with an empty name.
  Json resources = {
      {"version", version},
      {"pictures",
       {{{"link", flameLink},
         {"records", {"pictures/f0.png", "pictures/f1.png", {{"name", "f2"}, {"file", "pictures/f0.png"}}}}},
        {{"link", {{"path", "shelfpack.dll"}, {"stamp", 5}}},
         {"records", {{{"resourceId", 5}, {"moduleName", "shelfpack.dll"}}}}}}},
      {"durations", {{{"link", flameLink}, {"seconds", {0.18, 0.1, 2.0}}}}},
  };
  // Tables are added only for the store versions that have them: otherFiles from version 2 and
  // guidPictures from version 3. Each pass of the round-trip loop therefore covers exactly its own
  // version's layout.
  if (version >= 2) {
    resources["otherFiles"] = {
        {{"link", {{"path", "shelfpack.dll"}, {"stamp", 68}}},
         {"records", {{{"resourceId", 68}, {"moduleName", "shelfpack.dll"}, {"file", "mesh.x"}}}}}};
  }
  if (version >= 3) {
    resources["guidPictures"] = {{{"guid", "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}"},
                                  {"name", "mask.png"},
                                  {"flag", true},
                                  {"picture", "pictures/f1.png"}}};
  }
  description["resources"] = resources;
  return description;
}

// Every test shares one TempFolder, and SetUp fills its media subfolder with the files the
// descriptions name.
class DumpTest : public ::testing::Test {
 protected:
  // f0 and f1 get different pixel colours so that a test can tell their embedded bytes apart. The
  // ogg, mesh and wav files are only four bytes each, because they are compared byte for byte and
  // never decoded.
  void SetUp() override {
    WriteFile(folder / "media/pictures/spark.png", TinyPng(4, 4));
    WriteFile(folder / "media/pictures/f0.png", TinyPng(8, 8, 0xFFFF0000));
    WriteFile(folder / "media/pictures/f1.png", TinyPng(8, 8, 0xFF00FF00));
    WriteFile(folder / "media/music/theme.ogg", {'O', 'g', 'g', 'S'});
    WriteFile(folder / "media/mesh.x", {'x', 'o', 'f', ' '});
    WriteFile(folder / "media/sounds/birds.wav", {'R', 'I', 'F', 'F'});
  }

  // This packs a description file and returns the archive. A failed pack throws with the first
  // reported error, or "?" when none was given, and gtest turns the exception into a test failure
  // carrying that text.
  Bytes Pack(const fs::path& description) {
    const pack::PackOutcome outcome = pack::PackDescription(description);
    if (!outcome.archive) throw std::runtime_error(outcome.errors.empty() ? "?" : outcome.errors.front());
    return *outcome.archive;
  }

  // Dumps `archive` into a new folder, packs the dump, and returns its bytes.
  Bytes DumpAndPack(const Bytes& archive, const std::string& name) {
    // The archive is written as name.dds and dumped into folder/name. The per-test name keeps
    // several archives and dumps apart within one folder.
    WriteFile(folder / (name + ".dds"), archive);
    std::ostringstream err;
    // On a nonzero status, whatever RunDump wrote to err becomes the thrown message.
    const int status = pack::RunDump(folder / (name + ".dds"), folder / name, err);
    if (status != 0) throw std::runtime_error(err.str());
    // Packing the dump's project.json closes the loop. Equal bytes mean the dump kept everything
    // the archive holds.
    return Pack(folder / name / "project.json");
  }

  TempFolder folder;
};

// Each store version is packed from its own description, then dumped and repacked, and the result
// must equal the first archive.
TEST_F(DumpTest, PackingTheDumpGivesTheSameBytesForEveryStoreVersion) {
  for (const std::uint32_t version : {1u, 2u, 3u}) {
    // Any failure inside the loop is tagged with the store version that produced it.
    SCOPED_TRACE(version);
    const std::string name = "v" + std::to_string(version);
    WriteText(folder / "media" / (name + ".json"), FullDescription(version).dump(2));
    const Bytes archive = Pack(folder / "media" / (name + ".json"));
    EXPECT_EQ(DumpAndPack(archive, name), archive);
  }
}

TEST_F(DumpTest, EveryLayerClassComesBackByteForByte) {
  // One layer of every class the packer knows, each with a field of its own set.
  const Json spark = {{"file", "pictures/spark.png"}};
  // Each entry sets fields particular to its class, so a dump that dropped or swapped such a field
  // would change the repacked bytes. Inside point arrays, a NaN component is written as the string
  // "NaN". Negative stamps, a negative extraY and a colour above 0x00FFFFFF cover signed and wide
  // values.
  const Json layers = {
      {{"class", "DS_SparkleConstructor"}, {"count", 5}, {"spriteImage", spark}},
      {{"class", "DS_FlowConstructor"}, {"direction", 30}, {"flowSpeed", 7.5}},
      {{"class", "DS_RainConstructor"}, {"count", 9}},
      {{"class", "DS_FishConstructor"}, {"speedX", 33.0}, {"speedY", 11.0}},
      {{"class", "DS_BirdConstructor"}, {"speedX", 60.0}},
      {{"class", "DS_GhostConstructor"}, {"speedY", 9.0}},
      {{"class", "DS_FogConstructor"}, {"driftX", 12.0}, {"driftY", 3.0}},
      {{"class", "DS_GodRayConstructor"}, {"rayAngle", 70}},
      {{"class", "DS_LightingConstructor"}, {"name", "Flash"}},
      {{"class", "DS_GrassConstructor"}, {"swayAmplitude", 6.0}},
      {{"class", "DS_StatObjConstructor"}, {"placeRect", {{"extraX", 40}, {"extraY", 50}}}, {"rotation", 90}},
      {{"class", "DS_FlowerConstructor"}, {"swayAmplitude", 2.5}, {"rotation", 10}},
      {{"class", "DS_DischargeConstructor"}, {"stripFrames", 4}, {"stripEnabled", true}},
      {{"class", "DS_PatternBrush"}, {"pattern", spark}, {"angle", 30}, {"maskName", "brush.png"}},
      {{"class", "DS_PatternBrushC"}, {"flipX", 1}, {"maskId", "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}"}},
      {{"class", "DS_BackgroundCopy"}, {"copyRect", {{"extraX", 40}, {"extraY", -20}}}, {"wrapY", 1}},
      {{"class", "DS_WavesFX"}, {"amplitude", 70}, {"crossMode", 1}, {"usesBackground", 1}},
      {{"class", "DS_WaterFX"}, {"tint", 16737843}, {"surface", 0}, {"zoom", 45}},
      {{"class", "DS_LightFX"}, {"lightMode", 2}, {"effectLink", {{"path", "shelfpack.dll"}, {"stamp", 176}}}},
      {{"class", "DS_MoveFX"}, {"moveMode", 1}, {"distance", 90}, {"angle", 200}},
      {{"class", "DS_FireFX"},
       {"fireArea", {{0, 0, 0}, {0, 100.5, 0}, {80, 0, 0}, {80, 100.5, "NaN"}}},
       {"flameScale", 50},
       {"reserved2", -4}},
      {{"class", "DS_DischargeFXConstructor"},
       {"startPoint", {12.5, -3.0, 0.25}},
       {"endPoint", {600.0, "NaN", 1e-7}},
       {"jitter", 35},
       {"boltStyle", 0},
       {"glowColor", 0x00FF3366},
       {"glowStrength", 140},
       {"effectLink", {{"path", "effects\\glow.fx"}, {"stamp", -2}}}},
  };
  // One slide carries every layer. audioFiles is given empty and no resources section is given, so
  // the only table entries are those the packer makes for the named files.
  const Json description = {
      {"slides",
       {{{"scene", {{"class", "DS_2D_Light"}, {"camera", {{"zoom", 140}}}}},
         {"visualLayers", layers},
         {"soundLayers",
          {{{"class", "DS_WAV_Constructor"}, {"volume", 40}, {"waveFile", {{"file", "sounds/birds.wav"}}}}}}}}},
      {"audioFiles", Json::array()}};
  WriteText(folder / "media" / "every.json", description.dump(2));
  const Bytes archive = Pack(folder / "media" / "every.json");
  EXPECT_EQ(DumpAndPack(archive, "every"), archive);
}

// Picture links given as files are mixed with one given as a path and stamp. ballPosition's second
// value is the largest int32, 2147483647.
TEST_F(DumpTest, TheGlassBallSceneComesBackByteForByte) {
  const Json scene = {{"class", "DS_GlassBallLight"},
                      {"pictureLink", {{"file", "pictures/f0.png"}}},
                      {"overlay1Picture", {{"path", "shelfpack.dll"}, {"stamp", 61}}},
                      {"backdropPicture", {{"file", "pictures/f1.png"}}},
                      {"spinSpeed", 70},
                      {"ballPosition", {-120, 2147483647}},
                      {"ballSize", 60},
                      {"lensDepth", 45},
                      {"overlay2On", 0},
                      {"standOn", 1},
                      {"backdropMode", 1},
                      {"motionMode", 2},
                      {"gradientTop", 0x00102030},
                      {"gradientBottom", 0x00F0E0D0}};
  const Json description = {{"slides", {{{"scene", scene}}}}, {"audioFiles", Json::array()}};
  WriteText(folder / "media" / "ball.json", description.dump(2));
  const Bytes archive = Pack(folder / "media" / "ball.json");
  EXPECT_EQ(DumpAndPack(archive, "ball"), archive);
  // Beyond the byte check, the dumped text must hold the position as the same two plain numbers.
  const Json dumped = Json::parse(ReadFile(folder / "ball/project.json"));
  EXPECT_EQ(dumped["slides"][0]["scene"]["ballPosition"], Json::array({-120, 2147483647}));
}

TEST_F(DumpTest, TheMatrixCodeSceneComesBackByteForByte) {
  // Zero cellSize and spinnerCount and a negative displayMode check that zero and negative values
  // in this scene's fields come back.
  const Json scene = {{"class", "DS_MatrixCodeLight"},
                      {"pictureLink", {{"file", "pictures/spark.png"}}},
                      {"camera", {{"motion", 1}, {"zoom", 130}}},
                      {"cellSize", 0},
                      {"density", 400},
                      {"spinnerCount", 0},
                      {"glowOn", 1},
                      {"displayMode", -3},
                      {"insertMode", 1},
                      {"glyphColor", 0x0040FF50},
                      {"brightColor", 0x00E0FFE0},
                      {"transparency", 35},
                      {"glyphPicture", {{"path", "shelfpack.dll"}, {"stamp", 41}}}};
  const Json description = {{"slides", {{{"scene", scene}}}}, {"audioFiles", Json::array()}};
  WriteText(folder / "media" / "code.json", description.dump(2));
  const Bytes archive = Pack(folder / "media" / "code.json");
  EXPECT_EQ(DumpAndPack(archive, "code"), archive);
}

// The underwater scene's own effect and the lake's settings and ripples (a
// signed bump map, which only a DDS file holds) through pack and dump.
TEST_F(DumpTest, TheUnderwaterAndLakeScenesComeBackByteForByte) {
  // This builds a 4x4 V8U8 bump map. Two bytes per pixel give a pitch of 8, and 4 rows of 8 bytes
  // give the 32 bytes of 0x7F in the single frame.
  DecodedImage ripples;
  ripples.fileType = ImageFileType::Dds;
  ripples.format = PixelFormat::V8U8;
  ripples.width = ripples.height = 4;
  ripples.pitch = 8;
  ripples.frames = {ImageFrame{Bytes(32, 0x7F), 0}};
  // The map is written under media/pictures so that the guidPictures record below can name it as
  // pictures/ripples.dds.
  WriteFile(folder / "media/pictures/ripples.dds", *EncodeBumpDds(ripples));
  // The lake's bumpId and the guidPictures entry share this key, and both name ripples.dds.
  const std::string rippleKey = "{3F2504E0-4F89-11D3-9A0C-0305E82C3302}";
  // Here resources is given in full at version 3. The tables are empty except for the single
  // guidPictures entry that holds the ripples.
  const Json description = {
      {"slides",
       {{{"scene",
          {{"class", "FakeUndervater"},
           {"camera", {{"zoom", 130}}},
           {"underwater",
            {{"speed", 30},
             {"amplitude", 70},
             {"wavelength", 20},
             {"maskId", "{3F2504E0-4F89-11D3-9A0C-0305E82C3303}"}}}}}},
        {{"scene",
          {{"class", "FakeLake2D"},
           {"speed", 12},
           {"tiling", 250},
           {"horizon", 150},
           {"tintStrength", 200},
           {"reflectionSize", -2},
           {"tintColor", 0x00336699},
           {"bumpId", rippleKey},
           {"bumpName", "ripples.dds"},
           {"bumpFlag", false}}}}}},
      {"audioFiles", Json::array()},
      {"resources",
       {{"version", 3},
        {"pictures", Json::array()},
        {"durations", Json::array()},
        {"otherFiles", Json::array()},
        {"guidPictures",
         {{{"guid", rippleKey}, {"name", "ripples.dds"}, {"flag", true}, {"picture", "pictures/ripples.dds"}}}}}}};
  WriteText(folder / "media" / "water.json", description.dump(2));
  const Bytes archive = Pack(folder / "media" / "water.json");
  // The same description is packed a second time first. Otherwise a difference in the round trip
  // below could not be told apart from a pack that varies between runs.
  EXPECT_EQ(Pack(folder / "media" / "water.json"), archive) << "every key given: the same bytes every time";
  EXPECT_EQ(DumpAndPack(archive, "water"), archive);
  // The dump is also read as text, to see the nested underwater object and the lake's fields under
  // their own keys. These include the negative reflectionSize and the false bumpFlag.
  const Json dump = Json::parse(ReadFile(folder / "water/project.json"));
  const Json& underwater = dump["slides"][0]["scene"]["underwater"];
  EXPECT_EQ(underwater["amplitude"], 70);
  EXPECT_EQ(underwater["wavelength"], 20);
  const Json& lake = dump["slides"][1]["scene"];
  EXPECT_EQ(lake["class"], "FakeLake2D");
  EXPECT_EQ(lake["horizon"], 150) << "stored as given; the lake bounds it when it plays";
  EXPECT_EQ(lake["reflectionSize"], -2);
  EXPECT_EQ(lake["bumpId"], rippleKey);
  EXPECT_EQ(lake["bumpFlag"], false);
}

TEST_F(DumpTest, TheDumpNamesTheTablesExactlyWithExplicitLinks) {
  // The version-3 description is packed and dumped once without repacking, so the checks below see
  // how the dump spells each table.
  WriteText(folder / "media/show.json", FullDescription(3).dump());
  WriteFile(folder / "show.dds", Pack(folder / "media/show.json"));
  std::ostringstream err;
  ASSERT_EQ(pack::RunDump(folder / "show.dds", folder / "dump", err), 0) << err.str();
  const Json dump = Json::parse(ReadFile(folder / "dump/project.json"));

  const Json& layer = dump["slides"][0]["visualLayers"][0];
  EXPECT_EQ(layer["class"], "DS_SparkleConstructor");
  // The sprite was given as a file, so the packer made a link for it. The dump writes that link
  // explicitly as the base name with a stamp, and made links are numbered in order: spark.png gets
  // 1, and birds.wav below gets 2.
  EXPECT_EQ(layer["spriteImage"], (Json{{"path", "spark.png"}, {"stamp", 1}}));
  EXPECT_EQ(layer["fadeMin"], 0.1) << "the float's shortest form";
  const Json& resources = dump["resources"];
  EXPECT_EQ(resources["version"], 3);
  // The count is the two entries given in FullDescription plus the one made for spark.png, which
  // is 3.
  ASSERT_EQ(resources["pictures"].size(), 3u) << "two given, one made for the sprite's file";
  EXPECT_EQ(resources["pictures"][0]["records"].size(), 3u);
  // The module-only record round-trips with an explicit empty name instead of a file key.
  EXPECT_EQ(resources["pictures"][1]["records"][0],
            (Json{{"resourceId", 5}, {"moduleName", "shelfpack.dll"}, {"name", ""}}))
      << "a record without bytes names no file";
  EXPECT_EQ(resources["durations"][0]["seconds"], (Json{0.18, 0.1, 2.0}));
  ASSERT_EQ(resources["otherFiles"].size(), 2u) << "one given, one made for the sound's file";
  // The made entry comes after the given one, with the second stamp the packer handed out.
  EXPECT_EQ(resources["otherFiles"][1]["link"], (Json{{"path", "birds.wav"}, {"stamp", 2}}));
  EXPECT_EQ(resources["guidPictures"][0]["guid"], "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}");
  // Every file named is in the folder, with the bytes that were embedded.
  const std::string frame = resources["pictures"][0]["records"][1]["file"];
  // Record 1 of the first pictures entry was packed from f1.png. Because f0 and f1 differ in
  // colour, a match shows that the right bytes landed in the file the record names.
  EXPECT_EQ(ReadFile(folder / "dump" / frame), ReadFile(folder / "media/pictures/f1.png"));
  // audioFiles[0]["file"] is an object, and its own "file" key gives the dumped file's path inside
  // the dump folder.
  const std::string music = dump["audioFiles"][0]["file"]["file"];
  EXPECT_EQ(ReadFile(folder / "dump" / music), (Bytes{'O', 'g', 'g', 'S'}));
}

TEST_F(DumpTest, ValuesThatJsonHasNoPlainFormForComeBackBitForBit) {
  // The project is built in code rather than from JSON, so values can be set that a description
  // could not state plainly. ArchiveOf packs it directly.
  pack::Project project;
  auto slide = std::make_shared<DS_SlideContainer>();
  // The name holds a character outside the BMP, double quotes and a backslash, all of which must
  // survive JSON escaping.
  slide->name.StoreRaw(u"Gr\u00fcn \U0001F33F \"quoted\" \\ back");
  // The unsigned maximum and the signed minimum check both ends of the integer fields.
  slide->showSeconds.StoreRaw(std::numeric_limits<std::uint32_t>::max());
  slide->slideOption.StoreRaw(std::numeric_limits<std::int32_t>::min());
  slide->scene = std::make_shared<DS_2D_Light>();
  // The stamp is the smallest int64, and the path holds non-ASCII characters.
  slide->scene->PictureLink().StoreRaw({u"D:\\Bilder\\\u00e9t\u00e9.jpg", std::numeric_limits<std::int64_t>::min()});
  auto layer = std::make_unique<DS_SparkleConstructor>();
  // These values are 0.1, the float just above 1, negative zero, the smallest denormal, the
  // largest float, NaN and negative infinity. Only an exact bit-for-bit text form brings all of
  // them back.
  layer->viewX0 = 0.1f;
  layer->viewX1 = std::nextafter(1.0f, 2.0f);
  layer->viewY0 = -0.0f;
  layer->viewY1 = std::numeric_limits<float>::denorm_min();
  layer->fadeSpeed = std::numeric_limits<float>::max();
  layer->fadeMin = std::numeric_limits<float>::quiet_NaN();
  layer->fadeMax = -std::numeric_limits<float>::infinity();
  // 16777217 is not representable as a float, so this stores 16777216.
  layer->stripRate = 16777217.0f;
  // A flag byte of 2 must be kept as 2 and not folded to true.
  layer->viewFlag = Flag::FromByte(2);
  slide->visualLayers.push_back(std::move(layer));
  project.show->slides.push_back(slide);
  auto audio = std::make_shared<DS_AudioFile>();
  audio->file.name = u"silence.wav";  // no bytes
  project.show->audioFiles.push_back(audio);
  // This durations entry has a negative stamp, and its seconds include 1e-7 and a value near the
  // float maximum.
  project.resources.tables.durations.push_back({{u"x.gif", -1}, {0.1f, 1e-7f, 3.4e38f}});

  const Bytes archive = ArchiveOf(project);
  EXPECT_EQ(DumpAndPack(archive, "odd"), archive);
}

TEST_F(DumpTest, StoredNamesNeverPlaceAFileOutsideTheFolder) {
  pack::Project project;
  auto slide = std::make_shared<DS_SlideContainer>();
  slide->scene = std::make_shared<DS_2D_Light>();
  project.show->slides.push_back(slide);
  // Each name tries to climb out of or root itself outside the dump folder, or leaves no usable
  // name. They cover parent steps with either slash, absolute Unix and drive paths, dot names, an
  // empty name and control characters.
  const std::vector<ds_string> hostile = {
      u"../x", u"/etc/x", u"a\\..\\..\\b",          u"..",           u".",
      u"",     u"../../", u"C:\\Windows\\evil.dll", u"x/../../../y", u"\u00e9\n\t.png"};
  // All ten records go into one pictures entry, each with three bytes, so every record is written
  // as a file.
  StoredTables::LinkRecords entry{{u"hostile.gif", 1}, {}};
  for (const ds_string& name : hostile) {
    EmbeddedFile record;
    record.name = name;
    record.bytes = {1, 2, 3};
    entry.records.push_back(record);
  }
  project.resources.tables.pictures.push_back(entry);
  auto audio = std::make_shared<DS_AudioFile>();
  audio->file.name = u"../../../home/music.mp3";
  audio->file.bytes = {9};
  project.show->audioFiles.push_back(audio);

  // The dump goes to a folder inside an otherwise empty one.
  const Bytes archive = ArchiveOf(project);
  WriteFile(folder / "hostile.dds", archive);
  // The dump goes two levels below folder. A name climbing one or two levels would therefore land
  // in outer or in folder, and the checks below look in both.
  const fs::path outer = folder / "outer";
  std::ostringstream err;
  // outer does not exist yet, so the dump must create outer/dump itself.
  ASSERT_EQ(pack::RunDump(folder / "hostile.dds", outer / "dump", err), 0) << err.str();

  std::size_t files = 0;
  // This walks everything under outer. The only folder allowed is dump itself, and every file must
  // sit directly inside it.
  for (const auto& item : fs::recursive_directory_iterator(outer)) {
    if (item.is_directory()) {
      EXPECT_EQ(item.path(), outer / "dump") << "no folder is made from a stored name";
      continue;
    }
    ++files;
    EXPECT_EQ(item.path().parent_path(), outer / "dump") << item.path();
  }
  // The expected count is 10 records plus the music and project.json, which is 12. So names that
  // reduce to the same text, such as "..", "." and the empty name, still each get their own file.
  EXPECT_EQ(files, hostile.size() + 2) << "one file per record and the music, and project.json";
  EXPECT_FALSE(fs::exists(folder / "x"));
  EXPECT_FALSE(fs::exists(folder / "b"));
  // Repacking gives the same archive, so project.json keeps each record's stored name while the
  // bytes sit under a safe file name.
  EXPECT_EQ(Pack(outer / "dump" / "project.json"), archive) << "the stored names themselves are kept";
}

TEST_F(DumpTest, ADamagedArchiveIsRefusedWithItsOffsetAndNothingIsWritten) {
  WriteText(folder / "media/show.json", FullDescription(3).dump());
  Bytes archive = Pack(folder / "media/show.json");
  // Dropping the last byte leaves a store that ends early. The error must state the offset where
  // reading stopped, and no dump folder may be created.
  archive.resize(archive.size() - 1);
  WriteFile(folder / "cut.dds", archive);
  std::ostringstream err;
  EXPECT_EQ(pack::RunDump(folder / "cut.dds", folder / "cut", err), 1);
  EXPECT_NE(err.str().find("resource store cannot be read: the data ends at offset"), std::string::npos) << err.str();
  EXPECT_FALSE(fs::exists(folder / "cut"));

  // Three bytes are no archive at all. Only a failing status and some message are required here,
  // not a particular text.
  WriteFile(folder / "garbage.dds", {1, 2, 3});
  err.str("");
  EXPECT_EQ(pack::RunDump(folder / "garbage.dds", folder / "garbage", err), 1);
  EXPECT_FALSE(err.str().empty());
}

// Each stored name is cut to its last part after either slash and prefixed with the number padded
// to four digits, here "0003-". Leading dots are dropped, and an empty or all-dot result becomes
// "file". Space, é and * turn into underscores, three after "ace". The long name is cut to 56 a's
// plus ".png", 60 characters after the prefix, keeping the extension.
TEST(SafeMediaFileNameTest, KeepsOnlyAPlainLastPart) {
  const struct {
    ds_string stored;
    std::string expected;
  } cases[] = {
      {u"C:\\pics\\dusk.png", "0003-dusk.png"},
      {u"../x", "0003-x"},
      {u"/etc/passwd", "0003-passwd"},
      {u"a\\..\\..\\b", "0003-b"},
      {u"..", "0003-file"},
      {u"...hidden", "0003-hidden"},
      {u"", "0003-file"},
      {u"dir/", "0003-file"},
      {u"sp ace\u00e9*.png", "0003-sp_ace___.png"},
      {ds_string(100, u'a') + u".png", "0003-" + std::string(56, 'a') + ".png"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pack::SafeMediaFileName(3, c.stored), c.expected) << ToUtf8(c.stored);
  }
}

}  // namespace
}  // namespace tl::test
