// Reading polymorphic items through a registry: unknown names, and the sections of
// one object (TestDerived -> TestMiddle -> TestBase) across versions and truncation.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "archive/factory.h"
#include "archive/iof_reader.h"
#include "archive/iof_writer.h"
#include "tests/factory/test_items.h"

namespace tl::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A stored TestDerived whose sections carry the given versions, laid out as a
// reader of those versions expects.
Bytes EncodeDerived(std::uint32_t derivedVersion, std::uint32_t middleVersion) {
  MemorySink sink;
  DS_IOF_W out(sink);
  WriteItemHeader(out, u"TestDerived", derivedVersion);
  out.WriteULong(std::uint32_t{41});
  WriteItemHeader(out, u"TestMiddle", middleVersion);
  if (middleVersion >= 2) {
    out.WriteInt(std::int32_t{-300});
    out.WriteFloat(2.25f);
  }
  WriteItemHeader(out, u"TestBase", 1);
  out.WriteString(u"Sparkles 3");
  out.WriteBool(Flag::FromByte(2));
  if (derivedVersion >= 3) out.WriteFloat(4.5f);
  return sink.Take();
}

Bytes WriteItem(const DS_IOF_Item& item) {
  MemorySink sink;
  DS_IOF_W out(sink);
  item.Write(out);
  return sink.Take();
}

TEST(FactoryRead, UnknownNameGivesNothingAndStopsAfterTheVersion) {
  const struct {
    ds_string name;
    const ClassRegistry<TestFactory>* registry;
  } cases[] = {
      {u"DS_UnderwaterFX", &TestItemRegistry()},
      {u"testderived", &TestItemRegistry()},
      {u"TestDerived", &OtherTestRegistry()},  // registered, but in another registry
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.name));
    MemorySink sink;
    DS_IOF_W out(sink);
    WriteItemHeader(out, c.name, 7);
    out.WriteULong(std::uint32_t{0xCAFEF00D});
    ResourceBuffer buffer(sink.Bytes());
    DS_IOF_ResourceReader in(buffer);

    EXPECT_EQ(ReadRegistered(in, *c.registry), nullptr);

    const std::uint64_t afterVersion = 4 + 2 * c.name.size() + 4;
    EXPECT_EQ(buffer.Offset(), afterVersion);
    std::uint32_t next = 0;
    in.ReadULong(next);
    EXPECT_EQ(next, 0xCAFEF00Du);
    const auto fault = in.Fault();
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->kind, ReadFault::Kind::UnknownClass);
    EXPECT_EQ(fault->item, c.name);
    EXPECT_EQ(fault->offset, afterVersion);
  }
}

TEST(FactorySections, CurrentVersionsReadAndWriteBackIdentically) {
  const Bytes stored = EncodeDerived(TestDerived::kVersion, TestMiddle::kVersion);
  ResourceBuffer buffer(stored);
  DS_IOF_ResourceReader in(buffer);

  const std::unique_ptr<TestBase> item = ReadRegistered(in, TestItemRegistry());
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(in.Fault().has_value());
  EXPECT_TRUE(buffer.AtEnd());
  const auto* derived = dynamic_cast<const TestDerived*>(item.get());
  ASSERT_NE(derived, nullptr);
  EXPECT_EQ(derived->count, 41u);
  EXPECT_EQ(derived->level, -300);
  EXPECT_EQ(derived->weight, 2.25f);
  EXPECT_EQ(derived->name, u"Sparkles 3");
  EXPECT_EQ(derived->visible.Byte(), 2);
  EXPECT_EQ(derived->scale, 4.5f);

  EXPECT_EQ(WriteItem(*item), stored);
}

TEST(FactorySections, EachSectionBranchesOnItsOwnVersion) {
  const TestDerived defaults;
  const struct {
    std::uint32_t derivedVersion;
    std::uint32_t middleVersion;
    bool middleFields;
    bool scale;
  } cases[] = {
      {3, 1, false, true},                        // Middle's fields came in version 2
      {3, 2, true, true},   {3, 99, true, true},  // newer than known: the newest layout
      {2, 2, true, false},                        // scale came in version 3
      {99, 99, true, true}, {0, 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "TestDerived v" << c.derivedVersion << ", TestMiddle v" << c.middleVersion);
    const Bytes stored = EncodeDerived(c.derivedVersion, c.middleVersion);
    ResourceBuffer buffer(stored);
    DS_IOF_ResourceReader in(buffer);

    const std::unique_ptr<TestBase> item = ReadRegistered(in, TestItemRegistry());
    const auto* derived = dynamic_cast<const TestDerived*>(item.get());
    ASSERT_NE(derived, nullptr);
    EXPECT_FALSE(in.Fault().has_value());
    EXPECT_TRUE(buffer.AtEnd());
    EXPECT_EQ(derived->count, 41u);
    EXPECT_EQ(derived->level, c.middleFields ? -300 : defaults.level);
    EXPECT_EQ(derived->weight, c.middleFields ? 2.25f : defaults.weight);
    EXPECT_EQ(derived->name, u"Sparkles 3");
    EXPECT_EQ(derived->scale, c.scale ? 4.5f : defaults.scale);
  }
}

TEST(FactorySections, TruncatedObjectKeepsDefaultsAndNamesTheItem) {
  Bytes stored = EncodeDerived(TestDerived::kVersion, TestMiddle::kVersion);
  // Cut in the middle of TestMiddle's weight, just after its level.
  const std::size_t levelEnd = (4 + 2 * 11 + 4) + 4 + (4 + 2 * 10 + 4) + 4;
  stored.resize(levelEnd + 2);
  ResourceBuffer buffer(stored);
  DS_IOF_ResourceReader in(buffer);

  const std::unique_ptr<TestBase> item = ReadRegistered(in, TestItemRegistry());
  const auto* derived = dynamic_cast<const TestDerived*>(item.get());
  ASSERT_NE(derived, nullptr);
  const TestDerived defaults;
  EXPECT_EQ(derived->count, 41u);
  EXPECT_EQ(derived->level, -300);
  EXPECT_EQ(derived->weight, defaults.weight);
  EXPECT_EQ(derived->name, defaults.name);
  EXPECT_EQ(derived->visible.Byte(), defaults.visible.Byte());
  EXPECT_EQ(derived->scale, defaults.scale);

  const auto fault = in.Fault();
  ASSERT_TRUE(fault.has_value());
  EXPECT_EQ(fault->kind, ReadFault::Kind::EndOfData);
  EXPECT_EQ(fault->item, u"TestMiddle");
  EXPECT_EQ(fault->offset, levelEnd);
}

}  // namespace
}  // namespace tl::test
