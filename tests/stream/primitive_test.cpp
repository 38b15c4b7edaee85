// Every primitive: its byte size, its round trip through DS_IOF_W -> MemorySink ->
// ResourceBuffer -> DS_IOF_R, and what an archive cut inside it does.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <string>

#include "archive/iof_reader.h"
#include "archive/item.h"
#include "tests/stream/primitive_cases.h"
#include "tests/stream/stream_support.h"

namespace tl {
namespace {

using test::ByteBuilder;
using test::Bytes;
using test::PrimitiveCase;
using test::RoundTripCases;

TEST(StreamPrimitive, EachValueHasItsByteSizeAndRoundTrips) {
  for (const PrimitiveCase& c : RoundTripCases()) {
    SCOPED_TRACE(c.what);
    const Bytes bytes = test::WriteArchive([&](DS_IOF_W& w) { c.write(w); });
    EXPECT_EQ(bytes.size(), c.size);
    ResourceBuffer buffer(bytes);
    DS_IOF_R<ResourceBuffer> reader(buffer, NonFiniteFloats::Exact);  // the format carries every bit
    EXPECT_TRUE(c.readDelivers(reader));
    EXPECT_TRUE(buffer.AtEnd());
    EXPECT_FALSE(reader.Fault());
  }
}

// All values one after another in one stream: no padding, nothing skipped.
TEST(StreamPrimitive, ValuesFollowEachOtherByteForByte) {
  const std::vector<PrimitiveCase> cases = RoundTripCases();
  std::size_t total = 0;
  const Bytes bytes = test::WriteArchive([&](DS_IOF_W& w) {
    for (const PrimitiveCase& c : cases) {
      c.write(w);
      total += c.size;
    }
  });
  EXPECT_EQ(bytes.size(), total);
  ResourceBuffer buffer(bytes);
  DS_IOF_R<ResourceBuffer> reader(buffer, NonFiniteFloats::Exact);
  for (const PrimitiveCase& c : cases) EXPECT_TRUE(c.readDelivers(reader)) << c.what;
  EXPECT_TRUE(buffer.AtEnd());
  EXPECT_FALSE(reader.Fault());
}

TEST(StreamPrimitive, LittleEndianBytes) {
  const Bytes bytes = test::WriteArchive([](DS_IOF_W& w) {
    w.WriteULong(0x11223344);
    w.WriteInt(-2);
    w.WriteFloat(1.0f);
    w.WriteInt64(0x0102030405060708);
    w.WritePoint(Point{1, -1});
    w.WriteBool(Flag::FromByte(2));
  });
  const Bytes expected = ByteBuilder()
                             .Raw({0x44, 0x33, 0x22, 0x11})
                             .Raw({0xFE, 0xFF, 0xFF, 0xFF})
                             .Raw({0x00, 0x00, 0x80, 0x3F})
                             .Raw({8, 7, 6, 5, 4, 3, 2, 1})
                             .Raw({1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF})
                             .Raw({2})
                             .Take();
  EXPECT_EQ(bytes, expected);
}

TEST(StreamPrimitive, FlagByteIsKeptAndTestsTrue) {
  const Bytes bytes = {0x02, 0x00};
  ResourceBuffer buffer(bytes);
  DS_IOF_R<ResourceBuffer> reader(buffer);
  Flag two;
  Flag zero(true);
  reader.ReadBool(two);
  reader.ReadBool(zero);
  EXPECT_EQ(two.Byte(), 2);
  EXPECT_TRUE(two);
  EXPECT_EQ(zero.Byte(), 0);
  EXPECT_FALSE(zero);
}

// The archive ends inside the value (at every byte of it), read from memory and from
// a file: the value and every later one are left as they were, and the fault names
// the item and where the value began.
TEST(StreamPrimitive, EndOfDataInsideAValue) {
  constexpr std::size_t kEveryCutInFileUpTo = 64;
  const ds_string item = u"DS_Cut_Item";
  const test::TemporaryFolder folder;
  const auto path = folder.Path() / "cut.dds";
  for (const bool fromFile : {false, true}) {
    for (const PrimitiveCase& c : RoundTripCases()) {
      const Bytes whole = test::WriteArchive([&](DS_IOF_W& w) {
        WriteItemHeader(w, item, 3);
        c.write(w);
      });
      const std::size_t valueStart = whole.size() - c.size;
      // Every cut from memory; from a file, every cut of the short values only.
      std::vector<std::size_t> cuts;
      for (std::size_t k = 0; k < c.size; ++k) {
        if (!fromFile || c.size <= kEveryCutInFileUpTo || k < 8 || k + 8 >= c.size) {
          cuts.push_back(valueStart + k);
        }
      }
      for (const std::size_t cut : cuts) {
        SCOPED_TRACE(c.what + " cut after " + std::to_string(cut - valueStart) + " bytes" +
                     (fromFile ? " (file)" : " (memory)"));
        const Bytes bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        ResourceBuffer buffer;
        if (fromFile) {
          test::WriteFileBytes(path, bytes);
          ASSERT_TRUE(buffer.OpenFile(path));
        } else {
          buffer.SetMemory(bytes);
        }
        DS_IOF_R<ResourceBuffer> reader(buffer);
        const ItemHeader header = ReadItemHeader(reader);
        ASSERT_EQ(header.version, 3u);

        EXPECT_TRUE(c.readLeavesUnchanged(reader));
        EXPECT_TRUE(buffer.AtEnd());
        // Had the cursor stayed inside, a one-byte read could still deliver.
        std::uint8_t later = 0x5A;
        reader.ReadByte(later);
        EXPECT_EQ(later, 0x5A);

        ASSERT_TRUE(reader.Fault());
        EXPECT_EQ(reader.Fault()->kind, ReadFault::Kind::EndOfData);
        EXPECT_EQ(reader.Fault()->offset, valueStart);
        EXPECT_EQ(reader.Fault()->item, item);
      }
    }
  }
}

TEST(StreamPrimitive, FirstFaultIsKept) {
  const Bytes bytes = ByteBuilder().ShortString(u"DS_A").U32(1).U16(7).Take();
  ResourceBuffer buffer(bytes);
  DS_IOF_R<ResourceBuffer> reader(buffer);
  ReadItemHeader(reader);
  reader.ReportUnknownClass(u"DS_Unknown");
  std::uint32_t value = 0;
  reader.ReadULong(value);
  ASSERT_TRUE(reader.Fault());
  EXPECT_EQ(reader.Fault()->kind, ReadFault::Kind::UnknownClass);
  EXPECT_EQ(reader.Fault()->item, u"DS_Unknown");
  EXPECT_EQ(reader.Fault()->offset, 16u);

  ResourceBuffer second(bytes);
  DS_IOF_R<ResourceBuffer> cut(second);
  ReadItemHeader(cut);
  cut.ReadULong(value);  // runs into the end at 16
  cut.ReportUnknownClass(u"DS_Unknown");
  ASSERT_TRUE(cut.Fault());
  EXPECT_EQ(cut.Fault()->kind, ReadFault::Kind::EndOfData);
  EXPECT_EQ(cut.Fault()->offset, 16u);
  EXPECT_EQ(cut.Fault()->item, u"DS_A");
}

// A project's NaN or infinity never reaches a field: the field keeps the default
// it held, the stream goes on after the value, and one line names the value's
// offset and item. Finite values, however odd, arrive as stored.
TEST(StreamPrimitive, NonFiniteFloatsLeaveTheDefault) {
  constexpr float kDefault = 2.5f;
  struct FloatCase {
    const char* what;
    std::uint32_t bits;
    bool kept;  // the stored value arrives
    const char* said;
  };
  const FloatCase cases[] = {
      {"quiet NaN", 0x7FC00000, false, "is NaN at offset 22 inside \"DS_Fade\""},
      {"NaN with payload", 0x7FC12345, false, "is NaN at offset 22"},
      {"signalling NaN", 0x7F800001, false, "is NaN at offset 22"},
      {"negative NaN", 0xFFC00001, false, "is NaN at offset 22"},
      {"infinity", 0x7F800000, false, "is +infinity at offset 22"},
      {"minus infinity", 0xFF800000, false, "is -infinity at offset 22"},
      {"largest float", 0x7F7FFFFF, true, ""},
      {"smallest denormal", 0x00000001, true, ""},
      {"minus zero", 0x80000000, true, ""},
  };
  for (const FloatCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes bytes = ByteBuilder().ShortString(u"DS_Fade").U32(1).U32(c.bits).U32(7).Take();
    ResourceBuffer buffer(bytes);
    DS_IOF_R<ResourceBuffer> reader(buffer);
    ReadItemHeader(reader);
    float value = kDefault;
    std::uint32_t after = 0;
    ::testing::internal::CaptureStderr();
    reader.ReadFloat(value);
    reader.ReadULong(after);
    const std::string said = ::testing::internal::GetCapturedStderr();
    const float stored = std::bit_cast<float>(c.bits);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(value), std::bit_cast<std::uint32_t>(c.kept ? stored : kDefault));
    EXPECT_EQ(after, 7u);
    EXPECT_FALSE(reader.Fault()) << "a project with such a value still loads";
    if (c.kept) {
      EXPECT_EQ(said, "");
    } else {
      EXPECT_NE(said.find(c.said), std::string::npos) << said;
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
  }
}

// Thousands of them say no more than a few lines.
TEST(StreamPrimitive, ManyNonFiniteFloatsAreListedBriefly) {
  ByteBuilder builder;
  for (int i = 0; i < 1000; ++i) builder.U32(0x7FC00000);
  const Bytes bytes = builder.Take();
  ResourceBuffer buffer(bytes);
  DS_IOF_R<ResourceBuffer> reader(buffer);
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 1000; ++i) {
    float value = 1.0f;
    reader.ReadFloat(value);
    ASSERT_EQ(value, 1.0f);
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_LE(std::count(said.begin(), said.end(), '\n'), 10) << said;
  EXPECT_NE(said.find("not listed"), std::string::npos) << said;
}

// Tools that rewrite an archive as it is read every bit back.
TEST(StreamPrimitive, ExactReaderKeepsNonFiniteFloats) {
  const Bytes bytes = ByteBuilder().U32(0x7FC12345).U32(0xFF800000).Take();
  ResourceBuffer buffer(bytes);
  DS_IOF_R<ResourceBuffer> reader(buffer, NonFiniteFloats::Exact);
  float nan = 0.0f;
  float minusInfinity = 0.0f;
  ::testing::internal::CaptureStderr();
  reader.ReadFloat(nan);
  reader.ReadFloat(minusInfinity);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(std::bit_cast<std::uint32_t>(nan), 0x7FC12345u);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(minusInfinity), 0xFF800000u);
}

// A writer reads nothing: the read half of DS_IOF_W leaves its destinations alone.
TEST(StreamPrimitive, WriterReadsNothing) {
  MemorySink sink;
  DS_IOF_W writer(sink);
  for (const PrimitiveCase& c : RoundTripCases()) EXPECT_TRUE(c.readLeavesUnchanged(writer)) << c.what;
  EXPECT_TRUE(sink.Bytes().empty());
}

}  // namespace
}  // namespace tl
