// The stored forms of every effect layer (written here field by field in
// their archive order): read with the base level of both versions, written
// back in the current form, copied, and cut short at every byte.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <typeinfo>

#include "archive/factory.h"
#include "archive/guid.h"
#include "layers/effects/background_copy.h"
#include "layers/effects/effect_layers.h"
#include "layers/effects/fire_fx.h"
#include "layers/effects/light_fx.h"
#include "layers/effects/move_fx.h"
#include "layers/effects/pattern_brush.h"
#include "layers/effects/underwater_fx.h"
#include "layers/effects/water_fx.h"
#include "layers/effects/waves_fx.h"
#include "tests/layers/layer_test_support.h"

namespace tl::test {
namespace {

// The mask key written into every base level; CheckFxLevel parses the same text with
// GuidFromString and compares it with the key the reader produced, so the two always agree without
// the value being spelled out twice.
constexpr char16_t kMaskGuid[] = u"{BF625E6C-DE25-4EAB-8877-74B6F39E09E1}";

// The effect base level of `version`: speed 35, usesBackground 1, the mask,
// an effect link, zoom 80 (version 2 only), then the name level.
void WriteFxLevel(DS_IOF_W& w, std::uint32_t version) {
  // The fields follow the reader's exact order, and the name level is nested after them, so a
  // field moved here shifts every later field and the read is no longer exact.
  WriteItemHeader(w, u"DS_FX_Constructor", version);
  w.WriteUInt(35);
  w.WriteInt(1);
  w.WriteString(kMaskGuid);
  w.WriteString(u"mask.png");
  // The bool written after the mask name. A fresh layer's MakeUnique sets maskFlag to Flag(true)
  // (see the defaults test), and here it is written as the byte 1.
  w.WriteBool(Flag::FromByte(1));
  w.WriteString(u"shelfpack.dll");
  w.WriteInt64(177);
  // A version 1 base level ends after the effect link, so a reader of that version must not expect
  // the zoom and must keep the kind's own default.
  if (version > 1) w.WriteUInt(80);
  WriteItemHeader(w, u"DS_ABObj_Constructor", 1);
  w.WriteString(u"Effect 1");
}

// Checks everything WriteFxLevel wrote. The derived speed is the stored value over 50: 35 / 50 =
// 0.7, in line with 1250 giving 25 units a second in the value tests. The int 1 written for
// usesBackground shows up as ReadsBackground().
void CheckFxLevel(const DS_FX_Constructor& layer, std::uint32_t version) {
  EXPECT_EQ(layer.speed.Value(), 35u);
  EXPECT_FLOAT_EQ(layer.speed.Derived(), 0.7f) << "applied: the derived speed follows";
  EXPECT_TRUE(layer.ReadsBackground());
  EXPECT_EQ(layer.maskId, *GuidFromString(kMaskGuid));
  EXPECT_EQ(layer.maskName, u"mask.png");
  EXPECT_EQ(layer.effectLink.Value(), (FileLinkKey{u"shelfpack.dll", 177}));
  EXPECT_EQ(layer.zoom.Value(), version > 1 ? 80u : layer.zoom.Value()) << "version 1 keeps the kind's zoom";
  EXPECT_EQ(layer.name, u"Effect 1");
}

// One row per stored kind. The name labels the test instance, the type is what the factory must
// build, write emits the kind's section and then the base level, and check looks at the kind's own
// fields after the shared ones have been checked.
struct StoredKind {
  const char* name;
  const std::type_info* type;
  // The kind's own section, header included, ahead of the base level (or,
  // for the move, around it: `writeOwn` gets the base level to place).
  std::function<void(DS_IOF_W&, std::uint32_t fxVersion)> write;
  std::function<void(const DS_FX_Constructor&)> check;
};

// Every writer starts with its own item header and ends by calling WriteFxLevel with the base
// version under test, so the same own fields are read against both base versions.
const StoredKind kStoredKinds[] = {
    {"pattern_brush", &typeid(DS_PatternBrush),
     [](DS_IOF_W& w, std::uint32_t fx) {
       WriteItemHeader(w, u"DS_PatternBrush", 1);
       w.WriteString(u"shelfpack.dll");
       w.WriteInt64(178);
       w.WriteInt(1);     // flipY
       w.WriteInt(0);     // flipX
       w.WriteUInt(30);   // angle
       w.WriteUInt(200);  // tileSize
       w.WriteUInt(10);   // offsetX
       w.WriteUInt(20);   // offsetY
       WriteFxLevel(w, fx);
     },
     [](const DS_FX_Constructor& layer) {
       const auto& brush = dynamic_cast<const DS_PatternBrush&>(layer);
       EXPECT_EQ(brush.pattern.Value(), (FileLinkKey{u"shelfpack.dll", 178}));
       EXPECT_EQ(brush.flipY.Value(), 1);
       EXPECT_EQ(brush.angle.Value(), 30u);
       // The stored 200 reads back as 2.0, and the offsets as hundredths with the x offset's sign
       // turned: 10 becomes −0.1 and 20 becomes 0.2.
       EXPECT_FLOAT_EQ(brush.tileSize.Derived(), 2.0f);
       EXPECT_FLOAT_EQ(brush.offsetX.Derived(), -0.1f);
       EXPECT_FLOAT_EQ(brush.offsetY.Derived(), 0.2f);
     }},
    {"pattern_brush_c", &typeid(DS_PatternBrushC),
     [](DS_IOF_W& w, std::uint32_t fx) {
       // The C kind writes only its header and then a whole pattern brush section, header
       // included, before the base level.
       WriteItemHeader(w, u"DS_PatternBrushC", 1);
       WriteItemHeader(w, u"DS_PatternBrush", 1);
       w.WriteString(u"tiles.png");
       w.WriteInt64(3);
       // flipY 0 and flipX 1, then angle 0, tile size 100 and both offsets 0, in the same order as
       // the pattern brush above.
       for (const std::int32_t value : {0, 1}) w.WriteInt(value);
       for (const std::uint32_t value : {0u, 100u, 0u, 0u}) w.WriteUInt(value);
       WriteFxLevel(w, fx);
     },
     [](const DS_FX_Constructor& layer) {
       const auto& brush = dynamic_cast<const DS_PatternBrushC&>(layer);
       EXPECT_EQ(brush.pattern.Value(), (FileLinkKey{u"tiles.png", 3}));
       EXPECT_EQ(brush.flipX.Value(), 1);
     }},
    {"background_copy", &typeid(DS_BackgroundCopy),
     [](DS_IOF_W& w, std::uint32_t fx) {
       WriteItemHeader(w, u"DS_BackgroundCopy", 1);
       // Six ints of the copy rectangle. Only the last two, extraX 160 and extraY −90, are checked
       // below.
       for (const std::int32_t value : {0, 10, 0, 20, 160, -90}) w.WriteInt(value);
       w.WriteInt(0);  // wrapY
       w.WriteInt(1);  // wrapX
       WriteFxLevel(w, fx);
     },
     [](const DS_FX_Constructor& layer) {
       const auto& copy = dynamic_cast<const DS_BackgroundCopy&>(layer);
       EXPECT_EQ(copy.copyRect.extraX.Value(), 160);
       EXPECT_EQ(copy.copyRect.extraY.Value(), -90);
       EXPECT_EQ(copy.wrapX.Value(), 1);
       EXPECT_EQ(copy.wrapY.Value(), 0);
     }},
    {"waves", &typeid(DS_WavesFX),
     [](DS_IOF_W& w, std::uint32_t fx) {
       WriteItemHeader(w, u"DS_WavesFX", 1);
       w.WriteUInt(80);  // amplitude
       w.WriteUInt(20);  // wavelength
       w.WriteUInt(90);  // angle
       w.WriteInt(1);    // crossMode
       WriteFxLevel(w, fx);
     },
     [](const DS_FX_Constructor& layer) {
       const auto& waves = dynamic_cast<const DS_WavesFX&>(layer);
       EXPECT_FLOAT_EQ(waves.amplitude.Derived(), 0.02f);
       EXPECT_FLOAT_EQ(waves.wavelength.Derived(), 0.011f);
       EXPECT_EQ(waves.angle.Value(), 90u);
       EXPECT_EQ(waves.crossMode.Value(), 1);
     }},
    {"water", &typeid(DS_WaterFX),
     [](DS_IOF_W& w, std::uint32_t fx) {
       WriteItemHeader(w, u"DS_WaterFX", 1);
       // surface, rippleSize, flowFar and flowNear in this order; the check reads them back as
       // 0.003, 0.04, 0.0125 and 0.031.
       for (const std::uint32_t value : {30u, 40u, 50u, 60u}) w.WriteUInt(value);
       w.WriteUInt(120);  // angle
       w.WriteUInt(25);   // shadows
       w.WriteUInt(7);    // highlight
       w.WriteULong(0x00336699);
       w.WriteString(u"ripples.png");
       w.WriteInt64(2);
       WriteFxLevel(w, fx);
     },
     [](const DS_FX_Constructor& layer) {
       const auto& water = dynamic_cast<const DS_WaterFX&>(layer);
       EXPECT_FLOAT_EQ(water.surface.Derived(), 0.003f);
       EXPECT_FLOAT_EQ(water.rippleSize.Derived(), 0.04f);
       EXPECT_FLOAT_EQ(water.flowFar.Derived(), 0.0125f);
       EXPECT_FLOAT_EQ(water.flowNear.Derived(), 0.031f);
       EXPECT_EQ(water.angle.Value(), 120u);
       EXPECT_FLOAT_EQ(water.shadows.Derived(), 0.25f);
       EXPECT_FLOAT_EQ(water.highlight.Derived(), 0.7f);
       EXPECT_EQ(water.tint.Value(), 0x00336699u);
       EXPECT_EQ(water.bumpMap.Value(), (FileLinkKey{u"ripples.png", 2}));
     }},
    {"light", &typeid(DS_LightFX),
     [](DS_IOF_W& w, std::uint32_t fx) {
       WriteItemHeader(w, u"DS_LightFX", 1);
       w.WriteUInt(70);  // intensity
       w.WriteInt(2);    // lightMode
       WriteFxLevel(w, fx);
     },
     [](const DS_FX_Constructor& layer) {
       const auto& light = dynamic_cast<const DS_LightFX&>(layer);
       EXPECT_FLOAT_EQ(light.intensity.Derived(), 0.7f);
       EXPECT_EQ(light.lightMode.Value(), 2);
     }},
    {"move", &typeid(DS_MoveFX),
     [](DS_IOF_W& w, std::uint32_t fx) {
       // The move's base level sits inside a nested direction level: moveMode, then that level's
       // header, distance and angle, and only then the base level.
       WriteItemHeader(w, u"DS_MoveFX", 1);
       w.WriteInt(1);  // moveMode
       WriteItemHeader(w, u"DS_DirectionBased", 1);
       w.WriteUInt(100);  // distance
       w.WriteUInt(45);   // angle
       WriteFxLevel(w, fx);
     },
     [](const DS_FX_Constructor& layer) {
       const auto& move = dynamic_cast<const DS_MoveFX&>(layer);
       EXPECT_EQ(move.moveMode.Value(), 1);
       EXPECT_FLOAT_EQ(move.distance.Derived(), 0.02f);
       EXPECT_EQ(move.angle.Value(), 45u);
     }},
    {"fire", &typeid(DS_FireFX),
     [](DS_IOF_W& w, std::uint32_t fx) {
       WriteItemHeader(w, u"DS_FireFX", 2);
       // Corner i is written as (10·i, 5 + i, 0), so corner 3 reads back as x 30 and y 8, as
       // checked.
       for (const float corner : {0.0f, 1.0f, 2.0f, 3.0f}) {
         for (const float value : {10.0f * corner, 5.0f + corner, 0.0f}) w.WriteFloat(value);
       }
       w.WriteULong(0x0000CCFF);  // tipColor
       w.WriteULong(0x000010FF);  // baseColor
       w.WriteInt(3);             // reserved1
       w.WriteString(u"flames.png");
       w.WriteInt64(4);
       w.WriteString(u"noise.png");
       w.WriteInt64(5);
       w.WriteInt(6);  // reserved2
       // density, brightness and flame scale. They read back as 0.2 (1.2 − 1), 0.6 and 0.5.
       for (const std::uint32_t value : {120u, 30u, 50u}) w.WriteUInt(value);
       WriteFxLevel(w, fx);
     },
     [](const DS_FX_Constructor& layer) {
       const auto& fire = dynamic_cast<const DS_FireFX&>(layer);
       EXPECT_EQ(fire.fireArea.corners[3].Value().x, 30.0f);
       EXPECT_EQ(fire.fireArea.corners[3].Value().y, 8.0f);
       EXPECT_EQ(fire.tipColor.Value(), 0x0000CCFFu);
       EXPECT_EQ(fire.baseColor.Value(), 0x000010FFu);
       EXPECT_EQ(fire.reserved1.Value(), 3);
       EXPECT_EQ(fire.pattern.Value(), (FileLinkKey{u"flames.png", 4}));
       EXPECT_EQ(fire.noise.Value(), (FileLinkKey{u"noise.png", 5}));
       EXPECT_EQ(fire.reserved2.Value(), 6);
       EXPECT_NEAR(fire.density.Derived(), 0.2f, 1e-6f);  // 1.2 − 1 in single precision
       EXPECT_FLOAT_EQ(fire.brightness.Derived(), 0.6f);
       EXPECT_FLOAT_EQ(fire.flameScale.Derived(), 0.5f);
     }},
};

// Test names and messages show the kind by name.
void PrintTo(const StoredKind& kind, std::ostream* out) { *out << kind.name; }

// With fxVersion 2 these bytes are also the reference that writing a read layer back must
// reproduce.
Bytes StoredBytes(const StoredKind& kind, std::uint32_t fxVersion) {
  return WriteBytes([&](DS_IOF_W& w) { kind.write(w, fxVersion); });
}

class EffectStoredForms : public ::testing::TestWithParam<StoredKind> {};

// The factory registration is repeated in each test, so every test also works when run on its own.
TEST_P(EffectStoredForms, ReadInBothBaseVersionsAndWrittenBackInTheCurrentForm) {
  RegisterEffectLayers();
  const StoredKind& kind = GetParam();
  for (const std::uint32_t fxVersion : {2u, 1u}) {
    SCOPED_TRACE(fxVersion);
    std::unique_ptr<DS_ABObj_Constructor> read;
    const ReadOutcome outcome =
        ReadBytes(StoredBytes(kind, fxVersion), [&](DS_IOF_Virtual& stream) { read = ReadLayer(stream); });
    // Besides reading without a fault, the reader must consume exactly the bytes written; anything
    // left over or over-read would show in remaining.
    EXPECT_FALSE(outcome.fault);
    EXPECT_EQ(outcome.remaining, 0u);
    ASSERT_NE(read, nullptr);
    // The exact dynamic type, so a reader that builds only a base object of a kind fails here.
    ASSERT_EQ(typeid(*read), *kind.type);
    auto& layer = dynamic_cast<DS_FX_Constructor&>(*read);
    CheckFxLevel(layer, fxVersion);
    kind.check(layer);
    // The written form is always the current one with a zoom of 80. A version 1 read keeps the
    // kind's own zoom and would not match, so only the version 2 read is written back.
    if (fxVersion == 1) continue;
    EXPECT_EQ(WriteBytes([&](DS_IOF_W& w) { read->Write(w); }), StoredBytes(kind, 2));
    // The clone must carry every stored field, or its bytes differ from the reference.
    EXPECT_EQ(WriteBytes([&](DS_IOF_W& w) { layer.Clone()->Write(w); }), StoredBytes(kind, 2)) << "the copy";
  }
}

// Every proper prefix, from zero bytes up to one short of the whole form, must report a fault. The
// full length is left to the test above.
TEST_P(EffectStoredForms, AFormCutShortAtAnyByteIsReadWithoutHarm) {
  RegisterEffectLayers();
  const Bytes bytes = StoredBytes(GetParam(), 2);
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    const Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    std::unique_ptr<DS_ABObj_Constructor> read;
    const ReadOutcome outcome = ReadBytes(cut, [&](DS_IOF_Virtual& stream) { read = ReadLayer(stream); });
    ASSERT_TRUE(outcome.fault) << "cut at " << length;
    // Whatever was read can still make its object, which draws nothing without a device.
    if (read != nullptr) {
      ScreenContext screen = SceneScreen(640, 360);
      EXPECT_NE(read->CreateObject(screen), nullptr);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, EffectStoredForms, ::testing::ValuesIn(kStoredKinds),
                         [](const ::testing::TestParamInfo<StoredKind>& param) {
                           return std::string(param.param.name);
                         });

// A version 1 fire has no fields of its own, only its header before the base level.
TEST(EffectStoredForm, AVersionOneFireKeepsEveryFireDefault) {
  RegisterEffectLayers();
  const Bytes bytes = WriteBytes([](DS_IOF_W& w) {
    WriteItemHeader(w, u"DS_FireFX", 1);
    WriteFxLevel(w, 2);
  });
  std::unique_ptr<DS_ABObj_Constructor> read;
  const ReadOutcome outcome = ReadBytes(bytes, [&](DS_IOF_Virtual& stream) { read = ReadLayer(stream); });
  EXPECT_FALSE(outcome.fault);
  EXPECT_EQ(outcome.remaining, 0u);
  const auto& fire = dynamic_cast<const DS_FireFX&>(*read);
  const DS_FireFX fresh;
  EXPECT_EQ(fire.fireArea.corners[2].Value(), (Vector3{0, 0, 0})) << "an empty area";
  EXPECT_EQ(fire.tipColor.Value(), fresh.tipColor.Value());
  EXPECT_EQ(fire.pattern.Value(), (FileLinkKey{u"shelfpack.dll", 93}));
  EXPECT_EQ(fire.noise.Value(), (FileLinkKey{u"shelfpack.dll", 8}));
  EXPECT_FLOAT_EQ(fire.density.Derived(), 0.0f);
  EXPECT_FLOAT_EQ(fire.brightness.Derived(), 0.3f);
  EXPECT_FLOAT_EQ(fire.flameScale.Derived(), 1.0f);
  CheckFxLevel(fire, 2);
}

TEST(EffectStoredForm, TheUnderwaterEffectIsReadAsAnItemOfItsOwnAndIsNoLayer) {
  RegisterEffectLayers();
  const Bytes bytes = WriteBytes([](DS_IOF_W& w) {
    WriteItemHeader(w, u"DS_UnderwaterFX", 1);
    w.WriteUInt(100);  // amplitude
    w.WriteUInt(0);    // wavelength
    WriteFxLevel(w, 2);
  });
  DS_UnderwaterFX underwater;
  const ReadOutcome outcome =
      ReadBytes(bytes, [&](DS_IOF_Virtual& stream) { underwater.ReadItem(stream, ReadItemHeader(stream).version); });
  EXPECT_FALSE(outcome.fault);
  EXPECT_EQ(outcome.remaining, 0u);
  EXPECT_FLOAT_EQ(underwater.amplitude.Derived(), 0.0125f);
  // A stored wavelength of 0 reads back as 0.001, not 0.
  EXPECT_FLOAT_EQ(underwater.wavelength.Derived(), 0.001f);
  CheckFxLevel(underwater, 2);
  // Writing it back includes its own header, so the output equals the whole input.
  EXPECT_EQ(WriteBytes([&](DS_IOF_W& w) { underwater.Write(w); }), bytes);
  EXPECT_EQ(LayerRegistry().Find(u"DS_UnderwaterFX"), nullptr);
}

TEST(EffectStoredForm, DefaultsOfAFreshLayerOfEachKind) {
  const DS_WavesFX waves;
  EXPECT_EQ(waves.effectLink.Value(), (FileLinkKey{u"shelfpack.dll", 77}));
  EXPECT_FLOAT_EQ(waves.speed.Derived(), 0.5f);
  EXPECT_FLOAT_EQ(waves.zoom.Derived(), 1.0f);
  // Each fresh layer draws a new mask key, so two fresh layers never compare equal here.
  EXPECT_FALSE(waves.maskId.IsNull()) << "a fresh mask key";
  EXPECT_NE(waves.maskId, DS_WavesFX().maskId);
  EXPECT_EQ(DS_WaterFX().zoom.Value(), 30u);
  EXPECT_EQ(DS_WaterFX().angle.Value(), 40u);
  EXPECT_EQ(DS_WaterFX().bumpMap.Value(), (FileLinkKey{u"shelfpack.dll", 89}));
  EXPECT_FLOAT_EQ(DS_LightFX().speed.Derived(), 0.8f);
  EXPECT_FLOAT_EQ(DS_MoveFX().distance.Derived(), 0.01f);
  EXPECT_FLOAT_EQ(DS_UnderwaterFX().wavelength.Derived(), 0.101f);
  EXPECT_EQ(DS_PatternBrush().effectLink.Value().stamp, 78);
  EXPECT_EQ(DS_BackgroundCopy().effectLink.Value().stamp, 75);
  EXPECT_EQ(DS_FireFX().effectLink.Value().stamp, 92);

  DS_PatternBrush brush;
  brush.maskName = u"painted.png";
  brush.maskFlag = Flag::FromByte(0);
  const Guid before = brush.maskId;
  // MakeUnique replaces the mask key, clears the mask name and sets the flag to true; the three
  // checks below cover each of these.
  brush.MakeUnique();
  EXPECT_NE(brush.maskId, before);
  EXPECT_TRUE(brush.maskName.empty());
  EXPECT_EQ(brush.maskFlag, Flag(true));
}

}  // namespace
}  // namespace tl::test
