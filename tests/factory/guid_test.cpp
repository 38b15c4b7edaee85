// GUIDs: the registry form both ways, the archived form, ordering, new GUIDs.

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "archive/guid.h"
#include "archive/iof_reader.h"
#include "archive/iof_writer.h"

namespace tl {
namespace {

// The mask GUID of a pattern brush in a real project.
const Guid kMask{0xBF625E6C, 0xDE25, 0x4EAB, {0x88, 0x77, 0x74, 0xB6, 0xF3, 0x9E, 0x09, 0xE1}};

TEST(GuidParse, RegistryFormOnly) {
  const struct {
    ds_string text;
    std::optional<Guid> expected;
  } cases[] = {
      {u"{BF625E6C-DE25-4EAB-8877-74B6F39E09E1}", kMask},
      {u"{bf625e6c-de25-4eab-8877-74b6f39e09e1}", kMask},
      {u"{Bf625E6c-dE25-4eaB-8877-74b6F39E09e1}", kMask},
      {u"{00000000-0000-0000-0000-000000000000}", Guid{}},
      {u"{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}",
       Guid{0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}},
      // Braces.
      {u"BF625E6C-DE25-4EAB-8877-74B6F39E09E1", std::nullopt},
      {u"{BF625E6C-DE25-4EAB-8877-74B6F39E09E1", std::nullopt},
      {u"BF625E6C-DE25-4EAB-8877-74B6F39E09E1}", std::nullopt},
      {u"(BF625E6C-DE25-4EAB-8877-74B6F39E09E1)", std::nullopt},
      // Group lengths (same total length, a hyphen moved) and missing hyphens.
      {u"{BF625E6CD-E25-4EAB-8877-74B6F39E09E1}", std::nullopt},
      {u"{BF625E6C-DE254-EAB-8877-74B6F39E09E1}", std::nullopt},
      {u"{BF625E6C-DE25-4EAB8-877-74B6F39E09E1}", std::nullopt},
      {u"{BF625E6C-DE25-4EAB-887774B6-F39E09E1}", std::nullopt},
      {u"{BF625E6C-DE25-4EAB-8877-74B6F39E09E}", std::nullopt},
      {u"{BF625E6CDE254EAB887774B6F39E09E1}", std::nullopt},
      {u"{BF625E6C-DE25-4EAB-8877_74B6F39E09E1}", std::nullopt},
      // Characters that are not hex digits, where digits belong.
      {u"{BF625E6G-DE25-4EAB-8877-74B6F39E09E1}", std::nullopt},
      {u"{ BF625E6-DE25-4EAB-8877-74B6F39E09E1}", std::nullopt},
      {u"{+F625E6C-DE25-4EAB-8877-74B6F39E09E1}", std::nullopt},
      {u"{0x625E6C-DE25-4EAB-8877-74B6F39E09E1}", std::nullopt},
      {u"{BF625E6C-DE25-4EAB-8877-74B6F39E09\uFF11}", std::nullopt},  // a full-width 1
      {u"{BF625E6C-DE25-4EAB-8877-74B6F39E09E\u0131}", std::nullopt},
      // Trailing garbage, and nothing.
      {u"{BF625E6C-DE25-4EAB-8877-74B6F39E09E1}x", std::nullopt},
      {u"{BF625E6C-DE25-4EAB-8877-74B6F39E09E1} ", std::nullopt},
      {ds_string(u"{BF625E6C-DE25-4EAB-8877-74B6F39E09E1}\0", 39), std::nullopt},
      {u"", std::nullopt},
      {u"{}", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    EXPECT_EQ(GuidFromString(c.text), c.expected);
  }
}

TEST(GuidFormat, UpperCaseRegistryFormRoundTrips) {
  EXPECT_EQ(GuidToString(kMask), u"{BF625E6C-DE25-4EAB-8877-74B6F39E09E1}");
  EXPECT_EQ(GuidToString(Guid{}), u"{00000000-0000-0000-0000-000000000000}");
  const Guid small{0x1, 0x2, 0x3, {0, 1, 2, 3, 4, 5, 6, 0xA}};
  EXPECT_EQ(GuidToString(small), u"{00000001-0002-0003-0001-02030405060A}");
  for (const Guid& guid : {kMask, small, NewGuid()}) EXPECT_EQ(GuidFromString(GuidToString(guid)), guid);
}

TEST(GuidArchive, StoredAsRegistryFormString) {
  MemorySink sink;
  DS_IOF_W out(sink);
  WriteGuid(out, kMask);
  WriteGuid(out, Guid{});
  out.WriteString(u"{BF625E6C-DE25-4EAB-8877-74B6F39E09}");  // two digits short
  out.WriteString(u"{bf625e6c-de25-4eab-8877-74b6f39e09e1}");
  EXPECT_EQ(sink.Bytes().size(), 4 * (4 + 2 * 38) - 4);
  EXPECT_EQ(sink.Bytes()[3], 38);

  ResourceBuffer buffer(sink.Bytes());
  DS_IOF_ResourceReader in(buffer);
  EXPECT_EQ(ReadGuid(in), kMask);
  EXPECT_EQ(ReadGuid(in), Guid{});
  EXPECT_EQ(ReadGuid(in), Guid{});  // does not parse: the null GUID
  EXPECT_EQ(ReadGuid(in), kMask);
  EXPECT_TRUE(buffer.AtEnd());
  EXPECT_EQ(ReadGuid(in), Guid{});  // past the end
}

TEST(GuidOrder, ByteByByteOverTheMemoryForm) {
  // data1 is little-endian in memory: 0x00000100 begins with byte 00, 0x00000001 with 01.
  const Guid one{0x00000001, 0, 0, {}};
  const Guid twoHundredFiftySix{0x00000100, 0, 0, {}};
  EXPECT_LT(twoHundredFiftySix, one);
  const Guid lowData4{0, 0, 0, {0x7F}};
  const Guid highData4{0, 0, 0, {0x80}};  // bytes compare unsigned
  EXPECT_LT(lowData4, highData4);
  EXPECT_EQ(kMask.Bytes(), (std::array<std::uint8_t, 16>{0x6C, 0x5E, 0x62, 0xBF, 0x25, 0xDE, 0xAB, 0x4E, 0x88, 0x77,
                                                         0x74, 0xB6, 0xF3, 0x9E, 0x09, 0xE1}));

  std::map<Guid, int> textures;
  textures[one] = 1;
  textures[twoHundredFiftySix] = 2;
  textures[Guid{0x00000001, 0, 0, {}}] = 3;
  EXPECT_EQ(textures.size(), 2u);
  EXPECT_EQ(textures.at(one), 3);
  EXPECT_EQ(textures.begin()->first, twoHundredFiftySix);
}

TEST(GuidNew, RandomVersion4) {
  const Guid first = NewGuid();
  const Guid second = NewGuid();
  EXPECT_NE(first, second);
  for (const Guid& guid : {first, second}) {
    EXPECT_EQ(guid.data3 >> 12, 4);
    EXPECT_EQ(guid.data4[0] & 0xC0, 0x80);
    const ds_string text = GuidToString(guid);
    EXPECT_EQ(text[15], u'4');
    EXPECT_NE(ds_string(u"89AB").find(text[20]), ds_string::npos);
  }
}

}  // namespace
}  // namespace tl
