// The stored forms of the 3D layers (written here field by field in their
// archive order): read in every version, written back in the current form,
// copied, and cut short at every byte.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <typeinfo>

#include "archive/factory.h"
#include "layers/objects3d/array_3d_in_2d.h"
#include "layers/objects3d/butterfly.h"
#include "layers/objects3d/clock.h"
#include "layers/objects3d/object3d_layers.h"
#include "tests/layers/layer_test_support.h"

namespace tl::test {
namespace {

// The 3D object level as the stored butterflies have it: count 3, size 90,
// wing picture 67 and wing mesh 69 of the stock module, then the view level
// (rectangle 70, 1538, 71, 842, fractions 0.04375 .. 0.935556, flag 1,
// speed 50) and the name.
void Write3DObjectLevel(DS_IOF_W& w) {
  // Archive order of this level: count, size, then two links. Each link is a module name followed
  // by a 64-bit id.
  WriteItemHeader(w, u"DS_3D_Obj_Ctrl", 1);
  w.WriteUInt(3);
  w.WriteUInt(90);
  w.WriteString(u"shelfpack.dll");
  w.WriteInt64(67);
  w.WriteString(u"shelfpack.dll");
  w.WriteInt64(69);
  // rect[4] and rect[5] are written as zero. The view level is written in its version 2 form.
  ViewLevelData view;
  view.rect[0] = 70;
  view.rect[1] = 1538;
  view.rect[2] = 71;
  view.rect[3] = 842;
  view.rect[4] = 0;
  view.rect[5] = 0;
  view.fractions[0] = 0.04375f;
  view.fractions[1] = 0.96125f;
  view.fractions[2] = 0.078889f;
  view.fractions[3] = 0.935556f;
  view.flag = 1;
  view.speed = 50;
  view.name = u"Orange sulphur";
  WriteViewLevelBytes(w, 2, view);
}

// Only some fields are checked. viewRect.right reads rect[1], viewX0 reads fractions[0], and
// viewY1 reads fractions[3].
void Check3DObjectLevel(const DS_3D_Obj_Ctrl& layer) {
  EXPECT_EQ(layer.count.Value(), 3u);
  EXPECT_EQ(layer.size.Value(), 90u);
  EXPECT_EQ(layer.objectTexture.Value(), (FileLinkKey{u"shelfpack.dll", 67}));
  EXPECT_EQ(layer.objectMesh.Value(), (FileLinkKey{u"shelfpack.dll", 69}));
  EXPECT_EQ(layer.viewRect.right.Value(), 1538);
  EXPECT_FLOAT_EQ(layer.viewX0, 0.04375f);
  EXPECT_FLOAT_EQ(layer.viewY1, 0.935556f);
  EXPECT_EQ(layer.speed.Value(), 50u);
  EXPECT_EQ(layer.name, u"Orange sulphur");
}

// `version` is the form written. `currentVersion` is the form the reader writes back. When the two
// are equal, the written-back bytes must match exactly.
struct StoredKind {
  const char* name;
  const std::type_info* type;
  std::uint32_t version;
  std::uint32_t currentVersion;
  std::function<void(DS_IOF_W&, std::uint32_t version)> write;
  std::function<void(const DS_ABObj_Constructor&)> check;
};

// Order: body picture, body mesh, tuningA, tuningB, and wingScale from version 2 on. The shared 3D
// object level follows these fields.
void WriteButterfly(DS_IOF_W& w, std::uint32_t version) {
  WriteItemHeader(w, u"DS_ButterflyConstructor", version);
  w.WriteString(u"shelfpack.dll");
  w.WriteInt64(6);
  w.WriteString(u"shelfpack.dll");
  w.WriteInt64(68);
  w.WriteUInt(40);
  w.WriteUInt(60);
  // A version 1 form has no wingScale, so reading it must fall back to 1.0.
  if (version >= 2) w.WriteFloat(1.25f);
  Write3DObjectLevel(w);
}

void WriteClock(DS_IOF_W& w, std::uint32_t version) {
  WriteItemHeader(w, u"DS_ClockConstructor", version);
  // Six placeRect values. The check expects left to be the first and bottom the fourth, and extraX
  // and extraY the last two.
  for (const std::int32_t value : {500, 900, 100, 500, 700, 300}) w.WriteInt(value);
  w.WriteString(u"hands.png");
  w.WriteInt64(9);
  Write3DObjectLevel(w);
}

// The leaves write no 3D object level. After the name, count and two embedded files come leafSize,
// fallSpeed, wobble, wobbleChanges, spin and the direction, closed by the base layer's header and
// name.
void WriteLeaves(DS_IOF_W& w, std::uint32_t version) {
  WriteItemHeader(w, u"DS_3D_in_2D_array_Constructor", version);
  w.WriteString(u"Maple 5");
  w.WriteUInt(8);
  EmbeddedFile mesh;
  mesh.resourceId = 45;
  mesh.moduleName = u"shelfpack.dll";
  const std::string text = "xof 0303txt 0032\nMesh m { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }\n";
  mesh.bytes.assign(text.begin(), text.end());
  w.WriteFileRecord(mesh);
  EmbeddedFile texture;
  texture.resourceId = 46;
  texture.moduleName = u"leaves.dll";
  // Only the first bytes of a PNG. Reading stores the bytes without decoding them.
  texture.bytes = {0x89, 'P', 'N', 'G'};
  w.WriteFileRecord(texture);
  for (const std::uint32_t value : {105u, 22u, 34u, 0u, 30u}) w.WriteUInt(value);
  w.WriteInt(270);
  WriteItemHeader(w, u"DS_ABObj_Constructor", 1);
  w.WriteString(u"Maple 5");
}

void CheckButterfly(const DS_ABObj_Constructor& read, bool withWingScale) {
  const auto& layer = dynamic_cast<const DS_ButterflyConstructor&>(read);
  EXPECT_EQ(layer.bodyTexture.Value(), (FileLinkKey{u"shelfpack.dll", 6}));
  EXPECT_EQ(layer.bodyMesh.Value(), (FileLinkKey{u"shelfpack.dll", 68}));
  EXPECT_EQ(layer.tuningA.Value(), 40u);
  EXPECT_EQ(layer.tuningB.Value(), 60u);
  // Without a stored wingScale, the value is the fresh layer's 1.0.
  EXPECT_FLOAT_EQ(layer.wingScale, withWingScale ? 1.25f : 1.0f);
  Check3DObjectLevel(layer);
}

// The name of each row becomes its test name, so the names must differ and use only letters,
// digits and underscores.
const StoredKind kStoredKinds[] = {
    {"butterfly_version_2", &typeid(DS_ButterflyConstructor), 2, 2, WriteButterfly,
     [](const DS_ABObj_Constructor& read) { CheckButterfly(read, true); }},
    {"butterfly_version_1", &typeid(DS_ButterflyConstructor), 1, 2, WriteButterfly,
     [](const DS_ABObj_Constructor& read) { CheckButterfly(read, false); }},
    {"clock", &typeid(DS_ClockConstructor), 1, 1, WriteClock,
     [](const DS_ABObj_Constructor& read) {
       const auto& layer = dynamic_cast<const DS_ClockConstructor&>(read);
       EXPECT_EQ(layer.placeRect.left.Value(), 500);
       EXPECT_EQ(layer.placeRect.bottom.Value(), 500);
       EXPECT_EQ(layer.placeRect.extraX.Value(), 700);
       EXPECT_EQ(layer.placeRect.extraY.Value(), 300);
       EXPECT_EQ(layer.handTexture.Value(), (FileLinkKey{u"hands.png", 9}));
       Check3DObjectLevel(layer);
     }},
    {"leaves", &typeid(DS_3D_in_2D_array_Constructor), 1, 1, WriteLeaves,
     [](const DS_ABObj_Constructor& read) {
       const auto& layer = dynamic_cast<const DS_3D_in_2D_array_Constructor&>(read);
       EXPECT_EQ(layer.name, u"Maple 5");
       EXPECT_EQ(layer.count.Value(), 8u);
       EXPECT_EQ(layer.meshFile.resourceId, 45);
       ASSERT_GE(layer.meshFile.bytes.size(), 16u);
       EXPECT_EQ(std::string(layer.meshFile.bytes.begin(), layer.meshFile.bytes.begin() + 16), "xof 0303txt 0032");
       EXPECT_EQ(layer.textureFile.moduleName, u"leaves.dll");
       const FallSettings& fall = layer.fallSettings;
       EXPECT_EQ(fall.leafSize.Value(), 105u);
       EXPECT_EQ(fall.fallSpeed.Value(), 22u);
       EXPECT_EQ(fall.wobble.Value(), 34u);
       EXPECT_EQ(fall.wobbleChanges.Value(), 0u);
       EXPECT_EQ(fall.spin.Value(), 30u);
       EXPECT_EQ(fall.FallDirection(), 270);
       // Straight down the y-down screen, the cross direction to the right.
       EXPECT_NEAR(fall.DirVector().x, 0.0f, 1e-6f);
       EXPECT_NEAR(fall.DirVector().y, 1.0f, 1e-6f);
       EXPECT_NEAR(fall.CrossVector().x, 1.0f, 1e-6f);
       EXPECT_NEAR(fall.CrossVector().y, 0.0f, 1e-6f);
     }},
};

// Makes gtest print the row's name in failure messages.
void PrintTo(const StoredKind& kind, std::ostream* out) { *out << kind.name; }

Bytes StoredBytes(const StoredKind& kind, std::uint32_t version) {
  return WriteBytes([&](DS_IOF_W& w) { kind.write(w, version); });
}

// Returns null for layers that are not DS_3D_Obj_Ctrl. Those layers then skip the copy check.
std::unique_ptr<DS_3D_Obj_Ctrl> CloneOf(const DS_ABObj_Constructor& layer) {
  if (const auto* object = dynamic_cast<const DS_3D_Obj_Ctrl*>(&layer)) return object->Clone();
  return nullptr;
}

class Object3DStoredForms : public ::testing::TestWithParam<StoredKind> {};

TEST_P(Object3DStoredForms, ReadAndWrittenBackInTheCurrentForm) {
  // Registers the layer classes, so ReadLayer can make each layer from the class name stored in
  // the header.
  RegisterObject3DLayers();
  const StoredKind& kind = GetParam();
  std::unique_ptr<DS_ABObj_Constructor> read;
  const ReadOutcome outcome =
      ReadBytes(StoredBytes(kind, kind.version), [&](DS_IOF_Virtual& stream) { read = ReadLayer(stream); });
  EXPECT_FALSE(outcome.fault);
  // All the bytes were read, none left over.
  EXPECT_EQ(outcome.remaining, 0u);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(typeid(*read), *kind.type);
  kind.check(*read);
  // An older form cannot match the current bytes. It is checked instead by writing it back,
  // reading it again and checking the same fields, with the defaults filled in.
  if (kind.version != kind.currentVersion) {
    // An older form is written in the current one, with the defaults it lacked.
    Bytes current = WriteBytes([&](DS_IOF_W& w) { read->Write(w); });
    std::unique_ptr<DS_ABObj_Constructor> again;
    ReadBytes(current, [&](DS_IOF_Virtual& stream) { again = ReadLayer(stream); });
    ASSERT_NE(again, nullptr);
    kind.check(*again);
    return;
  }
  // A current form must be written back byte for byte.
  EXPECT_EQ(WriteBytes([&](DS_IOF_W& w) { read->Write(w); }), StoredBytes(kind, kind.version));
  if (auto clone = CloneOf(*read)) {
    EXPECT_EQ(WriteBytes([&](DS_IOF_W& w) { clone->Write(w); }), StoredBytes(kind, kind.version)) << "the copy";
  }
}

TEST_P(Object3DStoredForms, AFormCutShortAtAnyByteIsReadWithoutHarm) {
  RegisterObject3DLayers();
  const Bytes bytes = StoredBytes(GetParam(), GetParam().version);
  // Every length from 0 up to one byte short must end in a read fault.
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    const Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    std::unique_ptr<DS_ABObj_Constructor> read;
    const ReadOutcome outcome = ReadBytes(cut, [&](DS_IOF_Virtual& stream) { read = ReadLayer(stream); });
    ASSERT_TRUE(outcome.fault) << "cut at " << length;
    // Whatever was read still makes its object, which draws nothing without a device.
    if (read != nullptr) {
      // The screen from SceneScreen has no device, so the object made from a partly read layer has
      // nothing to draw with.
      ScreenContext screen = SceneScreen(640, 360);
      EXPECT_NE(read->CreateObject(screen), nullptr);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, Object3DStoredForms, ::testing::ValuesIn(kStoredKinds),
                         [](const ::testing::TestParamInfo<StoredKind>& param) {
                           return std::string(param.param.name);
                         });

// A fresh layer's defaults. The butterfly's wingScale of 1.0 is what a version 1 form reads back.
TEST(Object3DStoredForm, DefaultsOfAFreshLayerOfEachKind) {
  const DS_ButterflyConstructor butterflies;
  EXPECT_EQ(butterflies.bodyTexture.Value(), (FileLinkKey{u"shelfpack.dll", 6}));
  EXPECT_EQ(butterflies.bodyMesh.Value(), (FileLinkKey{u"shelfpack.dll", 68}));
  EXPECT_EQ(butterflies.objectMesh.Value(), (FileLinkKey{u"shelfpack.dll", 69}));
  EXPECT_EQ(butterflies.objectTexture.Value(), FileLinkKey{});
  EXPECT_EQ(butterflies.count.Value(), 1u);
  EXPECT_EQ(butterflies.size.Value(), 100u);
  EXPECT_TRUE(butterflies.viewFlag);
  EXPECT_EQ(butterflies.tuningA.Value(), 50u);
  EXPECT_FLOAT_EQ(butterflies.wingScale, 1.0f);

  const DS_ClockConstructor clock;
  EXPECT_EQ(clock.objectTexture.Value(), (FileLinkKey{u"shelfpack.dll", 71}));
  EXPECT_EQ(clock.objectMesh.Value(), (FileLinkKey{u"shelfpack.dll", 70}));
  EXPECT_EQ(clock.handTexture.Value(), (FileLinkKey{u"shelfpack.dll", 72}));
  EXPECT_EQ(clock.size.Value(), 400u);
  // The clock's outline style is 1 and the butterflies' is 0.
  EXPECT_EQ(clock.OutlineStyle(), 1);
  EXPECT_EQ(butterflies.OutlineStyle(), 0);

  const DS_3D_in_2D_array_Constructor leaves;
  EXPECT_EQ(leaves.count.Value(), 0u);
  EXPECT_EQ(leaves.fallSettings.fallSpeed.Value(), 50u);
  EXPECT_EQ(leaves.fallSettings.spin.Value(), 100u);
  EXPECT_EQ(leaves.fallSettings.FallDirection(), 0);
  // Direction 0 gives (1, 0). Direction 270, in the stored form, gives (0, 1).
  EXPECT_NEAR(leaves.fallSettings.DirVector().x, 1.0f, 1e-6f);
}

}  // namespace
}  // namespace tl::test
