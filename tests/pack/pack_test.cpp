// Packing a description: the archive that comes out is read by the program's
// own loader with every field that the description set, and the constructors'
// defaults where it set none.

#include <gtest/gtest.h>

#include "document/doc_res_device.h"
#include "layers/particles/rain_constructor.h"
#include "layers/particles/sparkle_constructor.h"
#include "layers/sound/ds_wav_constructor.h"
#include "scenes/ds_2d_light.h"
#include "show/audio_file.h"
#include "show/load_project.h"
#include "show/project_classes.h"
#include "show/slide_container.h"
#include "show/slide_show.h"
#include "tests/pack/pack_fixtures.h"
#include "tools/pack/commands.h"

namespace tl::test {
namespace {

// The description itself holds // comments, and the tests expect it to pack without error.
const char* const kTwoSlides = R"({
  // The first slide sets most of its fields; the second keeps the defaults.
  "header": "QLX v 4.0.0",
  "slides": [
    {
      "fadeInSeconds": 2, "showSeconds": 7, "slideOption": -3, "name": "Meadow",
      "scene": {
        "class": "DS_2D_Light",
        "pictureLink": {"file": "pictures/meadow.png"},
        "camera": {"motion": 1, "zoom": 135}
      },
      "visualLayers": [
        {
          "class": "DS_SparkleConstructor",
          "name": "Sparkles 3",
          "viewRect": {"left": 0, "right": 1600, "top": 0, "bottom": 900},
          "viewX1": 0.75, "viewFlag": true, "speed": 40,
          "count": 59, "size": 25, "transparency": 50, "blendMode": 1, "color": 16711935,
          "fadeSpeed": 3.3, "sizeMin": 0.6,
          "spriteImage": {"file": "pictures/spark.png"},
          "overlayImage": {"path": "shelfpack.dll", "stamp": 34},
          "stripFrames": 4, "stripRate": 12.5, "stripEnabled": true, "flipH": 1
        }
      ]
    },
    {
      "scene": {"class": "DS_2D_Light", "pictureLink": {"path": "shelfpack.dll", "stamp": 7}}
    }
  ],
  "audioFiles": [{"label": "Music", "file": "music/theme.ogg"}]
})";

// Each test gets its own folder, set up with the files the descriptions name by paths relative to
// show.json.
class PackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The 16 × 9 size is checked against the loaded texture at the end of the first test.
    WriteFile(folder / "pictures/meadow.png", TinyPng(16, 9));
    // A 4 × 4 white picture whose alpha byte is 0x80, so it differs from meadow.png in width.
    WriteFile(folder / "pictures/spark.png", TinyPng(4, 4, 0x80FFFFFF));
    // The test only compares these bytes with what the loader returns, so they need not form a
    // playable stream.
    WriteFile(folder / "music/theme.ogg", music);
  }

  LoadedProject Load(const Bytes& archive) {
    RegisterProjectClasses();
    // The ModuleSource is default-built, and the message callback ignores everything it receives.
    auto loaded = LoadProject(archive, device, ModuleSource{}, [](const std::string&) {});
    // A failed load throws with the loader's message, which ends the test and shows that message.
    if (!loaded) throw std::runtime_error(loaded.error());
    return std::move(*loaded);
  }

  TempFolder folder;
  const Bytes music{'O', 'g', 'g', 'S', 0, 1, 2, 3};
  DecodeOnlyDocResDevice device;
};

