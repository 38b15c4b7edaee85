#pragma once
// A three-class chain of archived test items, TestDerived -> TestMiddle -> TestBase,
// each with its own section and version, and the test registries they go into.
//
//   TestDerived v3: count (ULong); the TestMiddle section; from v3: scale (Float)
//   TestMiddle  v2: from v2: level (Int), weight (Float); then the TestBase section
//   TestBase    v1: name (String), visible (Bool)

#include <cstdint>
#include <string>

#include "archive/factory.h"
#include "archive/item.h"

namespace tl::test {

class TestBase : public DS_IOF_Item {
 public:
  static constexpr std::uint32_t kVersion = 1;

  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t /*version*/) {
    stream.ReadString(name);
    stream.ReadBool(visible);
  }
  void Write(DS_IOF_Virtual& stream) const override {
    WriteItemHeader(stream, u"TestBase", kVersion);
    stream.WriteString(name);
    stream.WriteBool(visible);
  }
  virtual std::string Kind() const { return "base"; }

  ds_string name = u"unnamed";
  Flag visible = true;
};

class TestMiddle : public TestBase {
 public:
  static constexpr std::uint32_t kVersion = 2;

  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version) {
    if (version >= 2) {
      stream.ReadInt(level);
      stream.ReadFloat(weight);
    }
    TestBase::ReadItem(stream, ReadItemHeader(stream).version);
  }
  void Write(DS_IOF_Virtual& stream) const override {
    WriteItemHeader(stream, u"TestMiddle", kVersion);
    stream.WriteInt(level);
    stream.WriteFloat(weight);
    TestBase::Write(stream);
  }
  std::string Kind() const override { return "middle"; }

  std::int32_t level = -1;
  float weight = 0.5f;
};

class TestDerived : public TestMiddle {
 public:
  static constexpr std::uint32_t kVersion = 3;

  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version) {
    stream.ReadULong(count);
    TestMiddle::ReadItem(stream, ReadItemHeader(stream).version);
    if (version >= 3) stream.ReadFloat(scale);
  }
  void Write(DS_IOF_Virtual& stream) const override {
    WriteItemHeader(stream, u"TestDerived", kVersion);
    stream.WriteULong(count);
    TestMiddle::Write(stream);
    stream.WriteFloat(scale);
  }
  std::string Kind() const override { return "derived"; }

  std::uint32_t count = 7;
  float scale = 1.0f;
};

using TestFactory = IOF_Virtual_ReaderII<TestBase>;

// Two registries of the same kind, to show that they are separate. The first
// holds TestDerived, registered by its table on first use.
inline ClassRegistry<TestFactory>& TestItemRegistry() {
  static ClassRegistry<TestFactory> registry = [] {
    static constinit const IOF_Virtual_ReaderT_II<TestDerived, TestBase> kDerivedFactory{};
    ClassRegistry<TestFactory> table;
    table.Register(u"TestDerived", kDerivedFactory);
    return table;
  }();
  return registry;
}
inline ClassRegistry<TestFactory>& OtherTestRegistry() {
  static ClassRegistry<TestFactory> registry;
  return registry;
}

}  // namespace tl::test
