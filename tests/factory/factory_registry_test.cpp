// Class registries: exact lookup, key order, replacement, separation, and a class
// registered from a library that nothing else references.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "archive/factory.h"
#include "archive/iof_reader.h"
#include "archive/iof_writer.h"
#include "tests/factory/test_items.h"

namespace tl::test {
namespace {

constinit const IOF_Virtual_ReaderT_II<TestBase, TestBase> kBaseFactory{};
constinit const IOF_Virtual_ReaderT_II<TestMiddle, TestBase> kMiddleFactory{};
constinit const IOF_Virtual_ReaderT_II<TestDerived, TestBase> kDerivedFactory{};

TEST(FactoryRegistry, LookupIsExactAndCaseSensitive) {
  ClassRegistry<TestFactory> registry;
  registry.Register(u"DS_WavesFX", kBaseFactory);
  registry.Register(u"DS_PatternBrush", kMiddleFactory);
  registry.Register(u"DS_PatternBrushC", kDerivedFactory);

  const struct {
    ds_string name;
    const TestFactory* expected;
  } cases[] = {
      {u"DS_WavesFX", &kBaseFactory},
      {u"ds_wavesfx", nullptr},
      {u"DS_WAVESFX", nullptr},
      {u"DS_WavesFX ", nullptr},
      {u" DS_WavesFX", nullptr},
      {u"DS_WavesF", nullptr},
      {ds_string(u"DS_WavesFX\0", 11), nullptr},
      {u"DS_PatternBrush", &kMiddleFactory},
      {u"DS_PatternBrushC", &kDerivedFactory},
      {u"DS_PatternBrushCC", nullptr},
      {u"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.name));
    EXPECT_EQ(registry.Find(c.name), c.expected);
  }
}

TEST(FactoryRegistry, KeysOrderAsUnsigned16BitCodeUnits) {
  ClassRegistry<TestFactory> registry;
  const std::vector<ds_string> sorted = {u"A", u"AB", u"A\u7FFF", u"A\u8000", u"A\uFFFD", u"B"};
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) registry.Register(*it, kBaseFactory);

  // A signed comparison would put the units from 0x8000 on before "AB".
  EXPECT_EQ(registry.Names(), sorted);
  for (const ds_string& name : sorted) EXPECT_NE(registry.Find(name), nullptr);
}

TEST(FactoryRegistry, LaterRegistrationOfTheSameNameWins) {
  ClassRegistry<TestFactory> registry;
  registry.Register(u"TestItem", kBaseFactory);
  registry.Register(u"TestItem", kDerivedFactory);
  EXPECT_EQ(registry.Size(), 1u);
  EXPECT_EQ(registry.Find(u"TestItem"), &kDerivedFactory);
}

// Two classes registered under one name through RegisterClass, as two tables
// might: the registry keeps the later one.
class FirstTwin final : public TestBase {
 public:
  std::string Kind() const override { return "first twin"; }
};
class SecondTwin final : public TestBase {
 public:
  std::string Kind() const override { return "second twin"; }
};

using FirstTwinFactory = IOF_Virtual_ReaderT_II<FirstTwin, TestBase>;
using SecondTwinFactory = IOF_Virtual_ReaderT_II<SecondTwin, TestBase>;

ClassRegistry<TestFactory>& TwinRegistry() {
  static ClassRegistry<TestFactory> registry;
  return registry;
}

TEST(FactoryRegistry, RegisterClassKeepsTheLaterFactoryAndRegistersEachClassOnce) {
  EXPECT_TRUE(RegisterClass<FirstTwinFactory>(TwinRegistry(), u"Twin"));
  EXPECT_TRUE(RegisterClass<SecondTwinFactory>(TwinRegistry(), u"Twin"));
  // The first class's flag is set: registering it again changes nothing.
  EXPECT_TRUE(RegisterClass<FirstTwinFactory>(TwinRegistry(), u"Twin"));
  EXPECT_TRUE(RegisterClass<FirstTwinFactory>(TwinRegistry(), u"Twin2"));

  EXPECT_EQ(TwinRegistry().Names(), std::vector<ds_string>{u"Twin"});
  const TestFactory* factory = TwinRegistry().Find(u"Twin");
  ASSERT_NE(factory, nullptr);
  MemorySink empty;
  ResourceBuffer buffer(empty.Bytes());
  DS_IOF_ResourceReader stream(buffer);
  EXPECT_EQ(factory->Create(stream, 1)->Kind(), "second twin");
}

TEST(FactoryRegistry, RegistriesAreSeparate) {
  EXPECT_NE(TestItemRegistry().Find(u"TestDerived"), nullptr);
  EXPECT_EQ(OtherTestRegistry().Find(u"TestDerived"), nullptr);

  const void* scenes = &SceneRegistry();
  const void* slides = &SlideRegistry();
  const void* layers = &LayerRegistry();
  EXPECT_NE(scenes, slides);
  EXPECT_NE(scenes, layers);
  EXPECT_NE(slides, layers);
  // Created once: every call gives the same registry.
  EXPECT_EQ(&SceneRegistry(), scenes);
  EXPECT_EQ(&LayerRegistry(), layers);
}

}  // namespace
}  // namespace tl::test
