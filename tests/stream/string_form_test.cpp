// The archive string: its three length forms, the empty string, embedded zero
// units, ignored marker bytes and lengths that promise more than exists.

#include <gtest/gtest.h>

#include "archive/iof_reader.h"
#include "tests/stream/stream_support.h"

namespace tl {
namespace {

using test::ByteBuilder;
using test::Bytes;

constexpr std::uint32_t kSentinel = 0xC0FFEE42;

TEST(StreamString, EmptyStringLeavesDestinationUnchanged) {
  const Bytes bytes = ByteBuilder().Raw({0xFF, 0xFE, 0xFF, 0x00}).U32(kSentinel).Take();
  EXPECT_EQ(bytes, test::WriteArchive([](DS_IOF_W& w) {
              w.WriteString(u"");
              w.WriteULong(kSentinel);
            }));

  ResourceBuffer buffer(bytes);
  DS_IOF_R<ResourceBuffer> reader(buffer);
  ds_string text = u"abc";
  std::uint32_t next = 0;
  reader.ReadString(text);
  reader.ReadULong(next);
  EXPECT_EQ(text, u"abc");
  EXPECT_EQ(next, kSentinel);
  EXPECT_FALSE(reader.Fault());
}

// The writer picks the shortest length form; the reader reads each form back and
// stops exactly after the last unit.
TEST(StreamString, LengthFormsAtTheirBoundaries) {
  struct Case {
    std::size_t length;
    Bytes prefix;  // marker and length bytes
  };
  const Case cases[] = {
      {1, {0xFF, 0xFE, 0xFF, 0x01}},
      {254, {0xFF, 0xFE, 0xFF, 0xFE}},
      {255, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}},
      {256, {0xFF, 0xFE, 0xFF, 0xFF, 0x00, 0x01}},
      {65534, {0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF}},
      {65535, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
      {65536, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const ds_string text = test::NumberedText(c.length);
    const Bytes bytes = test::WriteArchive([&](DS_IOF_W& w) {
      w.WriteString(text);
      w.WriteULong(kSentinel);
    });
    ASSERT_EQ(bytes.size(), c.prefix.size() + 2 * c.length + 4);
    EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), bytes.begin()));
    // First and last unit, little-endian, right after the prefix.
    EXPECT_EQ(bytes[c.prefix.size()], 0x00);
    EXPECT_EQ(bytes[c.prefix.size() + 1], 0x4E);
    EXPECT_EQ(bytes[c.prefix.size() + 2 * c.length - 1], static_cast<std::uint8_t>(text.back() >> 8));

    ResourceBuffer buffer(bytes);
    DS_IOF_R<ResourceBuffer> reader(buffer);
    ds_string read;
    std::uint32_t next = 0;
    reader.ReadString(read);
    EXPECT_EQ(buffer.Offset(), c.prefix.size() + 2 * c.length);
    reader.ReadULong(next);
    EXPECT_EQ(read, text);
    EXPECT_EQ(next, kSentinel);
    EXPECT_FALSE(reader.Fault());
  }
}

