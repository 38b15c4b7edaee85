/*
 * Checks the class registries that RegisterProjectClasses fills. The slide, scene and layer
 * registries must list exactly the expected names in the given order. Each name's factory, fed an
 * empty stream, must build an object that writes that same class name first. Registering again
 * must keep the same entries and the same count. WrittenClassName serialises an item into memory
 * and reads back only its header, which ties each registry name to what the created object
 * actually writes.
 */
#include "show/project_classes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/ds_string.h"
#include "archive/factory.h"
#include "archive/iof_reader.h"
#include "archive/iof_writer.h"
#include "archive/resource_buffer.h"
#include "layers/base/ds_abobj_constructor.h"
#include "scenes/ds_2d_light.h"
#include "show/slide_container.h"

namespace tl {
namespace {

std::vector<std::string> Utf8(const std::vector<ds_string>& names) {
  std::vector<std::string> out;
  for (const ds_string& name : names) out.push_back(ToUtf8(name));
  return out;
}

// The class name an item writes first: the one it is stored under.
template <class Item>
ds_string WrittenClassName(const Item& item) {
  // Writes the whole item to memory; only the header read back from it is compared.
  MemorySink sink;
  DS_IOF_W writer(sink);
  item.Write(writer);
  ResourceBuffer buffer(sink.Bytes());
  DS_IOF_ResourceReader reader(buffer);
  return ReadItemHeader(reader).className;
}

// Every registered name makes an object of the class of that name, with its
// defaults (an empty stream leaves every field as constructed).
template <class Factory>
void ExpectEachNameMakesItsClass(const ClassRegistry<Factory>& registry) {
  for (const ds_string& name : registry.Names()) {
    SCOPED_TRACE(ToUtf8(name));
    // An empty buffer gives the factory no fields to read, so the object keeps its constructed
    // defaults.
    ResourceBuffer empty(std::span<const std::uint8_t>{});
    DS_IOF_ResourceReader reader(empty);
    // Find is dereferenced unchecked because the name comes from the registry's own Names().
    const auto item = registry.Find(name)->Create(reader, 0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(WrittenClassName(*item), name);
  }
}

TEST(ProjectClasses, EveryPlayableClassIsRegisteredUnderItsOwnName) {
  RegisterProjectClasses();
  // Comparing whole vectors makes order matter. The lists follow byte order: "DS_WAV_Constructor"
  // precedes "DS_WaterFX" because 'A' sorts before 'a', and "DS_PatternBrush" precedes its longer
  // "DS_PatternBrushC".
  EXPECT_EQ(Utf8(SlideRegistry().Names()), std::vector<std::string>{"DS_SlideContainer"});
  EXPECT_EQ(Utf8(SceneRegistry().Names()),
            (std::vector<std::string>{"DS_2D_Light", "DS_FlameLight", "DS_GlassBallLight", "DS_MatrixCodeLight",
                                      "DS_WaterRingLight", "FakeLake2D", "FakeUndervater"}));
  const std::vector<std::string> layers = {
      "DS_3D_in_2D_array_Constructor",
      "DS_BackgroundCopy",
      "DS_BirdConstructor",
      "DS_ButterflyConstructor",
      "DS_ClockConstructor",
      "DS_DischargeConstructor",
      "DS_DischargeFXConstructor",
      "DS_FireFX",
      "DS_FishConstructor",
      "DS_FlowConstructor",
      "DS_FlowerConstructor",
      "DS_FogConstructor",
      "DS_GhostConstructor",
      "DS_GodRayConstructor",
      "DS_GrassConstructor",
      "DS_LightFX",
      "DS_LightingConstructor",
      "DS_MoveFX",
      "DS_PatternBrush",
      "DS_PatternBrushC",
      "DS_RainConstructor",
      "DS_SparkleConstructor",
      "DS_StatObjConstructor",
      "DS_WAV_Constructor",
      "DS_WaterFX",
      "DS_WavesFX",
  };
  EXPECT_EQ(Utf8(LayerRegistry().Names()), layers);

  // Each registry is checked by making an object from every one of its names, not only by the name
  // lists above.
  ExpectEachNameMakesItsClass(SlideRegistry());
  ExpectEachNameMakesItsClass(SceneRegistry());
  ExpectEachNameMakesItsClass(LayerRegistry());
}

TEST(ProjectClasses, RegisteringAgainChangesNothing) {
  RegisterProjectClasses();
  // The entry's address is taken before the second registration; an equal address afterwards shows
  // the entry was neither replaced nor moved.
  const auto* sparkle = LayerRegistry().Find(u"DS_SparkleConstructor");
  const std::size_t count = LayerRegistry().Size();
  RegisterProjectClasses();
  EXPECT_EQ(LayerRegistry().Find(u"DS_SparkleConstructor"), sparkle);
  EXPECT_EQ(LayerRegistry().Size(), count);
}

}  // namespace
}  // namespace tl