TEST_F(PackTest, TheLoaderReadsEveryFieldSetAndTheDefaultsOfTheRest) {
  WriteText(folder / "show.json", kTwoSlides);
  const pack::PackOutcome outcome = pack::PackDescription(folder / "show.json");
  // The first packer error is shown only when no archive came out.
  ASSERT_TRUE(outcome.archive) << (outcome.errors.empty() ? "" : outcome.errors.front());
  const LoadedProject project = Load(*outcome.archive);

  ASSERT_EQ(project.show->slides.size(), 2u);
  const DS_SlideContainer& first = *project.show->slides[0];
  EXPECT_EQ(first.fadeInSeconds.Value(), 2u);
  // The first slide sets fadeInSeconds but not fadeOutSeconds, so the constructor's default of 1
  // is expected.
  EXPECT_EQ(first.fadeOutSeconds.Value(), 1u) << "default";
  EXPECT_EQ(first.showSeconds.Value(), 7u);
  EXPECT_EQ(first.slideOption.Value(), -3);
  EXPECT_EQ(first.name.Value(), u"Meadow");
  ASSERT_TRUE(first.scene);
  // A picture given by file is embedded under (its file name, 1): the first file named.
  EXPECT_EQ(first.scene->PictureLink().Value(), (FileLinkKey{u"meadow.png", 1}));
  const DSM_Camera& camera = first.scene->Camera();
  EXPECT_EQ(camera.motion.Value(), 1);
  EXPECT_EQ(camera.zoom.Value(), 135u);
  // The test expects the raw 135 to be stored and 1.35 to be derived from it.
  EXPECT_FLOAT_EQ(camera.zoom.Derived(), 1.35f) << "the zoom is applied, not stored raw";
  EXPECT_EQ(camera.speed.Value(), 50u) << "default";

  const DS_SlideContainer& second = *project.show->slides[1];
  // The second slide sets only its scene, so these values (1, 1, 10, 0, empty name, zoom 120) are
  // the constructors' defaults.
  EXPECT_EQ(second.fadeInSeconds.Value(), 1u);
  EXPECT_EQ(second.fadeOutSeconds.Value(), 1u);
  EXPECT_EQ(second.showSeconds.Value(), 10u);
  EXPECT_EQ(second.slideOption.Value(), 0);
  EXPECT_EQ(second.name.Value(), u"");
  // A link given as path and stamp is kept as written, and no file is embedded for it.
  EXPECT_EQ(second.scene->PictureLink().Value(), (FileLinkKey{u"shelfpack.dll", 7}));
  EXPECT_EQ(second.scene->Camera().zoom.Value(), 120u);
  EXPECT_TRUE(second.visualLayers.empty());

  ASSERT_EQ(project.show->audioFiles.size(), 1u);
  EXPECT_EQ(project.show->audioFiles[0]->label, u"Music");
  // Only the last path component is stored as the name: "music/theme.ogg" becomes "theme.ogg".
  EXPECT_EQ(project.show->audioFiles[0]->file.name, u"theme.ogg");
  EXPECT_EQ(project.show->audioFiles[0]->file.bytes, music);

  // The store turned the embedded pictures into textures of their size.
  const TextureSet& meadow = project.resources->GetTextureSet({u"meadow.png", 1});
  ASSERT_EQ(meadow.textures.size(), 1u);
  EXPECT_EQ(meadow.width, 16);
  EXPECT_EQ(meadow.height, 9);
}

