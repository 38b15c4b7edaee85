// The item-header scan of tessaloom-inspect.

#include "tools/inspect/item_scan.h"

#include <gtest/gtest.h>

#include "tests/stream/stream_support.h"

namespace tl {
namespace {

using test::ByteBuilder;
using test::Bytes;

TEST(StreamInspectScan, ItemHeaderAtTellsPlausibleFromImplausible) {
  struct Case {
    const char* what;
    Bytes bytes;
    const char* expectedName;  // null: no item here
    std::uint32_t expectedVersion;
  };
  const std::u16string longest(inspect::kMaxClassNameLength, u'x');
  const std::u16string tooLong(inspect::kMaxClassNameLength + 1, u'x');
  const std::string longestAscii(inspect::kMaxClassNameLength, 'x');
  const Case cases[] = {
      {"usual header", ByteBuilder().ShortString(u"DS_2D_Light").U32(3).Take(), "DS_2D_Light", 3},
      {"two characters", ByteBuilder().ShortString(u"AB").U32(0).Take(), "AB", 0},
      {"one character", ByteBuilder().ShortString(u"A").U32(1).Take(), nullptr, 0},
      {"longest name", ByteBuilder().ShortString(longest).U32(1).Take(), longestAscii.c_str(), 1},
      {"name too long", ByteBuilder().ShortString(tooLong).U32(1).Take(), nullptr, 0},
      {"leading underscore", ByteBuilder().ShortString(u"_x9").U32(2).Take(), "_x9", 2},
      {"leading digit", ByteBuilder().ShortString(u"2D_Light").U32(2).Take(), nullptr, 0},
      {"dot in the name", ByteBuilder().ShortString(u"sky.jpg").U32(2).Take(), nullptr, 0},
      {"unit beyond ASCII", ByteBuilder().ShortString(u"DS_\u0141").U32(2).Take(), nullptr, 0},
      {"letter in the high byte", ByteBuilder().ShortString(u"DS\u4100").U32(2).Take(), nullptr, 0},
      {"version 999", ByteBuilder().ShortString(u"DS_A").U32(999).Take(), "DS_A", 999},
      {"version 1000", ByteBuilder().ShortString(u"DS_A").U32(1000).Take(), nullptr, 0},
      {"version cut off", ByteBuilder().ShortString(u"DS_A").U16(1).Take(), nullptr, 0},
      {"name cut off", ByteBuilder().Raw({0xFF, 0xFE, 0xFF, 0x08}).Units(u"DS_A").Take(), nullptr, 0},
      {"16-bit length form", ByteBuilder().Raw({0xFF, 0xFE, 0xFF, 0xFF}).U16(2).Units(u"Ab").U32(4).Take(), "Ab", 4},
      {"32-bit length 2^32-1", ByteBuilder().Raw({0, 0, 0, 0xFF}).U16(0xFFFF).U32(0xFFFFFFFF).U32(1).Take(), nullptr,
       0},
      {"marker ignored as by the reader", ByteBuilder().Raw({0, 0, 0, 2}).Units(u"Ab").U32(4).Take(), "Ab", 4},
      {"too short for a length", Bytes{0xFF, 0xFE, 0xFF}, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto item = inspect::ItemHeaderAt(c.bytes, 0);
    if (c.expectedName == nullptr) {
      EXPECT_FALSE(item);
      continue;
    }
    ASSERT_TRUE(item);
    EXPECT_EQ(item->className, c.expectedName);
    EXPECT_EQ(item->version, c.expectedVersion);
    EXPECT_EQ(item->offset, 0u);
    EXPECT_EQ(item->end, c.bytes.size());
  }
}

TEST(StreamInspectScan, FindsEveryHeaderBetweenValuesAndJunk) {
  ByteBuilder builder;
  builder.Raw({0x00, 0x13, 0x37});
  const std::size_t first = 3;
  builder.ShortString(u"DS_SlideShow_Light").U32(1).U32(1);
  const std::size_t second = first + 4 + 36 + 4 + 4;
  builder.ShortString(u"DS_SlideContainer").U32(2).ShortString(u"C:\\a b\\sky.jpg").U32(0xFFFFFFFF);
  const std::size_t third = second + 4 + 34 + 4 + 4 + 28 + 4;
  builder.ShortString(u"DSM_Camera").U32(1).Raw({0xFF, 0xFE});
  const Bytes bytes = builder.Take();

  const auto items = inspect::ScanItemHeaders(bytes, 0);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].offset, first);
  EXPECT_EQ(items[0].className, "DS_SlideShow_Light");
  EXPECT_EQ(items[0].version, 1u);
  EXPECT_EQ(items[1].offset, second);
  EXPECT_EQ(items[1].className, "DS_SlideContainer");
  EXPECT_EQ(items[1].version, 2u);
  EXPECT_EQ(items[2].offset, third);
  EXPECT_EQ(items[2].className, "DSM_Camera");

  EXPECT_EQ(inspect::ScanItemHeaders(bytes, second).size(), 2u);
  EXPECT_TRUE(inspect::ScanItemHeaders(bytes, bytes.size() + 10).empty());
}

// Data made of long length forms at every offset: the scan copies no units for them.
TEST(StreamInspectScan, LongLengthsAreRefusedBeforeCopying) {
  Bytes bytes;
  for (int i = 0; i < 4096; ++i) bytes.insert(bytes.end(), {0xFF, 0xFF, 0xFE, 0xFF});
  std::vector<inspect::FoundItem> items;
  std::size_t largest = 0;
  {
    test::AllocationProbe probe;
    items = inspect::ScanItemHeaders(bytes, 0);
    largest = probe.Largest();
  }
  EXPECT_TRUE(items.empty());
  EXPECT_LT(largest, 1024u);
}

TEST(StreamInspectScan, ArchiveHeader) {
  const Bytes bytes = ByteBuilder().ShortString(u"QLX v 4.0.0").U32(0).Take();
  const auto header = inspect::ReadArchiveHeader(bytes);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->text, u"QLX v 4.0.0");
  EXPECT_EQ(header->end, 0x1Au);

  const Bytes cut(bytes.begin(), bytes.begin() + 20);
  EXPECT_FALSE(inspect::ReadArchiveHeader(cut));
  EXPECT_FALSE(inspect::ReadArchiveHeader(Bytes{}));
}

}  // namespace
}  // namespace tl
