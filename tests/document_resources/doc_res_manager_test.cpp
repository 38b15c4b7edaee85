// Resolution through the resource store: the cases the store must get right,
// with pictures decoded for real and modules as resource packs in a folder of
// the test's own.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <limits>

#include "archive/resource_buffer.h"
#include "platform/image/image_decode.h"
#include "platform/resources/resource_module.h"
#include "tests/document_resources/doc_res_fixtures.h"
#include "tests/image/image_fixtures.h"
#include "tests/mesh/x_fixtures.h"
#include "tests/resources/temp_folder.h"

namespace tl::test {
namespace {

namespace fs = std::filesystem;

// True when any diagnostic line contains text as a substring, so tests can match part of a
// message.
bool Mentions(const std::vector<std::string>& diagnostics, const std::string& text) {
  for (const auto& line : diagnostics) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// Each test gets a fresh TempFolder holding the pack; only tests that pass folder.Path() as a
// module folder can find shelfpack.dll.
class DocResStoreTest : public ::testing::Test {
 protected:
  // A module "shelfpack.dll" of ours with picture 5 (8 × 8), a frame container
  // 40, the pyramid mesh 68 and our effect 77.
  void SetUp() override {
    res::PackWriter pack;
    // The pictures, the frame container and the mesh go in as DdsType resources; only the effect
    // is an RT_RCDATA resource.
    pack.Add(res::DdsType(), 5, Png(8, 8));
    pack.Add(res::DdsType(), 40, FrameContainer({0.5f, 0.25f}, {Png(6, 3), Png(6, 3)}));
    pack.Add(res::DdsType(), 68, PyramidText());
    pack.Add(res::ResourceType::Number(res::kRtRcdata), 77, OurEffect("stock waves"));
    WritePack(folder.Path(), "shelfpack.dll", pack);
  }

  // Builds the frame-container form: a 32-bit count, that many durations as raw float bits, and a
  // 32-bit picture count. Then, for each picture, an id, a module name, a 32-bit byte length, the
  // bytes and a name, with numbers written lowest byte first.
  static Bytes FrameContainer(const std::vector<float>& durations, const std::vector<Bytes>& pictures) {
    Bytes out;
    const auto u32 = [&](std::uint32_t v) {
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    u32(static_cast<std::uint32_t>(durations.size()));
    // bit_cast keeps the exact bit pattern, so NaN and infinities reach the container unchanged.
    for (const float d : durations) u32(std::bit_cast<std::uint32_t>(d));
    u32(static_cast<std::uint32_t>(pictures.size()));
    for (const Bytes& picture : pictures) {
      u32(0);                                        // resource id
      out.insert(out.end(), {0xFF, 0xFE, 0xFF, 0});  // no module name
      u32(static_cast<std::uint32_t>(picture.size()));
      out.insert(out.end(), picture.begin(), picture.end());
      out.insert(out.end(), {0xFF, 0xFE, 0xFF, 1, 'p', 0});  // name "p"
    }
    return out;
  }

  TempFolder folder;
};

TEST_F(DocResStoreTest, AnEmptyPathWithStampTwoIsTheProgramsOwnPictureTwo) {
  // The program's own pack is given as own, with no module folders.
  StoreUnderTest fixture({}, TL_SAVER_RESOURCES_PACK);
  const auto store = fixture.Read(StoreBytes({}));
  const TextureSet& set = store->GetTextureSet({u"", 2});
  ASSERT_EQ(set.textures.size(), 1u);
  EXPECT_EQ(set.width, 256) << "the saver's \"DDS\" 2 is 256 × 256";
  EXPECT_EQ(set.height, 256);
  // An own picture that does not exist still gives a set holding one texture of width 0, so
  // front() has an element to read.
  EXPECT_TRUE(store->GetTextureSet({u"", 3}).textures.front().width == 0) << "no own picture 3";
  // The loading image is made with a full mip chain.
  EXPECT_EQ(store->TextureCache().OwnTexture(5).width, 512);
  // levelsAsked.back() is the request made for the loading image, and 0 levels is how the full
  // chain is asked for.
  EXPECT_EQ(fixture.device.levelsAsked.back(), 0);
}

TEST_F(DocResStoreTest, AnEmbeddedEffectIsUsedEvenWithoutItsModule) {
  StoreSpec spec;
  spec.others = {{{u"shelfpack.dll", 77}, {ModuleRecord("shelfpack.dll", 77, OurEffect("embedded waves"))}}};
  // With no folders, only the embedded bytes can supply effect 77.
  StoreUnderTest fixture;  // no module folder at all
  const auto store = fixture.Read(StoreBytes(spec));
  const auto effect = store->GetEffect({u"shelfpack.dll", 77});
  ASSERT_TRUE(effect);
  EXPECT_NE(fixture.device.EffectSource(effect).find("embedded waves"), std::string::npos);
}

TEST_F(DocResStoreTest, TheSameEffectTwiceIsOneObjectWithOneMoreReference) {
  StoreUnderTest fixture({folder.Path()});
  const auto store = fixture.Read(StoreBytes({}));
  const auto first = store->GetEffect({u"shelfpack.dll", 77});
  ASSERT_TRUE(first);
  // Each GetEffect returns a shared copy of the one object the store holds, so the count rises by
  // exactly one for the second copy.
  const long before = first.use_count();
  const auto second = store->GetEffect({u"shelfpack.dll", 77});
  EXPECT_EQ(second, first);
  EXPECT_EQ(first.use_count(), before + 1);
  EXPECT_EQ(fixture.device.effectSources.size(), 1u) << "made once";
  EXPECT_NE(fixture.device.EffectSource(first).find("stock waves"), std::string::npos)
      << "nothing embedded: the module's RT_RCDATA 77";

  store->DeviceLost();
  store->DeviceReset();
  // The store passes its one effect to the device once on DeviceLost and once on DeviceReset.
  EXPECT_EQ(fixture.device.lost[first.get()], 1);
  EXPECT_EQ(fixture.device.reset[first.get()], 1);
}

// Both links hold bytes that are not in our effect form. The pack's RT_RCDATA 77 replaces the
// first; nothing replaces 78.
TEST_F(DocResStoreTest, ForeignEffectBytesGiveWayToOurEffectOfTheSameModuleAndId) {
  StoreSpec spec;
  spec.others = {{{u"shelfpack.dll", 77}, {ModuleRecord("shelfpack.dll", 77, ForeignEffect())}},
                 {{u"shelfpack.dll", 78}, {ModuleRecord("shelfpack.dll", 78, ForeignEffect())}}};
  StoreUnderTest fixture({folder.Path()});
  const auto store = fixture.Read(StoreBytes(spec));
  const auto waves = store->GetEffect({u"shelfpack.dll", 77});
  ASSERT_TRUE(waves);
  EXPECT_NE(fixture.device.EffectSource(waves).find("stock waves"), std::string::npos);
  // The stock pack has no 78: nothing, and a diagnostic naming the link.
  EXPECT_FALSE(store->GetEffect({u"shelfpack.dll", 78}));
  // The diagnostic names the link as its quoted path and its id.
  EXPECT_TRUE(Mentions(fixture.diagnostics, "(\"shelfpack.dll\", 78)"));
  const std::size_t lines = fixture.diagnostics.size();
  EXPECT_FALSE(store->GetEffect({u"shelfpack.dll", 78}));
  // The second request for 78 again gives nothing but adds no line, so a failed link is
  // remembered.
  EXPECT_EQ(fixture.diagnostics.size(), lines) << "a failure is reported once";
}

TEST_F(DocResStoreTest, ThreeRecordsWithDurationsAreThreeTexturesAndASingleRecordHasNone) {
  StoreSpec spec;
  spec.pictures = {
      {{u"flame.gif", 1}, {DiskRecord("a", Png(4, 4)), DiskRecord("b", Png(4, 4)), DiskRecord("c", Png(5, 4))}},
      {{u"still.png", 2}, {DiskRecord("still.png", Png(4, 4))}}};
  spec.durations = {{{u"flame.gif", 1}, {0.1f, 0.1f, 0.1f}}, {{u"still.png", 2}, {0.5f}}};
  StoreUnderTest fixture;
  const auto store = fixture.Read(StoreBytes(spec));
  const TextureSet& flame = store->GetTextureSet({u"flame.gif", 1});
  EXPECT_EQ(flame.textures.size(), 3u);
  EXPECT_EQ(flame.durations, (std::vector<float>{0.1f, 0.1f, 0.1f}));
  // The widths are 4, 4 and 5; the set takes 5 from its last record.
  EXPECT_EQ(flame.width, 5) << "the size of the last texture";
  const TextureSet& still = store->GetTextureSet({u"still.png", 2});
  EXPECT_EQ(still.textures.size(), 1u);
  // A single record is a still picture: its stored 0.5 does not reach the set, but FrameDurations
  // keeps it.
  EXPECT_TRUE(still.durations.empty());
  EXPECT_EQ(store->FrameDurations().at({u"still.png", 2}), std::vector<float>{0.5f}) << "the table keeps it";
}

TEST_F(DocResStoreTest, DurationsAlwaysMatchTheFrames) {
  StoreSpec spec;
  const auto frames = [] {
    return std::vector{DiskRecord("a", Png(2, 2)), DiskRecord("b", Png(2, 2)), DiskRecord("c", Png(2, 2))};
  };
  spec.pictures = {{{u"extra.gif", 1}, frames()},
                   {{u"none.gif", 2}, frames()},
                   {{u"few.gif", 3}, frames()},
                   {{u"empty.gif", 4}, {}}};
  spec.durations = {{{u"extra.gif", 1}, {0.2f, 0.3f, 0.4f, 0.5f, 0.6f}},
                    {{u"few.gif", 3}, {0.7f}},
                    {{u"empty.gif", 4}, {1.0f, 2.0f}}};
  StoreUnderTest fixture;
  const auto store = fixture.Read(StoreBytes(spec));
  // Five durations for three frames keep the first three and log the mismatch. No stored list
  // gives 0.1 per frame, the single 0.7 is repeated to fill three, and two durations for no frames
  // are dropped.
  EXPECT_EQ(store->GetTextureSet({u"extra.gif", 1}).durations, (std::vector<float>{0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(store->GetTextureSet({u"none.gif", 2}).durations, (std::vector<float>{0.1f, 0.1f, 0.1f}));
  EXPECT_EQ(store->GetTextureSet({u"few.gif", 3}).durations, (std::vector<float>{0.7f, 0.7f, 0.7f}));
  const TextureSet& empty = store->GetTextureSet({u"empty.gif", 4});
  EXPECT_TRUE(empty.textures.empty());
  EXPECT_TRUE(empty.durations.empty()) << "no frames, no durations";
  EXPECT_TRUE(Mentions(fixture.diagnostics, "(\"extra.gif\", 1): 3 frames but 5 durations"));
}

TEST_F(DocResStoreTest, LinksThatDifferOnlyInCaseAreDifferentKeys) {
  StoreSpec spec;
  spec.pictures = {{{u"Sky.png", 7}, {DiskRecord("Sky.png", Png(2, 2))}},
                   {{u"sky.png", 7}, {DiskRecord("sky.png", Png(3, 3))}}};
  StoreUnderTest fixture;
  const auto store = fixture.Read(StoreBytes(spec));
  EXPECT_EQ(store->GetTextureSet({u"Sky.png", 7}).width, 2);
  EXPECT_EQ(store->GetTextureSet({u"sky.png", 7}).width, 3);
  // Keys compare case-sensitively, so Sky and sky are two links, and SKY is a third that resolves
  // to a width-0 set.
  EXPECT_EQ(store->GetTextureSet({u"SKY.PNG", 7}).width, 0) << "a third, unknown link";
}

TEST_F(DocResStoreTest, ALegacyRecordBecomesItsNameAndTheNextCounterValue) {
  StoreUnderTest fixture;
  const auto store = fixture.Read(StoreBytes({}));
  // Reset after reading, so the stamps below count from 0.
  ResetLegacyLinkCounter();
  const FileLinkKey first = store->LinkFromEmbedded(DiskRecord("C:\\old\\leaf.png", Png(4, 2)));
  EXPECT_EQ(first, (FileLinkKey{u"C:\\old\\leaf.png", 0}));
  // The same disk record again takes the next value, 1, so the two links stay distinct.
  const FileLinkKey second = store->LinkFromEmbedded(DiskRecord("C:\\old\\leaf.png", Png(4, 2)));
  EXPECT_EQ(second, (FileLinkKey{u"C:\\old\\leaf.png", 1}));
  const TextureSet& set = store->GetTextureSet(first);
  ASSERT_EQ(set.textures.size(), 1u);
  // The 4 × 2 picture gives aspect 2 / 4 = 0.5, height over width.
  EXPECT_FLOAT_EQ(set.aspect, 0.5f);

  const FileLinkKey frames =
      store->LinkFromFrames({DiskRecord("f", Png(2, 2)), DiskRecord("g", Png(2, 2))}, {0.25f, 0.5f});
  // A frame list links by its first record's name and takes counter value 2.
  EXPECT_EQ(frames, (FileLinkKey{u"f", 2}));
  EXPECT_EQ(store->GetTextureSet(frames).durations, (std::vector<float>{0.25f, 0.5f}));
  // A module record links by module and id and takes no counter value.
  EXPECT_EQ(store->LinkFromEmbedded(ModuleRecord("shelfpack.dll", 6, Png(2, 2))), (FileLinkKey{u"shelfpack.dll", 6}));
  // The module record above took no value, so the next disk record gets 3.
  EXPECT_EQ(store->LinkFromEmbedded(DiskRecord("x", Png(2, 2))).stamp, 3);
  // No frames: a link that resolves to nothing, never one of the program's own.
  const FileLinkKey none = store->LinkFromFrames({}, {});
  EXPECT_FALSE(none.path.empty());
  EXPECT_TRUE(store->GetTextureSet(none).textures.empty());
}

TEST_F(DocResStoreTest, AModulePictureComesFromThePackWhenPresentAndFromItsBytesOtherwise) {
  StoreSpec spec;
  spec.pictures = {{{u"shelfpack.dll", 5}, {ModuleRecord("shelfpack.dll", 5, Png(4, 2))}},
                   {{u"shelfpack.dll", 9}, {ModuleRecord("shelfpack.dll", 9, Png(4, 2))}}};
  {
    StoreUnderTest fixture({folder.Path()});
    const auto store = fixture.Read(StoreBytes(spec));
    // With the pack present, id 5 gives the pack's 8 × 8 picture rather than the 4 × 2 record.
    EXPECT_EQ(store->GetTextureSet({u"shelfpack.dll", 5}).width, 8) << "the pack's picture";
    EXPECT_EQ(store->GetTextureSet({u"shelfpack.dll", 9}).width, 4) << "the pack lacks 9: the record's bytes";
  }
  {
    StoreUnderTest fixture;  // the module is missing
    const auto store = fixture.Read(StoreBytes(spec));
    // With no folder the module cannot be opened, so the record's own 4 × 2 bytes are used.
    EXPECT_EQ(store->GetTextureSet({u"shelfpack.dll", 5}).width, 4);
  }
}

TEST_F(DocResStoreTest, ModulePicturesAreSharedThroughTheCache) {
  StoreUnderTest fixture({folder.Path()});
  const auto store = fixture.Read(StoreBytes({}));
  (void)store->GetTextureSet({u"shelfpack.dll", 5});
  // Textures made so far; the second link below must not raise this count.
  const int made = fixture.device.texturesMade;
  // Another link naming the same module resource (a path of the author's
  // machine, another case) reuses the texture.
  EXPECT_EQ(store->GetTextureSet({u"C:\\Program Files\\Tool\\ShelfPack.DLL", 5}).width, 8);
  EXPECT_EQ(fixture.device.texturesMade, made);
}

TEST_F(DocResStoreTest, AGuidPictureIsFoundByItsGuid) {
  const Guid guid = *GuidFromString(u"{00112233-4455-6677-8899-AABBCCDDEEFF}");
  StoreSpec spec;
  spec.guids = {{guid, "bump.png", false, Png(32, 16)}, {NewGuid(), "broken.png", false, {1, 2, 3}}};
  StoreUnderTest fixture;
  const auto store = fixture.Read(StoreBytes(spec));
  EXPECT_EQ(store->GetGuidTexture(guid).width, 32);
  // 32 × 16 gives aspect 16 / 32 = 0.5.
  EXPECT_FLOAT_EQ(store->GetGuidTexture(guid).aspect, 0.5f);
  EXPECT_EQ(store->GetGuidTexture(NewGuid()).width, 0);
  // The entry whose bytes {1, 2, 3} cannot decode is reported as a GUID picture.
  EXPECT_TRUE(Mentions(fixture.diagnostics, "GUID picture"));
}

TEST_F(DocResStoreTest, AFrameContainerIsReadFromThePack) {
  StoreUnderTest fixture({folder.Path()});
  const auto store = fixture.Read(StoreBytes({}));
  const TextureSet& set = store->GetModuleTextureSet({u"shelfpack.dll", 40});
  ASSERT_EQ(set.textures.size(), 2u);
  EXPECT_EQ(set.durations, (std::vector<float>{0.5f, 0.25f}));
  EXPECT_EQ(set.width, 6);
  // Reading the container also fills EmbeddedFiles with its two records under that link.
  EXPECT_EQ(store->EmbeddedFiles().at({u"shelfpack.dll", 40}).size(), 2u);
  // Missing resource or module: the set stays as it was.
  EXPECT_TRUE(store->GetModuleTextureSet({u"shelfpack.dll", 41}).textures.empty());
  EXPECT_TRUE(store->GetModuleTextureSet({u"missing.dll", 40}).textures.empty());
}

TEST_F(DocResStoreTest, DamagedFrameContainersReadWhatIsWhole) {
  res::PackWriter pack;
  Bytes hostile(4, 0xFF);  // four billion durations
  pack.Add(res::DdsType(), 1, hostile);
  Bytes cut = FrameContainer({0.5f, 0.5f}, {Png(2, 2), Png(2, 2)});
  ASSERT_GT(cut.size(), 10u);
  cut.erase(cut.end() - 10, cut.end());  // the last 10 bytes of the second picture
  pack.Add(res::DdsType(), 2, cut);
  WritePack(folder.Path(), "damaged.dll", pack);
  StoreUnderTest fixture({folder.Path()});
  const auto store = fixture.Read(StoreBytes({}));
  // A count of 0xFFFFFFFF with no data behind it yields no texture at all.
  EXPECT_TRUE(store->GetModuleTextureSet({u"damaged.dll", 1}).textures.empty());
  const TextureSet& set = store->GetModuleTextureSet({u"damaged.dll", 2});
  // The first record survives whole, and the two stored durations are cut to match the one frame.
  EXPECT_EQ(set.textures.size(), 1u) << "the whole first record";
  EXPECT_EQ(set.durations.size(), 1u);
  EXPECT_TRUE(Mentions(fixture.diagnostics, "cut short"));
}

// A duration that is not finite, stored or in a module's frame container,
// shows as the default duration.
TEST_F(DocResStoreTest, DurationsThatAreNotFiniteTakeTheDefault) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  res::PackWriter pack;
  pack.Add(res::DdsType(), 3, FrameContainer({nan, -infinity, 0.5f}, {Png(2, 2), Png(2, 2), Png(2, 2)}));
  WritePack(folder.Path(), "odd.dll", pack);
  StoreSpec spec;
  spec.pictures = {{{u"anim.gif", 1}, {DiskRecord("a.png", Png(2, 2)), DiskRecord("b.png", Png(2, 2))}}};
  spec.durations = {{{u"anim.gif", 1}, {infinity, 0.25f}}};
  StoreUnderTest fixture({folder.Path()});
  ::testing::internal::CaptureStderr();
  const auto store = fixture.Read(StoreBytes(spec));
  const std::string said = ::testing::internal::GetCapturedStderr();
  // +infinity becomes the default 0.1, and 0.25 stays.
  EXPECT_EQ(store->GetTextureSet({u"anim.gif", 1}).durations, (std::vector<float>{0.1f, 0.25f}));
  EXPECT_NE(said.find("+infinity"), std::string::npos) << said;
  // NaN and -infinity in the pack's container become 0.1; the finite 0.5 stays.
  EXPECT_EQ(store->GetModuleTextureSet({u"odd.dll", 3}).durations, (std::vector<float>{0.1f, 0.1f, 0.5f}));
}

// Names from the project reach the diagnostic sink escaped and cut short.
TEST_F(DocResStoreTest, DiagnosticsEscapeAndCutTheProjectsNames) {
  // Control characters open the name, followed by 70000 'n' characters, far more than fits in a
  // 600-byte line.
  const ds_string hostile = u"\x1b]0;owned\x07\x1b[2J" + ds_string(70000, u'n') + u".png";
  StoreSpec spec;
  spec.pictures = {{{hostile, 1}, {DiskRecord(ToUtf8(hostile), {})}}};
  StoreUnderTest fixture({folder.Path()});
  const auto store = fixture.Read(StoreBytes(spec));
  store->GetTextureSet({hostile, 1});  // the embedded picture, decoded at its first request
  store->GetTextureSet({hostile, 2});
  // Three failing requests (the empty embedded record, a link with nothing stored, and a mesh
  // link), each naming the same path.
  store->GetMesh({hostile, 3}, 32);
  ASSERT_GE(fixture.diagnostics.size(), 3u);
  for (const std::string& line : fixture.diagnostics) {
    SCOPED_TRACE(line.substr(0, 80));
    EXPECT_LT(line.size(), 600u);
    // Each control character must appear as its written hex escape, with the 'n' run starting
    // right after.
    EXPECT_NE(line.find("\\x1b]0;owned\\x07\\x1b[2Jnnn"), std::string::npos);
    // The cut must be marked by text ending in "more characters)".
    EXPECT_NE(line.find("more characters)"), std::string::npos);
    // No raw control byte may remain anywhere in the line.
    EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }));
  }
}

// A texture shows the first frame of an animated picture, so only that frame
// is decoded: a GIF whose later frames are damaged still gives its texture.
TEST_F(DocResStoreTest, OnlyTheFirstFrameOfAnAnimatedPictureIsDecoded) {
  const std::vector<std::array<std::uint8_t, 3>> palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  GifFrameSpec first{.width = 24, .height = 16};
  first.indices.assign(24 * 16, 1);
  GifFrameSpec noise{.width = 24, .height = 16};
  // (i × 7 + i / 5) % 4 spreads all four palette indices over the noise frames.
  for (int i = 0; i < 24 * 16; ++i) noise.indices.push_back(static_cast<std::uint8_t>((i * 7 + i / 5) % 4));
  const Bytes whole = EncodeGif(24, 16, palette, {first, noise, noise});
  // Dropping the last 40 bytes damages the end of the file, and the assertion below shows that
  // this is enough to fail a full decode.
  const Bytes damaged(whole.begin(), whole.end() - 40);
  ASSERT_FALSE(DecodeImage(damaged)) << "every frame would fail";

  StoreSpec spec;
  spec.pictures = {{{u"scene.gif", 1}, {DiskRecord("scene.gif", damaged)}}};
  StoreUnderTest fixture({folder.Path()});
  const auto store = fixture.Read(StoreBytes(spec));
  const TextureSet& set = store->GetTextureSet({u"scene.gif", 1});
  ASSERT_EQ(set.textures.size(), 1u);
  EXPECT_EQ(set.textures[0].width, 24);
  EXPECT_EQ(set.textures[0].height, 16);
  // The message after << is only built when the check fails, so front() is read only when there is
  // a diagnostic.
  EXPECT_TRUE(fixture.diagnostics.empty()) << fixture.diagnostics.front();
}

TEST_F(DocResStoreTest, DiskFilesAreNeverRead) {
  // A real picture on disk at the path a record names: still never read.
  const fs::path onDisk = folder.Path() / "real.png";
  const Bytes png = Png(4, 4);
  std::ofstream(onDisk, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  StoreSpec spec;
  // The record names the real file but embeds no bytes.
  spec.pictures = {{{FromUtf8(onDisk.string()), 1}, {DiskRecord(onDisk.string(), {})}}};
  StoreUnderTest fixture({folder.Path()});
  const auto store = fixture.Read(StoreBytes(spec));
  const TextureSet& set = store->GetTextureSet({FromUtf8(onDisk.string()), 1});
  ASSERT_EQ(set.textures.size(), 1u);
  // The empty embedded record gives one texture of width 0, without reading the file at the same
  // path.
  EXPECT_FALSE(set.textures[0].width) << "an empty texture";
  EXPECT_TRUE(Mentions(fixture.diagnostics, "never read"));
  // A link to a disk file with nothing embedded: an empty set, reported once.
  const std::size_t lines = fixture.diagnostics.size();
  EXPECT_TRUE(store->GetTextureSet({FromUtf8(onDisk.string()), 2}).textures.empty());
  EXPECT_TRUE(store->GetTextureSet({FromUtf8(onDisk.string()), 2}).textures.empty());
  // Two requests for stamp 2, which has no record, add only one line.
  EXPECT_EQ(fixture.diagnostics.size(), lines + 1);
  // Neither link made a device texture, not even the width-0 one.
  EXPECT_EQ(fixture.device.texturesMade, 0);
}

TEST_F(DocResStoreTest, FileRecordsComeFromTheModuleOnlyForModuleLinks) {
  StoreUnderTest fixture({folder.Path()});
  const auto store = fixture.Read(StoreBytes({}));
  const auto& records = store->GetFileRecords({u"shelfpack.dll", 68});
  ASSERT_EQ(records.size(), 1u);
  // For a module link the store returns the pack's bytes, and the record carries the resource id.
  EXPECT_EQ(records[0].bytes, PyramidText()) << "copied from the pack";
  EXPECT_EQ(records[0].resourceId, 68);
  // A disk path with nothing embedded gives an empty list.
  EXPECT_TRUE(store->GetFileRecords({u"C:\\sounds\\rain.wav", 5}).empty());
}

TEST_F(DocResStoreTest, MeshesLoadOnceAndFailuresNameTheLink) {
  StoreSpec spec;
  spec.others = {{{u"leaves.x", 3}, {DiskRecord("leaves.x", Bytes{'x', 'o', 'f'})}}};
  StoreUnderTest fixture({folder.Path()});
  const auto store = fixture.Read(StoreBytes(spec));
  // The mesh comes from the pack's DdsType resource 68.
  const MeshData& pyramid = store->GetMesh({u"shelfpack.dll", 68}, 32);
  EXPECT_EQ(pyramid.vertexCount, 5u);
  EXPECT_EQ(pyramid.faceCount, 6u);
  EXPECT_FLOAT_EQ(pyramid.radius, 1.6f);
  EXPECT_FLOAT_EQ(pyramid.centre.y, 0.4f);

  // Three bytes are not a loadable .x file: the mesh stays empty and the diagnostic names the
  // link.
  const MeshData& broken = store->GetMesh({u"leaves.x", 3}, 32);
  EXPECT_EQ(broken.vertexCount, 0u);
  EXPECT_TRUE(Mentions(fixture.diagnostics, "mesh link (\"leaves.x\", 3): .x file"));
  const std::size_t lines = fixture.diagnostics.size();
  (void)store->GetMesh({u"leaves.x", 3}, 32);
  // The failure is kept, so the repeat adds no diagnostic.
  EXPECT_EQ(fixture.diagnostics.size(), lines);
}

}  // namespace
}  // namespace tl::test