TEST_F(PackTest, TheBaseLevelsOfALayerCarryEveryField) {
  WriteText(folder / "show.json", kTwoSlides);
  const pack::PackOutcome outcome = pack::PackDescription(folder / "show.json");
  ASSERT_TRUE(outcome.archive);
  const LoadedProject project = Load(*outcome.archive);
  ASSERT_EQ(project.show->slides[0]->visualLayers.size(), 1u);
  // The cast checks that the "class" string produced that exact type; a null pointer means some
  // other class was built.
  const auto* layer = dynamic_cast<const DS_SparkleConstructor*>(project.show->slides[0]->visualLayers[0].get());
  ASSERT_NE(layer, nullptr);

  // DS_ABObj_Constructor and DS_ViewObjCtrl.
  EXPECT_EQ(layer->name, u"Sparkles 3");
  EXPECT_EQ(layer->viewRect.right.Value(), 1600);
  EXPECT_EQ(layer->viewRect.bottom.Value(), 900);
  EXPECT_EQ(layer->viewX0, 0.0f);
  // The rectangle's right edge is 1600, yet the test expects viewX1 to stay at the 0.75 given.
  EXPECT_EQ(layer->viewX1, 0.75f) << "the fraction as given, not derived from the rectangle";
  EXPECT_EQ(layer->viewY1, 1.0f) << "default";
  EXPECT_TRUE(layer->viewFlag);
  EXPECT_EQ(layer->speed.Value(), 40u);
  // DS_BaseSpriteProp.
  EXPECT_EQ(layer->count.Value(), 59u);
  EXPECT_EQ(layer->size.Value(), 25u);
  EXPECT_EQ(layer->transparency.Value(), 50u);
  EXPECT_EQ(layer->Alpha(), 127) << "transparency 50 gives alpha 127";
  EXPECT_EQ(layer->blendMode.Value(), 1);
  EXPECT_EQ(layer->color.Value(), 0x00FF00FFu);
  EXPECT_EQ(layer->fadeSpeed, 3.3f);
  EXPECT_EQ(layer->fadeMax, 1.0f) << "default";
  EXPECT_EQ(layer->sizeMin, 0.6f);
  EXPECT_EQ(layer->sizeMax, 1.0f) << "default";
  // Files named in the description are counted in reading order: meadow.png comes first (stamp 1)
  // and spark.png second, so its link carries 2 although the names differ.
  EXPECT_EQ(layer->spriteImage.Value(), (FileLinkKey{u"spark.png", 2})) << "the second file named";
  // An explicit path and stamp go through unchanged, as the scene link does.
  EXPECT_EQ(layer->overlayImage.Value(), (FileLinkKey{u"shelfpack.dll", 34}));
  EXPECT_EQ(layer->reservedCount, 1u) << "default";
  EXPECT_EQ(layer->stripFrames, 4u);
  EXPECT_EQ(layer->stripRate, 12.5f);
  EXPECT_TRUE(layer->stripEnabled);
  EXPECT_EQ(layer->imageMode, 0) << "default";
  EXPECT_EQ(layer->flipV.Value(), 0) << "default";
  EXPECT_EQ(layer->flipH.Value(), 1);
  EXPECT_EQ(layer->redrawOnFrameChangeOnly.Value(), 0) << "default";

  // The lookup uses the layer's own link, so it follows whatever key the packer assigned.
  const TextureSet& spark = project.resources->GetTextureSet(layer->spriteImage.Value());
  ASSERT_EQ(spark.textures.size(), 1u);
  EXPECT_EQ(spark.width, 4);
}

// This description leaves out the header, the scene and the audio files, and uses layer classes
// not used by kTwoSlides.
TEST_F(PackTest, TheLayerFamiliesCarryTheirOwnFields) {
  WriteFile(folder / "sounds/birds.wav", {'R', 'I', 'F', 'F'});
  WriteText(folder / "show.json", R"({
    "slides": [{
      "visualLayers": [{"class": "DS_RainConstructor", "name": "Rain", "direction": 250, "turbulence": 4,
                        "wobbleRate": 8, "flowSpeed": 900.5, "orientation": 2, "count": 300}],
      "soundLayers": [{"class": "DS_WAV_Constructor", "name": "Birds", "volume": 80, "pan": 20, "playMode": 1,
                       "minPause": 3, "maxPause": 9, "waveFile": {"file": "sounds/birds.wav"}}]
    }]
  })");
  const pack::PackOutcome outcome = pack::PackDescription(folder / "show.json");
  ASSERT_TRUE(outcome.archive) << (outcome.errors.empty() ? "" : outcome.errors.front());
  const LoadedProject project = Load(*outcome.archive);
  const DS_SlideContainer& slide = *project.show->slides[0];
  // A slide with no scene in the description still gets one, whose picture link is expected to be
  // ("shelfpack.dll", 5).
  EXPECT_EQ(slide.scene->PictureLink().Value(), (FileLinkKey{u"shelfpack.dll", 5})) << "a default scene";

  ASSERT_EQ(slide.visualLayers.size(), 1u);
  const auto* rain = dynamic_cast<const DS_RainConstructor*>(slide.visualLayers[0].get());
  ASSERT_NE(rain, nullptr);
  EXPECT_EQ(rain->name, u"Rain");
  EXPECT_EQ(rain->count.Value(), 300u);
  EXPECT_EQ(rain->direction.Value(), 250u);
  EXPECT_EQ(rain->turbulence.Value(), 4u);
  // The test expects the derived turbulence to be three times the stored 4.
  EXPECT_FLOAT_EQ(rain->turbulence.Derived(), 12.0f);
  EXPECT_EQ(rain->wobbleRate.Value(), 8u);
  EXPECT_EQ(rain->flowSpeed, 900.5f);
  EXPECT_EQ(rain->orientation.Value(), 2);

  ASSERT_EQ(slide.soundLayers.size(), 1u);
  const auto* wav = dynamic_cast<const DS_WAV_Constructor*>(slide.soundLayers[0].get());
  ASSERT_NE(wav, nullptr);
  EXPECT_EQ(wav->name, u"Birds");
  EXPECT_EQ(wav->volume.Value(), 80u);
  EXPECT_EQ(wav->pan.Value(), 20u);
  EXPECT_EQ(wav->playMode.Value(), 1);
  EXPECT_EQ(wav->minPause.Value(), 3u);
  EXPECT_EQ(wav->maxPause.Value(), 9u);
  // A sound file is embedded among the other files, where the layer finds it.
  EXPECT_EQ(wav->waveFile.Value(), (FileLinkKey{u"birds.wav", 1}));
  const auto& records = project.resources->GetFileRecords(wav->waveFile.Value());
  ASSERT_EQ(records.size(), 1u);
  // The record holds the four bytes written at the top of this test.
  EXPECT_EQ(records[0].bytes, (Bytes{'R', 'I', 'F', 'F'}));
}