// Hand-built forms the writer never produces but the reader must take as stored.
TEST(StreamString, ReaderTakesEveryStoredForm) {
  struct Case {
    const char* what;
    Bytes bytes;  // one string; the sentinel follows it
    ds_string expected;
  };
  const Case cases[] = {
      {"marker bytes are never looked at", ByteBuilder().Raw({0x00, 0x00, 0x00, 0x05}).Units(u"hello").Take(),
       u"hello"},
      {"third unit zero ends the text",
       ByteBuilder().Raw({0xFF, 0xFE, 0xFF, 0x05}).Units(u"ab").U16(0).Units(u"cd").Take(), u"ab"},
      {"first unit zero reads as empty text", ByteBuilder().Raw({0xFF, 0xFE, 0xFF, 0x02}).U16(0).Units(u"z").Take(),
       u""},
      {"16-bit length below 255", ByteBuilder().Raw({0xFF, 0xFE, 0xFF, 0xFF}).U16(3).Units(u"xyz").Take(), u"xyz"},
      {"32-bit length below 65535", ByteBuilder().Raw({0xFF, 0xFE, 0xFF, 0xFF}).U16(0xFFFF).U32(2).Units(u"hi").Take(),
       u"hi"},
      {"16-bit length zero", ByteBuilder().Raw({0xFF, 0xFE, 0xFF, 0xFF}).U16(0).Take(), u"keep"},
      {"32-bit length zero", ByteBuilder().Raw({0xFF, 0xFE, 0xFF, 0xFF}).U16(0xFFFF).U32(0).Take(), u"keep"},
      {"units beyond the BMP", ByteBuilder().ShortString(u"a\U0001F600b").Take(), u"a\U0001F600b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bytes = c.bytes;
    const Bytes sentinel = ByteBuilder().U32(kSentinel).Take();
    bytes.insert(bytes.end(), sentinel.begin(), sentinel.end());

    ResourceBuffer buffer(bytes);
    DS_IOF_R<ResourceBuffer> reader(buffer);
    ds_string text = u"keep";
    std::uint32_t next = 0;
    reader.ReadString(text);
    reader.ReadULong(next);
    EXPECT_EQ(text, c.expected);
    EXPECT_EQ(next, kSentinel);  // the stream went past every stored unit
    EXPECT_TRUE(buffer.AtEnd());
    EXPECT_FALSE(reader.Fault());
  }
}

// The probe below must see allocations, or the tests that rely on it prove nothing.
TEST(StreamString, AllocationProbeSeesAllocations) {
  std::size_t largest = 0;
  Bytes kept;
  {
    test::AllocationProbe probe;
    kept.resize(5000);
    largest = probe.Largest();
  }
  EXPECT_GE(largest, kept.size());
}

// Lengths and sizes that promise more than the buffer holds: nothing is allocated
// for them, nothing is delivered, and the fault points at the value.
TEST(StreamString, HostileLengthsNeitherAllocateNorDeliver) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::function<bool(DS_IOF_Virtual&)> readLeavesUnchanged;
  };
  auto readString = [](DS_IOF_Virtual& r) {
    ds_string text = u"keep";
    r.ReadString(text);
    return text == u"keep";
  };
  auto readBlob = [](DS_IOF_Virtual& r) {
    EmbeddedBlob blob{{1, 2, 3}, u"old"};
    r.ReadBlob(blob);
    return blob == EmbeddedBlob{{1, 2, 3}, u"old"};
  };
  auto readFile = [](DS_IOF_Virtual& r) {
    EmbeddedFile file;
    file.resourceId = 9;
    file.name = u"old";
    const EmbeddedFile before = file;
    r.ReadFileRecord(file);
    return file == before;
  };
  const Case cases[] = {
      {"32-bit length 2^32-1",
       ByteBuilder().Raw({0xFF, 0xFE, 0xFF, 0xFF}).U16(0xFFFF).U32(0xFFFFFFFF).Units(u"abc").Take(), readString},
      {"32-bit length 2^31",
       ByteBuilder().Raw({0xFF, 0xFE, 0xFF, 0xFF}).U16(0xFFFF).U32(0x80000000).Units(u"ab").Take(), readString},
      {"16-bit length 65534 with three units",
       ByteBuilder().Raw({0xFF, 0xFE, 0xFF, 0xFF}).U16(0xFFFE).Units(u"abc").Take(), readString},
      {"short length one unit too many", ByteBuilder().Raw({0xFF, 0xFE, 0xFF, 0x04}).Units(u"abc").Take(), readString},
      {"blob of 4 GiB", ByteBuilder().U32(0xFFFFFFFF).Raw({1, 2, 3, 4, 5, 6, 7, 8}).Take(), readBlob},
      {"blob whose name is 2^32-1 units",
       ByteBuilder().U32(2).Raw({7, 7}).Raw({0xFF, 0xFE, 0xFF, 0xFF}).U16(0xFFFF).U32(0xFFFFFFFF).Take(), readBlob},
      {"file record of 4 GiB", ByteBuilder().U32(5).ShortString(u"m.dll").U32(0xFFFFFFFF).U32(0).Take(), readFile},
      {"file record whose module is 2^32-1 units",
       ByteBuilder().U32(5).Raw({0xFF, 0xFE, 0xFF, 0xFF}).U16(0xFFFF).U32(0xFFFFFFFF).Take(), readFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResourceBuffer buffer(c.bytes);
    DS_IOF_R<ResourceBuffer> reader(buffer);
    reader.EnterItem(u"DS_Hostile");
    bool unchanged = false;
    std::size_t largest = 0;
    {
      test::AllocationProbe probe;
      unchanged = c.readLeavesUnchanged(reader);
      largest = probe.Largest();
    }
    EXPECT_TRUE(unchanged);
    EXPECT_LE(largest, c.bytes.size() + 64);  // a little bookkeeping, never the stored size
    EXPECT_TRUE(buffer.AtEnd());
    ASSERT_TRUE(reader.Fault());
    EXPECT_EQ(reader.Fault()->kind, ReadFault::Kind::EndOfData);
    EXPECT_EQ(reader.Fault()->offset, 0u);
    EXPECT_EQ(reader.Fault()->item, u"DS_Hostile");
  }
}

TEST(StreamString, HostileArrayCountDoesNotAllocate) {
  const Bytes bytes = ByteBuilder().U32(1).U32(2).Take();
  ResourceBuffer buffer(bytes);
  std::vector<std::uint32_t> values{42};
  bool delivered = true;
  std::size_t largest = 0;
  {
    test::AllocationProbe probe;
    delivered = buffer.ReadULongArray(values, 0xFFFFFFFF);
    largest = probe.Largest();
  }
  EXPECT_FALSE(delivered);
  EXPECT_LE(largest, 64u);
  EXPECT_EQ(values, std::vector<std::uint32_t>{42});
  EXPECT_TRUE(buffer.AtEnd());
  EXPECT_EQ(buffer.OverrunOffset(), 0u);

  ResourceBuffer complete(bytes);
  EXPECT_TRUE(complete.ReadULongArray(values, 2));
  EXPECT_EQ(values, (std::vector<std::uint32_t>{1, 2}));
}

}  // namespace
}  // namespace tl
