// The stored forms of the families of fog, god rays, lightning, grass and
// glowing discharges (written here field by field in their archive order), their current form
// written back, and every family's form cut short at each byte: a damaged
// archive ends the read without harm.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "archive/factory.h"
#include "layers/particles/bird_constructor.h"
#include "layers/particles/discharge_constructor.h"
#include "layers/particles/discharge_fx_constructor.h"
#include "layers/particles/fish_constructor.h"
#include "layers/particles/flower_constructor.h"
#include "layers/particles/fog_constructor.h"
#include "layers/particles/ghost_constructor.h"
#include "layers/particles/god_ray_constructor.h"
#include "layers/particles/grass_constructor.h"
#include "layers/particles/lighting_constructor.h"
#include "layers/particles/particle_layers.h"
#include "layers/particles/stat_obj_constructor.h"
#include "tests/particles/particle_test_support.h"

namespace tl::test {
namespace {

struct StoredFamily {
  const char* name;
  const std::type_info* type;
  // The family's own sections, ahead of the sprite level.
  std::function<void(DS_IOF_W&)> writeOwn;
  // Checks the family's own fields of the read layer.
  std::function<void(const DS_ABObj_Constructor&)> check;
};

const StoredFamily kStoredFamilies[] = {
    {"fog", &typeid(DS_FogConstructor),
     [](DS_IOF_W& w) {
       WriteItemHeader(w, u"DS_FogConstructor", 1);
       w.WriteFloat(12.5f);  // driftX
       w.WriteFloat(-3.0f);  // driftY
     },
     [](const DS_ABObj_Constructor& layer) {
       const auto& fog = dynamic_cast<const DS_FogConstructor&>(layer);
       EXPECT_EQ(fog.driftX, 12.5f);
       EXPECT_EQ(fog.driftY, -3.0f);
       EXPECT_EQ(fog.fadeMin, 0.0f) << "the stored fade bounds replace fog's defaults";
       EXPECT_EQ(fog.transparency.Value(), 0);
     }},
    {"god_rays", &typeid(DS_GodRayConstructor),
     [](DS_IOF_W& w) {
       WriteItemHeader(w, u"DS_GodRayConstructor", 1);
       w.WriteUInt(65);  // rayAngle
     },
     [](const DS_ABObj_Constructor& layer) {
       EXPECT_EQ(dynamic_cast<const DS_GodRayConstructor&>(layer).rayAngle.Value(), 65u);
     }},
    {"lightning", &typeid(DS_LightingConstructor),
     [](DS_IOF_W& w) { WriteItemHeader(w, u"DS_LightingConstructor", 1); }, nullptr},
    {"grass", &typeid(DS_GrassConstructor),
     [](DS_IOF_W& w) {
       WriteItemHeader(w, u"DS_GrassConstructor", 1);
       w.WriteFloat(7.25f);  // swayAmplitude
     },
     [](const DS_ABObj_Constructor& layer) {
       EXPECT_EQ(dynamic_cast<const DS_GrassConstructor&>(layer).swayAmplitude, 7.25f);
     }},
    {"fish", &typeid(DS_FishConstructor),
     [](DS_IOF_W& w) {
       WriteItemHeader(w, u"DS_FishConstructor", 1);
       w.WriteFloat(60.0f);
       w.WriteFloat(20.0f);
     },
     nullptr},
    {"birds", &typeid(DS_BirdConstructor),
     [](DS_IOF_W& w) {
       WriteItemHeader(w, u"DS_BirdConstructor", 1);
       WriteItemHeader(w, u"DS_FishConstructor", 1);
       w.WriteFloat(60.0f);
       w.WriteFloat(20.0f);
     },
     nullptr},
    {"ghosts", &typeid(DS_GhostConstructor),
     [](DS_IOF_W& w) {
       WriteItemHeader(w, u"DS_GhostConstructor", 1);
       WriteItemHeader(w, u"DS_FishConstructor", 1);
       w.WriteFloat(60.0f);
       w.WriteFloat(20.0f);
     },
     nullptr},
    {"static_sprites", &typeid(DS_StatObjConstructor),
     [](DS_IOF_W& w) {
       WriteItemHeader(w, u"DS_StatObjConstructor", 2);
       for (const std::int32_t value : {0, 20, 0, 20, 10, 10}) w.WriteInt(value);
       w.WriteUInt(15);
     },
     nullptr},
    {"flowers", &typeid(DS_FlowerConstructor),
     [](DS_IOF_W& w) {
       WriteItemHeader(w, u"DS_FlowerConstructor", 1);
       w.WriteFloat(2.0f);
       WriteItemHeader(w, u"DS_StatObjConstructor", 2);
       for (const std::int32_t value : {0, 20, 0, 20, 10, 10}) w.WriteInt(value);
       w.WriteUInt(15);
     },
     nullptr},
    {"discharges", &typeid(DS_DischargeConstructor),
     [](DS_IOF_W& w) {
       WriteItemHeader(w, u"DS_DischargeConstructor", 1);
       WriteItemHeader(w, u"DS_StatObjConstructor", 2);
       for (const std::int32_t value : {0, 20, 0, 20, 10, 10}) w.WriteInt(value);
       w.WriteUInt(15);
     },
     nullptr},
    {"glowing_discharges", &typeid(DS_DischargeFXConstructor),
     [](DS_IOF_W& w) {
       WriteItemHeader(w, u"DS_DischargeFXConstructor", 1);
       for (const float value : {10.5f, -2.0f, 0.25f, 300.0f, 40.0f, 0.0f}) w.WriteFloat(value);
       w.WriteUInt(30);   // jitter
       w.WriteInt(0);     // boltStyle
       w.WriteUInt(40);   // flickerInterval
       w.WriteUInt(120);  // morphRate
       WriteItemHeader(w, u"DS_GlowEffectCtrl", 1);
       w.WriteULong(0x00123456);  // glowColor
       w.WriteUInt(150);          // glowStrength
       WriteItemHeader(w, u"DS_FXParticleSystemCtrl", 1);
       w.WriteString(u"effects\\glow.fx");
       w.WriteInt64(-7);
     },
     [](const DS_ABObj_Constructor& layer) {
       const auto& bolt = dynamic_cast<const DS_DischargeFXConstructor&>(layer);
       EXPECT_EQ(bolt.startPoint.Value(), (Vector3{10.5f, -2.0f, 0.25f}));
       EXPECT_EQ(bolt.endPoint.Value(), (Vector3{300.0f, 40.0f, 0.0f}));
       // The scaled values are derived from what was read.
       EXPECT_FLOAT_EQ(bolt.jitter.Derived(), 0.3f);
       EXPECT_EQ(bolt.boltStyle.Value(), 0);
       EXPECT_FLOAT_EQ(bolt.flickerInterval.Derived(), 0.06f);
       EXPECT_FLOAT_EQ(bolt.morphRate.Derived(), 12.0f);
       EXPECT_EQ(bolt.glowColor.Value(), 0x00123456u);
       EXPECT_FLOAT_EQ(bolt.glowStrength.Derived(), 1.5f);
       EXPECT_EQ(bolt.effectLink.Value(), (FileLinkKey{u"effects\\glow.fx", -7}));
       // The sprite level's colour replaces the discharge's default.
       EXPECT_EQ(bolt.color.Value(), SpriteLevelData{}.color);
     }},
};

Bytes StoredBytes(const StoredFamily& family, std::uint32_t spriteVersion) {
  return WriteBytes([&](DS_IOF_W& w) {
    family.writeOwn(w);
    WriteSpriteLevelBytes(w, spriteVersion, 2, SpriteLevelData{});
  });
}

class StoredForms : public ::testing::TestWithParam<StoredFamily> {};

TEST_P(StoredForms, ReadFromTheArchiveOrderAndWrittenBack) {
  RegisterParticleLayers();
  const StoredFamily& family = GetParam();
  for (const std::uint32_t spriteVersion : {6u, 3u}) {
    SCOPED_TRACE(spriteVersion);
    const Bytes bytes = StoredBytes(family, spriteVersion);
    std::unique_ptr<DS_ABObj_Constructor> read;
    const ReadOutcome outcome = ReadBytes(bytes, [&](DS_IOF_Virtual& stream) { read = ReadLayer(stream); });
    EXPECT_FALSE(outcome.fault);
    EXPECT_EQ(outcome.remaining, 0u);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(typeid(*read), *family.type);
    const auto& layer = dynamic_cast<const DS_ParticleSystemCtrl&>(*read);
    EXPECT_EQ(layer.count.Value(), 59u);
    EXPECT_EQ(layer.size.Value(), 25u);
    EXPECT_EQ(layer.name, u"Sparkles 3");
    if (family.check) family.check(*read);
    // The current form again (the fields a version 3 sprite level lacks are
    // at their defaults, 0, as the current form stores them here).
    EXPECT_EQ(WriteBytes([&](DS_IOF_W& w) { read->Write(w); }), StoredBytes(family, 6));
    // So is its copy's.
    EXPECT_EQ(WriteBytes([&](DS_IOF_W& w) { layer.Clone()->Write(w); }), StoredBytes(family, 6));
  }
}

TEST_P(StoredForms, AFormCutShortAtAnyByteIsReadWithoutHarm) {
  RegisterParticleLayers();
  const Bytes bytes = StoredBytes(GetParam(), 6);
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    const Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    std::unique_ptr<DS_ABObj_Constructor> read;
    const ReadOutcome outcome = ReadBytes(cut, [&](DS_IOF_Virtual& stream) { read = ReadLayer(stream); });
    ASSERT_TRUE(outcome.fault) << "cut at " << length;
    // Whatever was read can still make its object.
    if (read != nullptr) {
      ScreenContext screen = SceneScreen(640, 360);
      EXPECT_NE(read->CreateObject(screen), nullptr);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, StoredForms, ::testing::ValuesIn(kStoredFamilies),
                         [](const ::testing::TestParamInfo<StoredFamily>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace tl::test