TEST_F(PackTest, AFileNamedTwiceIsEmbeddedOnceAndExplicitLinksKeepTheirStamps) {
  // The explicit table already uses ("meadow.png", 1): the file gets stamp 2.
  WriteText(folder / "show.json", R"({
    "slides": [
      {"scene": {"class": "DS_2D_Light", "pictureLink": {"file": "pictures/meadow.png"}}},
      {"scene": {"class": "DS_2D_Light", "pictureLink": {"file": "./pictures/../pictures/meadow.png"}}}
    ],
    "resources": {"pictures": [
      {"link": {"path": "meadow.png", "stamp": 1}, "records": [{"name": "meadow.png", "file": "pictures/spark.png"}]}
    ]}
  })");
  const pack::PackOutcome outcome = pack::PackDescription(folder / "show.json");
  ASSERT_TRUE(outcome.archive) << (outcome.errors.empty() ? "" : outcome.errors.front());
  const LoadedProject project = Load(*outcome.archive);
  // Both paths name the same file once "." and ".." are resolved, so both slides share one
  // embedded copy.
  EXPECT_EQ(project.show->slides[0]->scene->PictureLink().Value(), (FileLinkKey{u"meadow.png", 2}));
  EXPECT_EQ(project.show->slides[1]->scene->PictureLink().Value(), (FileLinkKey{u"meadow.png", 2}));
  EXPECT_EQ(project.resources->GetTextureSet({u"meadow.png", 1}).width, 4) << "the explicit entry";
  // A width of 16 shows this entry holds meadow.png itself; the explicit entry was filled from
  // spark.png, which is 4 wide.
  EXPECT_EQ(project.resources->GetTextureSet({u"meadow.png", 2}).width, 16) << "the file, once";
  // Two files: the explicit entry and the shared file. A second copy for the second slide would
  // make three.
  EXPECT_EQ(project.resources->EmbeddedFiles().size(), 2u);
}

TEST_F(PackTest, RunPackWritesTheArchiveUnderTheOutputName) {
  WriteText(folder / "show.json", kTwoSlides);
  std::ostringstream err;
  // RunPack returns 0 on success; whatever it wrote to err is printed if it fails.
  ASSERT_EQ(pack::RunPack(folder / "show.json", folder / "show.dds", err), 0) << err.str();
  // A second PackDescription of the same description is expected to give exactly the bytes RunPack
  // wrote.
  EXPECT_EQ(ReadFile(folder / "show.dds"), *pack::PackDescription(folder / "show.json").archive);
  // Nothing is written to err when packing succeeds.
  EXPECT_TRUE(err.str().empty());
}

}  // namespace
}  // namespace tl::test
