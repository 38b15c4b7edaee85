// Stored forms of the three layer base levels: every version of each, the
// example sparkle layer through the layer factory, the write form, archives
// cut short and damaged legacy counts.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "archive/factory.h"
#include "layers/base/base_sprite_prop.h"
#include "layers/base/ds_abobj_constructor.h"
#include "layers/base/view_obj_ctrl.h"
#include "tests/layers/layer_test_support.h"

namespace tl {
namespace {

using test::Bytes;

// The test layer class, as a library of layers registers its classes.
void RegisterTestLayer() { RegisterLayer<test::TestSpriteLayer>(test::TestSpriteLayer::kClassName); }

// The qualified call reads only the DS_ABObj_Constructor level and bypasses any override, so the
// bytes hold just that level's header and the name.
TEST(LayerRead, NameLevel) {
  const Bytes bytes = test::WriteBytes([](DS_IOF_W& w) {
    WriteItemHeader(w, u"DS_ABObj_Constructor", 1);
    w.WriteString(u"Sparkles 3");
  });
  test::TestViewLayer layer;
  const test::ReadOutcome outcome =
      test::ReadBytes(bytes, [&](DS_IOF_Virtual& s) { layer.DS_ABObj_Constructor::ReadLevel(s); });
  EXPECT_EQ(layer.name, u"Sparkles 3");
  EXPECT_FALSE(outcome.fault);
  // No bytes left means the level read exactly what was written, no more and no less.
  EXPECT_EQ(outcome.remaining, 0u);
}

struct ViewVersionCase {
  std::uint32_t version;
  std::uint32_t expectedSpeed;
};

// Each version is written with the same data; only the speed depends on the version, since
// WriteViewLevelBytes writes it for version 2 and later.
TEST(LayerRead, ViewLevelOfEveryVersion) {
  // Version 1 has no speed: the default 50 stays. A newer version than known is
  // read with the newest form.
  const ViewVersionCase cases[] = {{1, 50}, {2, 40}, {3, 40}};
  for (const ViewVersionCase& c : cases) {
    test::ViewLevelData data;
    // The expectations show the stored order: rect is left, right, top, bottom, extraX, extraY,
    // and fractions are X0, X1, Y0, Y1.
    data.rect[0] = -7;
    data.rect[4] = 11;
    data.rect[5] = -12;
    data.fractions[0] = 0.25f;
    data.fractions[3] = 0.75f;
    data.flag = 2;
    const Bytes bytes = test::WriteBytes([&](DS_IOF_W& w) { test::WriteViewLevelBytes(w, c.version, data); });

    test::TestViewLayer layer;
    const test::ReadOutcome outcome = test::ReadBytes(bytes, [&](DS_IOF_Virtual& s) { layer.ReadLevel(s); });
    SCOPED_TRACE(c.version);
    EXPECT_FALSE(outcome.fault);
    EXPECT_EQ(outcome.remaining, 0u);
    EXPECT_EQ(layer.viewRect.left.Value(), -7);
    // Right and bottom come from the default rect of ViewLevelData, a 1600 × 900 scene.
    EXPECT_EQ(layer.viewRect.right.Value(), 1600);
    EXPECT_EQ(layer.viewRect.top.Value(), 0);
    EXPECT_EQ(layer.viewRect.bottom.Value(), 900);
    EXPECT_EQ(layer.viewRect.extraX.Value(), 11);
    EXPECT_EQ(layer.viewRect.extraY.Value(), -12);
    // Read raw: the bindings did not turn the stored pixels into fractions.
    EXPECT_EQ(layer.viewX0, 0.25f);
    EXPECT_EQ(layer.viewX1, 1.0f);
    EXPECT_EQ(layer.viewY0, 0.0f);
    EXPECT_EQ(layer.viewY1, 0.75f);
    // The flag keeps the stored byte 2 rather than being narrowed to 0 or 1.
    EXPECT_EQ(layer.viewFlag.Byte(), 2);
    EXPECT_EQ(layer.speed.Value(), c.expectedSpeed);
    // The view level's read also reads the name level that WriteViewLevelBytes appends after the
    // view fields.
    EXPECT_EQ(layer.name, u"Sparkles 3");
  }
}

// What each sprite version holds besides the fields common to all.
struct SpriteVersionCase {
  std::uint32_t version;
  std::uint32_t expectedSpeed;  // the view level stores 40, versions 1 and 2 store 70 again
  bool links;                   // links (2 and later) or legacy picture data (1)
  // Image mode is stored from version 4; older versions leave the default 0.
  std::int32_t expectedImageMode;
  // Both flips are stored from version 5 and both are 1 in the data, so one value serves flipV and
  // flipH.
  std::int32_t expectedFlip;
  // The redraw flag is stored from version 6.
  std::int32_t expectedRedraw;
};

// One data set is written at every sprite version over a version 2 view level; fields a version
// does not store are not written, so the layer keeps their defaults.
TEST(LayerRead, SpriteLevelOfEveryVersion) {
  const SpriteVersionCase cases[] = {
      {1, 70, false, 0, 0, 0}, {2, 70, true, 0, 0, 0}, {3, 40, true, 0, 0, 0},
      {4, 40, true, 1, 0, 0},  {5, 40, true, 1, 1, 0}, {6, 40, true, 1, 1, 1},
  };
  test::SpriteLevelData data;
  data.size = 33;
  data.transparency = 50;
  data.blendMode = -4;
  data.color = 0x00123456;
  data.fades[0] = -0.5f;
  data.spritePath = u"stars.png";
  data.spriteStamp = -2;
  data.overlayPath = u"shelfpack.dll";
  data.overlayStamp = 9;
  // The same frame is used twice and the second copy gets a resource id and module name, so the
  // two entries differ and the list comparison also checks their order.
  EmbeddedFile frame;
  frame.name = u"frame.png";
  frame.bytes = {1, 2, 3};
  data.legacyFiles = {frame, frame};
  data.legacyFiles[1].resourceId = 44;
  data.legacyFiles[1].moduleName = u"shelfpack.dll";
  data.legacyFile.name = u"overlay.png";
  data.legacyFile.resourceId = 7;
  data.reservedCount = 3;
  data.reservedRate = 0.5f;
  data.stripFrames = 4;
  data.stripRate = 12.0f;
  data.stripEnabled = 1;
  data.legacyDurations = {0.1f, 0.25f};
  data.imageMode = 1;
  data.flipV = 1;
  data.flipH = 1;
  data.redraw = 1;

  for (const SpriteVersionCase& c : cases) {
    SCOPED_TRACE(c.version);
    const Bytes bytes = test::WriteBytes([&](DS_IOF_W& w) { test::WriteSpriteLevelBytes(w, c.version, 2, data); });
    test::TestSpriteLayer layer;
    const test::ReadOutcome outcome = test::ReadBytes(bytes, [&](DS_IOF_Virtual& s) { layer.ReadLevel(s); });
    EXPECT_FALSE(outcome.fault);
    EXPECT_EQ(outcome.remaining, 0u);

    EXPECT_EQ(layer.name, u"Sparkles 3");
    EXPECT_EQ(layer.speed.Value(), c.expectedSpeed);
    // The count 59 and several values below are SpriteLevelData defaults that this test does not
    // set.
    EXPECT_EQ(layer.count.Value(), 59u);
    EXPECT_EQ(layer.size.Value(), 33u);
    EXPECT_EQ(layer.transparency.Value(), 50u);
    EXPECT_EQ(layer.Alpha(), 127);  // read with SetValue: derived at once
    EXPECT_EQ(layer.blendMode.Value(), -4);
    EXPECT_EQ(layer.color.Value(), 0x00123456u);
    EXPECT_EQ(layer.fadeSpeed, -0.5f);
    // The fades array is read in the order fadeSpeed, fadeMin, fadeMax, sizeMin, sizeMax; only the
    // first was changed here.
    EXPECT_EQ(layer.fadeMin, 0.0f);
    EXPECT_EQ(layer.fadeMax, 1.0f);
    EXPECT_EQ(layer.sizeMin, 0.6f);
    EXPECT_EQ(layer.sizeMax, 1.0f);
    EXPECT_EQ(layer.reservedCount, 3u);
    EXPECT_EQ(layer.reservedRate, 0.5f);
    EXPECT_EQ(layer.stripFrames, 4u);
    EXPECT_EQ(layer.stripRate, 12.0f);
    EXPECT_TRUE(layer.stripEnabled);
    EXPECT_EQ(layer.imageMode, c.expectedImageMode);
    EXPECT_EQ(layer.flipV.Value(), c.expectedFlip);
    EXPECT_EQ(layer.flipH.Value(), c.expectedFlip);
    EXPECT_EQ(layer.redrawOnFrameChangeOnly.Value(), c.expectedRedraw);
    if (c.links) {
      EXPECT_EQ(layer.spriteImage.Value(), (FileLinkKey{u"stars.png", -2}));
      EXPECT_EQ(layer.overlayImage.Value(), (FileLinkKey{u"shelfpack.dll", 9}));
      // Versions with links read no legacy data, so the legacy lists stay empty although the data
      // holds some.
      EXPECT_TRUE(layer.legacyFiles.empty());
      EXPECT_TRUE(layer.legacyFrameDurations.empty());
    } else {
      // Version 1 has no link fields, so both links stay empty keys.
      EXPECT_EQ(layer.spriteImage.Value(), FileLinkKey{});
      EXPECT_EQ(layer.overlayImage.Value(), FileLinkKey{});
      EXPECT_EQ(layer.legacyFiles, data.legacyFiles);
      EXPECT_EQ(layer.legacyFile, data.legacyFile);
      EXPECT_EQ(layer.legacyFrameDurations, data.legacyDurations);
    }
  }
}

// RegisterTestLayer ties the class name in the layer's own header to TestSpriteLayer; the test
// expects ReadLayer to build that class by the name and fill it from the bytes.
TEST(LayerRead, ExampleSparkleLayerThroughTheFactory) {
  RegisterTestLayer();
  const Bytes bytes = test::ExampleSparkleLayer();
  std::unique_ptr<DS_ABObj_Constructor> item;
  const test::ReadOutcome outcome = test::ReadBytes(bytes, [&](DS_IOF_Virtual& s) { item = ReadLayer(s); });
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(outcome.fault);
  EXPECT_EQ(outcome.remaining, 0u);
  const auto* layer = dynamic_cast<const test::TestSpriteLayer*>(item.get());
  ASSERT_NE(layer, nullptr);

  EXPECT_EQ(layer->viewRect.right.Value(), 1600);
  EXPECT_EQ(layer->viewRect.bottom.Value(), 900);
  EXPECT_EQ(layer->viewX1, 1.0f);
  EXPECT_EQ(layer->viewY1, 1.0f);
  // The stored flag byte 1 reads as true.
  EXPECT_TRUE(layer->viewFlag);
  EXPECT_EQ(layer->speed.Value(), 40u);
  EXPECT_EQ(layer->name, u"Sparkles 3");
  EXPECT_EQ(layer->count.Value(), 59u);
  EXPECT_EQ(layer->size.Value(), 25u);
  // Transparency 0 gives alpha 255 − 0 = 255.
  EXPECT_EQ(layer->Alpha(), 255);
  EXPECT_EQ(layer->blendMode.Value(), 1);
  EXPECT_EQ(layer->color.Value(), 0x00FFFFFFu);
  EXPECT_EQ(layer->fadeSpeed, 3.3f);
  EXPECT_EQ(layer->sizeMin, 0.6f);
  // The sprite link holds the path and stamp, written as two values, here the data defaults.
  EXPECT_EQ(layer->spriteImage.Value(), (FileLinkKey{u"shelfpack.dll", 34}));
  EXPECT_EQ(layer->overlayImage.Value(), FileLinkKey{});
  EXPECT_EQ(layer->stripFrames, 1u);
  EXPECT_FALSE(layer->stripEnabled);
  EXPECT_EQ(layer->redrawOnFrameChangeOnly.Value(), 0);

  // The write form gives back the very bytes that were read.
  EXPECT_EQ(test::WriteBytes([&](DS_IOF_W& w) { layer->Write(w); }), bytes);
}

// Every field gets a non-default value, is written, read back through the factory and written
// again; the few spot checks are backed by the equality of the two writes.
TEST(LayerRead, WriteFormRoundTripsEveryField) {
  RegisterTestLayer();
  test::TestSpriteLayer layer;
  layer.name = u"Fog \u00E9";
  // The pixel edge and its fraction are set apart and read back apart, so the write form stores
  // both rather than one derived from the other.
  layer.viewRect.left.StoreRaw(-3);
  layer.viewRect.extraY.StoreRaw(8);
  layer.viewX0 = 0.125f;
  layer.viewY1 = 0.5f;
  layer.viewFlag = true;
  layer.speed.StoreRaw(0);
  layer.count.StoreRaw(1000);
  layer.size.StoreRaw(64);
  // Transparency goes through SetValue, which derives Alpha at once.
  layer.transparency.SetValue(30);
  layer.blendMode.StoreRaw(1);
  layer.color.StoreRaw(0x00ABCDEF);
  layer.fadeSpeed = 2.0f;
  layer.fadeMin = 0.2f;
  layer.fadeMax = 0.9f;
  layer.sizeMin = 1.5f;
  // sizeMin above sizeMax is kept as stored through the round trip.
  layer.sizeMax = 0.5f;
  layer.spriteImage.SetValue({u"a.png", 5});
  layer.overlayImage.SetValue({u"b.png", -6});
  layer.reservedCount = 2;
  layer.reservedRate = 0.75f;
  layer.stripFrames = 8;
  layer.stripRate = 24.0f;
  layer.stripEnabled = true;
  layer.imageMode = 1;
  layer.flipV.StoreRaw(1);
  // flipH −1 shows the stored value is not narrowed to 0 or 1.
  layer.flipH.StoreRaw(-1);
  layer.redrawOnFrameChangeOnly.StoreRaw(1);
  const Bytes written = test::WriteBytes([&](DS_IOF_W& w) { layer.Write(w); });

  std::unique_ptr<DS_ABObj_Constructor> item;
  // The read outcome is not checked here; the second write below compares what came back.
  test::ReadBytes(written, [&](DS_IOF_Virtual& s) { item = ReadLayer(s); });
  ASSERT_NE(item, nullptr);
  const auto& back = dynamic_cast<const test::TestSpriteLayer&>(*item);
  EXPECT_EQ(back.viewRect.left.Value(), -3);
  EXPECT_EQ(back.viewX0, 0.125f);
  EXPECT_EQ(back.speed.Value(), 0u);
  EXPECT_EQ(back.Alpha(), 178);  // 255 − 2.55 × 30 = 178.5
  EXPECT_EQ(back.sizeMax, 0.5f);
  EXPECT_EQ(back.overlayImage.Value(), (FileLinkKey{u"b.png", -6}));
  EXPECT_EQ(back.flipH.Value(), -1);
  // Whatever else was lost or moved shows in a second write.
  EXPECT_EQ(test::WriteBytes([&](DS_IOF_W& w) { back.Write(w); }), written);
}

// A header whose class name is not registered gives no layer, and the test expects the reader to
// report a fault.
TEST(LayerRead, UnknownLayerClassGivesNothing) {
  RegisterTestLayer();
  const Bytes bytes = test::WriteBytes([](DS_IOF_W& w) { WriteItemHeader(w, u"DS_NoSuchLayer", 1); });
  std::unique_ptr<DS_ABObj_Constructor> item;
  const test::ReadOutcome outcome = test::ReadBytes(bytes, [&](DS_IOF_Virtual& s) { item = ReadLayer(s); });
  EXPECT_EQ(item, nullptr);
  EXPECT_TRUE(outcome.fault);
}

// A layer cut anywhere keeps, value by value, either what was stored or its
// default; no value is half read (a link is two values, path and stamp).
TEST(LayerRead, ArchiveCutShortKeepsDefaults) {
  RegisterTestLayer();
  const Bytes whole = test::ExampleSparkleLayer();
  // Every prefix from empty up to one byte short is tried, so each cut point, inside a field or
  // between fields, is met once.
  for (std::size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE(length);
    const std::span<const std::uint8_t> cut(whole.data(), length);
    std::unique_ptr<DS_ABObj_Constructor> item;
    const test::ReadOutcome outcome = test::ReadBytes(cut, [&](DS_IOF_Virtual& s) { item = ReadLayer(s); });
    // Every cut, even one byte short, must fault.
    EXPECT_TRUE(outcome.fault);
    if (!item) continue;  // cut inside the layer's own header
    const auto& layer = dynamic_cast<const test::TestSpriteLayer&>(*item);
    // True when the value is either the stored one or the default, so the check holds wherever the
    // cut fell.
    const auto storedOrDefault = [](auto value, auto stored, auto fallback) {
      return value == stored || value == fallback;
    };
    // Right is 0 before any layout, as no scene size is known.
    EXPECT_TRUE(storedOrDefault(layer.viewRect.right.Value(), 1600, 0));
    EXPECT_TRUE(storedOrDefault(layer.speed.Value(), 40u, 50u));
    EXPECT_TRUE(storedOrDefault(layer.name, ds_string(u"Sparkles 3"), ds_string()));
    EXPECT_TRUE(storedOrDefault(layer.count.Value(), 59u, 1u));
    EXPECT_TRUE(storedOrDefault(layer.size.Value(), 25u, 0u));
    EXPECT_TRUE(storedOrDefault(layer.blendMode.Value(), 1, 0));
    EXPECT_TRUE(storedOrDefault(layer.fadeSpeed, 3.3f, 0.0f));
    EXPECT_TRUE(storedOrDefault(layer.sizeMin, 0.6f, 1.0f));
    EXPECT_TRUE(storedOrDefault(layer.spriteImage.Path(), ds_string(u"shelfpack.dll"), ds_string()));
    EXPECT_TRUE(storedOrDefault(layer.spriteImage.Stamp(), std::int64_t{34}, std::int64_t{0}));
    // Color, alpha and stripFrames are stored with their default values, so they must equal them
    // exactly wherever the cut falls.
    EXPECT_EQ(layer.color.Value(), 0x00FFFFFFu);
    EXPECT_EQ(layer.Alpha(), 255);
    EXPECT_EQ(layer.stripFrames, 1u);
  }
}

// The header announces sprite version 6 but only a complete view level follows: the view values
// are read and every sprite field must keep its default.
TEST(LayerRead, CutAfterTheViewLevelKeepsEverySpriteDefault) {
  const Bytes bytes = test::WriteBytes([](DS_IOF_W& w) {
    WriteItemHeader(w, u"DS_BaseSpriteProp", 6);
    test::WriteViewLevelBytes(w, 2, test::ViewLevelData{});
  });
  test::TestSpriteLayer layer;
  const test::ReadOutcome outcome = test::ReadBytes(bytes, [&](DS_IOF_Virtual& s) { layer.ReadLevel(s); });
  // The reader faults at the first sprite field, which is missing.
  EXPECT_TRUE(outcome.fault);
  // Speed 40 and the name come from the view level's default data.
  EXPECT_EQ(layer.speed.Value(), 40u);
  EXPECT_EQ(layer.name, u"Sparkles 3");
  EXPECT_EQ(layer.count.Value(), 1u);
  // Size, fadeSpeed, fadeMin, reservedRate, stripRate, imageMode, the flips and redraw are
  // defaults the Defaults test does not check.
  EXPECT_EQ(layer.size.Value(), 0u);
  EXPECT_EQ(layer.transparency.Value(), 0u);
  EXPECT_EQ(layer.Alpha(), 255);
  EXPECT_EQ(layer.blendMode.Value(), 0);
  EXPECT_EQ(layer.color.Value(), 0x00FFFFFFu);
  EXPECT_EQ(layer.fadeSpeed, 0.0f);
  EXPECT_EQ(layer.fadeMin, 0.0f);
  EXPECT_EQ(layer.fadeMax, 1.0f);
  EXPECT_EQ(layer.sizeMin, 1.0f);
  EXPECT_EQ(layer.sizeMax, 1.0f);
  EXPECT_EQ(layer.spriteImage.Value(), FileLinkKey{});
  EXPECT_EQ(layer.reservedCount, 1u);
  EXPECT_EQ(layer.reservedRate, 0.0f);
  EXPECT_EQ(layer.stripFrames, 1u);
  EXPECT_EQ(layer.stripRate, 0.0f);
  EXPECT_FALSE(layer.stripEnabled);
  EXPECT_EQ(layer.imageMode, 0);
  EXPECT_EQ(layer.flipV.Value(), 0);
  EXPECT_EQ(layer.flipH.Value(), 0);
  EXPECT_EQ(layer.redrawOnFrameChangeOnly.Value(), 0);
}

// Counts of the legacy lists claim far more entries than follow: the lists
// hold what is there, nothing is reserved for the claim, and reading ends.
TEST(LayerRead, LegacyCountsBeyondTheDataAreNotTrusted) {
  struct Case {
    const char* what;
    bool hugeFileCount;
    std::size_t expectedFiles;
    std::size_t expectedDurations;
  };
  // In the file list case the file count is huge and one record follows; in the durations case one
  // file and the legacy file are read whole, then the duration count is huge and two floats
  // follow.
  const Case cases[] = {{"file list", true, 1, 0}, {"durations", false, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::SpriteLevelData data;
    EmbeddedFile frame;
    frame.name = u"frame.png";
    frame.bytes = {9, 9};
    const Bytes bytes = test::WriteBytes([&](DS_IOF_W& w) {
      // Version 1, so the sprite level has the legacy form with file records and durations.
      WriteItemHeader(w, u"DS_BaseSpriteProp", 1);
      test::WriteViewLevelBytes(w, 2, data.view);
      // Count, sprite speed (still stored by version 1), size, transparency, blend mode and color,
      // in the sprite level's order.
      w.WriteUInt(59);
      w.WriteUInt(70);
      w.WriteUInt(25);
      w.WriteUInt(0);
      w.WriteInt(1);
      w.WriteULong(0x00FFFFFF);
      for (const float value : data.fades) w.WriteFloat(value);
      if (c.hugeFileCount) {
        w.WriteULong(0xFFFFFFFF);
        w.WriteFileRecord(frame);
        return;  // the data ends inside the list
      }
      // A correct count of one, then its record and the separate legacy file.
      w.WriteULong(1);
      w.WriteFileRecord(frame);
      w.WriteFileRecord(EmbeddedFile{});
      // reservedCount, reservedRate, stripFrames, stripRate and stripEnabled, all at their
      // defaults.
      w.WriteUInt(1);
      w.WriteFloat(0.0f);
      w.WriteUInt(1);
      w.WriteFloat(0.0f);
      w.WriteByte(0);
      w.WriteULong(0xFFFFFFFF);
      w.WriteFloat(0.5f);
      w.WriteFloat(0.25f);
    });
    test::TestSpriteLayer layer;
    const test::ReadOutcome outcome = test::ReadBytes(bytes, [&](DS_IOF_Virtual& s) { layer.ReadLevel(s); });
    EXPECT_TRUE(outcome.fault);
    ASSERT_EQ(layer.legacyFiles.size(), c.expectedFiles);
    // In both cases the one whole record read is kept.
    EXPECT_EQ(layer.legacyFiles[0], frame);
    EXPECT_EQ(layer.legacyFrameDurations.size(), c.expectedDurations);
    // A capacity of at most 16 allows growth by appending entries but not room taken from the
    // claimed count.
    EXPECT_LE(layer.legacyFiles.capacity(), 16u);
    EXPECT_LE(layer.legacyFrameDurations.capacity(), 16u);
  }
}

}  // namespace
}  // namespace tl
